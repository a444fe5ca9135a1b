#pragma once
// The pane's "save as": a dialog of our own, then the engine writes the page in the chosen form.
#include <QObject>
#include <QPointer>
#include <QString>

class QWebEnginePage;
class QWebEngineDownloadRequest;
class QWidget;

class PageSaver : public QObject {
    Q_OBJECT

public:
    enum class Format { Complete, Archive, HtmlOnly, Text };

    // The dialog is shown over the window of owner, which also owns the saver.
    explicit PageSaver(QWidget *owner);
    void attach(QWebEnginePage *page);

    // Shows the dialog; returns without saving when it is cancelled. Throws EOleError when the
    // chosen file cannot be written. Engine saves finish later: see saveFailed / saveFinished.
    void saveAs();
    void save(const QString &path, Format format);

    // The engine's download for a save of the attached page that save() started.
    void takeSaveDownload(QWebEngineDownloadRequest *download);

signals:
    void saveFinished(const QString &path);
    void saveFailed(const QString &message);

private:
    void fail(const QString &path, const QString &reason);

    QWidget *m_owner;
    QPointer<QWebEnginePage> m_page;
    QString m_pendingPath;
};
