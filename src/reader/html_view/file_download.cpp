#include "html_view/file_download.h"

#include "html_view/save_file_dialog.h"
#include "html_view/saved_file_permissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <cstdio>

FileDownload::FileDownload(QWebEngineDownloadRequest *download, const QString &path, QObject *parent)
    : QObject(parent), m_download(download), m_id(download->id()), m_path(path) {
    const QFileInfo target(path);
    // A name of our own in the chosen folder: creating it proves the folder takes files, and the
    // rename at the end stays within one file system.
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/.lumora-download-XXXXXX"));
    if (target.isDir()) {
        download->cancel();
        QTimer::singleShot(0, this, [this] { fail(QStringLiteral("已有同名的文件夹。")); });
        return;
    }
    if (!part.open()) {
        download->cancel();
        const QString reason = QFileInfo(target.absolutePath()).isDir() ? QStringLiteral("无法写入该文件夹。")
                                                                        : QStringLiteral("文件夹不存在。");
        QTimer::singleShot(0, this, [this, reason] { fail(reason); });
        return;
    }
    m_partPath = part.fileName();
    part.close();
    part.remove();
    start(download);
}

void FileDownload::start(QWebEngineDownloadRequest *download) {
    m_download = download;
    connect(download, &QWebEngineDownloadRequest::stateChanged, this, &FileDownload::onStateChanged);
    download->setDownloadDirectory(QFileInfo(m_partPath).absolutePath());
    download->setDownloadFileName(QFileInfo(m_partPath).fileName());
    download->accept();
}

void FileDownload::resume(QWebEngineDownloadRequest *download) {
    if (m_done) {
        download->cancel();
        return;
    }
    if (m_download)
        disconnect(m_download, nullptr, this, nullptr);
    start(download);
}

QString FileDownload::failureText(const QString &path, const QString &reason) {
    return QStringLiteral("无法保存文件 %1：%2").arg(QDir::toNativeSeparators(path), reason);
}

void FileDownload::onStateChanged() {
    if (!m_download || m_done)
        return;
    switch (m_download->state()) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        succeed();
        break;
    case QWebEngineDownloadRequest::DownloadCancelled:
        fail(QStringLiteral("下载被取消。"));
        break;
    case QWebEngineDownloadRequest::DownloadInterrupted: {
        // The engine would keep the part for a resumption that never comes.
        const QString reason = m_download->interruptReasonString();
        disconnect(m_download, nullptr, this, nullptr);
        m_download->cancel();
        fail(reason);
        break;
    }
    default:
        break;
    }
}

void FileDownload::succeed() {
    // The engine may have written elsewhere than asked, should the name have been taken meanwhile.
    const QString written = QDir(m_download->downloadDirectory()).filePath(m_download->downloadFileName());
    m_partPath = written;
    // rename() replaces a file of that name in one step: until the new file is whole, the old
    // one stays as it was.
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(m_path).constData()) != 0) {
        fail(QStringLiteral("无法写入该文件。"));
        return;
    }
    applyUserFilePermissions(m_path);
    rememberSaveFolder(m_path);
    m_done = true;
    emit finished(m_path);
    deleteLater();
}

void FileDownload::fail(const QString &reason) {
    if (m_done)
        return;
    m_done = true;
    // Never leave a part-written file behind as if it were the file.
    if (!m_partPath.isEmpty())
        QFile::remove(m_partPath);
    emit failed(failureText(m_path, reason.isEmpty() ? QStringLiteral("下载失败。") : reason));
    deleteLater();
}
