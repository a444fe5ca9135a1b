#include "feed_site/file_watch.h"

#include <QFile>
#include <QFileInfo>

FileWatch::FileWatch(const QString &path, const QByteArray &content, QObject *parent)
    : QObject(parent), m_path(QFileInfo(path).absoluteFilePath()), m_content(content) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(300);
    connect(&m_settle, &QTimer::timeout, this, &FileWatch::check);
    // The folder too: an editor that saves by renaming a new file over the old one ends the watch
    // on the file itself.
    m_watcher.addPath(QFileInfo(m_path).absolutePath());
    m_watcher.addPath(m_path);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
}

void FileWatch::check() {
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return; // gone for a moment while it is replaced; the folder's change brings us back
    const QByteArray content = file.readAll();
    if (content == m_content)
        return;
    m_content = content;
    emit changed(content);
}
