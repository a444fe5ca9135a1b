#pragma once
// A file that the user asked a pane to download: the engine writes it under a name of its own
// beside the chosen file, which it replaces only once the whole file has arrived.
#include <QObject>
#include <QPointer>
#include <QString>

class QWebEngineDownloadRequest;

class FileDownload : public QObject {
    Q_OBJECT

public:
    // Starts the download into path. A folder that cannot take the file fails at once, before
    // any byte is fetched; so does the engine's refusal.
    FileDownload(QWebEngineDownloadRequest *download, const QString &path, QObject *parent);

    // The engine's number for the download.
    quint32 id() const { return m_id; }
    // The engine asks again for a download that it resumes after an interruption (the network
    // failed): it goes on into the same file.
    void resume(QWebEngineDownloadRequest *download);

    // Text for a download that failed, as the error report shows it.
    static QString failureText(const QString &path, const QString &reason);

signals:
    // Exactly one of the two, once; the object deletes itself afterwards.
    void finished(const QString &path);
    void failed(const QString &message);

private:
    void onStateChanged();
    void fail(const QString &reason);
    void succeed();
    void start(QWebEngineDownloadRequest *download);

    QPointer<QWebEngineDownloadRequest> m_download;
    quint32 m_id = 0;
    QString m_path;
    QString m_partPath;
    bool m_done = false;
};
