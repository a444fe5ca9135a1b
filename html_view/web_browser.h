#pragma once
// The HTML view control: one embedded browser pane. The engine itself stays behind this class;
// nothing else in the program sees it.
#include "html_view/ole_variant.h"

#include <QColor>
#include <QList>
#include <QUrl>
#include <QWidget>
#include <memory>

class QTimer;
class QWebEngineView;
class QWebEngineNewWindowRequest;
class QWebEngineLoadingInfo;
class QWebEngineDownloadRequest;
class HtmlPage;
class BrowserObject;
class PageSaver;
class PagePrinter;
class StalledLoadWatch;
struct LoadFailure;

enum OLECMDID { OLECMDID_SAVEAS = 4 };
enum OLECMDEXECOPT { OLECMDEXECOPT_DODEFAULT = 0 };

class TWebBrowser : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool scriptPopupsAllowed READ scriptPopupsAllowed WRITE setScriptPopupsAllowed)
    Q_PROPERTY(QString newWindowMenuText READ newWindowMenuText WRITE setNewWindowMenuText)
    Q_PROPERTY(bool printEnabled READ printEnabled WRITE setPrintEnabled)

public:
    explicit TWebBrowser(QWidget *parent = nullptr);
    ~TWebBrowser() override;

    // Starts loading an absolute URL or a full local file path; returns at once.
    void Navigate(const QString &url);

    // The view's top-level automation object; "Document", its "body" and the body's "Scroll"
    // are reached from it by name.
    OleVariant Application();

    // OLECMDID_SAVEAS shows the save dialog for the shown document. Throws EOleError on failure.
    void ExecWB(OLECMDID cmdId, OLECMDEXECOPT cmdExecOpt);

    // History and reload, as the context menu and the keys (Alt+Left/Right, F5) do them. A reload
    // of the error page tries the address that failed once more.
    void GoBack();
    void GoForward();
    void Refresh();

    // The context menu's item that opens a link as a new window, which OnNewWindow2 places.
    // Empty (the default) leaves the item out: a new window would leave the reader.
    QString newWindowMenuText() const { return m_newWindowMenuText; }
    void setNewWindowMenuText(const QString &text) { m_newWindowMenuText = text; }

    // Whether the pane prints what it shows (its context menu and Ctrl+P).
    bool printEnabled() const { return m_printEnabled; }
    void setPrintEnabled(bool enabled) { m_printEnabled = enabled; }

    // Pop-ups that scripts open outside a user's click reach OnNewWindow2 only when allowed.
    bool scriptPopupsAllowed() const { return m_scriptPopupsAllowed; }
    void setScriptPopupsAllowed(bool allowed);

    // The colour the pane shows before one of our local pages has painted: that of what lies
    // around it, so that the pane does not flash. Remote pages start white, as usual.
    void setBackdropColor(const QColor &color);

    // A load that has not finished after this long is abandoned and shows the error page.
    void setLoadTimeout(int milliseconds);

    // The process that renders the pane's page, or 0.
    qint64 rendererProcessId() const;

signals:
    // Every navigation asked of the pane through Navigate, as the address it was formed into.
    void navigationRequested(const QUrl &url);
    void OnTitleChange(const QString &text);
    // Raised for every document that finishes loading: top documents, frames and error pages.
    void OnDocumentComplete(const OleVariant &pDisp, const QString &url);
    // Connect directly: the handler fills in the view that is to receive the new window, or
    // sets the cancel flag. Left empty, the request gets the default handling (the desktop's browser).
    void OnNewWindow2(OleVariant &ppDisp, bool &cancel);
    // A save (of the page, through ExecWB or the menu, or of a file the user downloads) finishes
    // after the call that started it has returned; a failure is told here.
    void SaveCompleted(const QString &path);
    void SaveFailed(const QString &message);
    // A print finishes after the print dialog has closed: the PDF file or the printer's name.
    void PrintCompleted(const QString &destination);
    void PrintFailed(const QString &message);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class BrowserObject;
    friend class DocumentObject;
    friend class BodyObject;

    void startEngine();
    void load(const QUrl &url);
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onFrameReport(const QString &json);
    void onNewWindowRequested(QWebEngineNewWindowRequest &request);
    void onRendererGone();
    void onDownloadRequested(QWebEngineDownloadRequest *download);
    void saveUserDownload(QWebEngineDownloadRequest *download);
    void showErrorPage(const QUrl &failedUrl, const LoadFailure &failure);
    // The pane's own commands: its context menu (web_browser_menu.cpp) and its keys
    // (web_browser_keys.cpp).
    void showContextMenu(const QPoint &position);
    void saveShownPage();
    void print();
    void installKeys();
    void zoomIn();
    void zoomOut();
    void resetZoom();
    void hideScrollBars();
    bool hasDocument() const { return m_document.loaded; }
    bool hasBody() const { return m_document.hasBody; }

    QWebEngineView *m_view = nullptr;
    HtmlPage *m_page = nullptr;
    QList<QUrl> m_pendingLoads;
    bool m_scriptPopupsAllowed = false;
    QString m_newWindowMenuText;
    bool m_printEnabled = false;
    bool m_waitingForFirstPaint = false;
    bool m_completedOnce = false;
    QColor m_backdrop = Qt::white;
    QTimer *m_loadTimer = nullptr;
    StalledLoadWatch *m_stalledLoads = nullptr;
    QUrl m_errorPageFor;
    std::shared_ptr<BrowserObject> m_application;
    std::unique_ptr<PageSaver> m_saver;
    PagePrinter *m_printer = nullptr;

    // What is known of the top document shown now.
    struct DocumentState {
        bool loaded = false;
        bool hasBody = false;
    } m_document;
    // A load that stops without a document of its own (it turned into a download) leaves the
    // document that was shown before it.
    DocumentState m_documentBeforeLoad;
    QUrl m_stoppedLoad;
    // What the pane showed before a new window of the other pane replaced its page.
    QUrl m_shownBeforeNewWindow;
};
