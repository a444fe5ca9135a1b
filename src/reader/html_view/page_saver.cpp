#include "html_view/page_saver.h"

#include "code_page/code_page.h"
#include "errors/errors.h"
#include "html_view/save_file_dialog.h"
#include "html_view/save_name.h"
#include "html_view/save_page_dialog.h"
#include "html_view/saved_file_permissions.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWidget>

namespace {
QString cannotSaveText(const QString &path, const QString &reason) {
    return QStringLiteral("无法保存网页 %1：%2").arg(QDir::toNativeSeparators(path), reason);
}

[[noreturn]] void cannotSave(const QString &path, const QString &reason) {
    throw EOleError(cannotSaveText(path, reason));
}

// The engine writes the file itself; find out beforehand whether it can, so that a bad choice
// is reported at once instead of leaving a part-written file.
void checkWritable(const QString &path) {
    const QFileInfo target(path);
    if (target.isDir())
        cannotSave(path, QStringLiteral("已有同名的文件夹。"));
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir())
        cannotSave(path, QStringLiteral("文件夹不存在。"));
    QTemporaryFile probe(folder + QStringLiteral("/.lumora-save-XXXXXX"));
    if (!probe.open())
        cannotSave(path, QStringLiteral("无法写入该文件夹。"));
}

QString resourceFolderOf(const QString &path) {
    const QFileInfo info(path);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_files");
}
} // namespace

PageSaver::PageSaver(QWidget *owner) : QObject(owner), m_owner(owner) {}

void PageSaver::attach(QWebEnginePage *page) {
    m_page = page;
}

void PageSaver::saveAs() {
    const auto choice = askWhereToSavePage(
        m_owner->window(), m_page ? suggestedSaveName(m_page->title(), m_page->url()) : QString());
    if (choice)
        save(choice->path, choice->format);
}

void PageSaver::save(const QString &path, Format format) {
    if (!m_page)
        throw EOleError(QStringLiteral("没有可保存的网页。"));
    if (!m_pendingPath.isEmpty())
        cannotSave(path, QStringLiteral("上一次保存尚未完成。"));
    checkWritable(path);

    if (format == Format::Text) {
        QPointer<PageSaver> self(this);
        m_pendingPath = path;
        m_page->toPlainText([self, path](const QString &text) {
            if (!self)
                return;
            self->m_pendingPath.clear();
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly) && file.write(narrowToCodePage(text)) >= 0 && file.commit()) {
                applyUserFilePermissions(path);
                rememberSaveFolder(path);
                emit self->saveFinished(path);
            } else
                self->fail(path, file.errorString());
        });
        return;
    }
    const auto engineFormat = format == Format::Complete  ? QWebEngineDownloadRequest::CompleteHtmlSaveFormat
                              : format == Format::Archive ? QWebEngineDownloadRequest::MimeHtmlSaveFormat
                                                          : QWebEngineDownloadRequest::SingleHtmlSaveFormat;
    m_pendingPath = path;
    m_page->save(path, engineFormat);
}

void PageSaver::takeSaveDownload(QWebEngineDownloadRequest *download) {
    if (m_pendingPath.isEmpty())
        return;
    const QString path = m_pendingPath;
    const bool complete = download->savePageFormat() == QWebEngineDownloadRequest::CompleteHtmlSaveFormat;
    connect(download, &QWebEngineDownloadRequest::stateChanged, this,
            [this, path, complete](QWebEngineDownloadRequest::DownloadState state) {
                if (state == QWebEngineDownloadRequest::DownloadCompleted) {
                    m_pendingPath.clear();
                    applyUserFilePermissions(path);
                    if (complete)
                        applyUserFilePermissions(resourceFolderOf(path));
                    rememberSaveFolder(path);
                    emit saveFinished(path);
                } else if (state == QWebEngineDownloadRequest::DownloadCancelled ||
                           state == QWebEngineDownloadRequest::DownloadInterrupted) {
                    auto *request = qobject_cast<QWebEngineDownloadRequest *>(sender());
                    const QString reason = request ? request->interruptReasonString() : QString();
                    m_pendingPath.clear();
                    // Never leave a part-written page behind as if it were saved.
                    QFile::remove(path);
                    if (complete)
                        QDir(resourceFolderOf(path)).removeRecursively();
                    fail(path, reason);
                }
            });
    download->accept();
}

void PageSaver::fail(const QString &path, const QString &reason) {
    emit saveFailed(cannotSaveText(path, reason));
}
