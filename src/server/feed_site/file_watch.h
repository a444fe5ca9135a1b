#pragma once
// Tells when a file's content has changed: edited in place, replaced by an editor's rename, removed
// and written again. A burst of changes is told once, after it settles.
#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

class FileWatch : public QObject {
    Q_OBJECT
public:
    FileWatch(const QString &path, const QByteArray &content, QObject *parent = nullptr);

signals:
    void changed(const QByteArray &content);

private:
    void check();

    QString m_path;
    QByteArray m_content;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};
