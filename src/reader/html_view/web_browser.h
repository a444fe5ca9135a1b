#pragma once
// The HTML view control: one embedded browser pane. The engine itself stays behind this class;
// nothing else in the program sees it.
#include "html_view/pane_state.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QTimer;
class QWebEngineView;
class QWebEngineNewWindowRequest;
class QWebEngineLoadingInfo;
class QWebEngineDownloadRequest;
class FindBar;
class HtmlPage;
class LoadIndicator;
class PageSaver;
class PagePrinter;
class SparePage;
struct PreparedLink;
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

    // The view's top-level object, the pane itself: a new-window handler hands it out as the
    // pane that is to show the new window.
    TWebBrowser *Application() { return this; }

    // OLECMDID_SAVEAS shows the save dialog for the shown document. Throws EOleError on failure.
    void ExecWB(OLECMDID cmdId, OLECMDEXECOPT cmdExecOpt);

    // Hides the scroll bars of the shown document; it stays scrollable by wheel and keys. False,
    // with nothing hidden, when the pane shows no document or one without a body (an image, an
    // SVG or XML file).
    bool hideScrollBars();

    // History and reload, as the context menu and the keys (Alt+Left/Right, F5) do them. A reload
    // of the error page tries the address that failed once more.
    void goBack();
    void goForward();
    void reload();

    QString newWindowMenuText() const { return m_options.newWindowMenuText; }
    void setNewWindowMenuText(const QString &text) { m_options.newWindowMenuText = text; }
    bool printEnabled() const { return m_options.printEnabled; }
    void setPrintEnabled(bool enabled) { m_options.printEnabled = enabled; }
    bool scriptPopupsAllowed() const { return m_options.scriptPopupsAllowed; }
    void setScriptPopupsAllowed(bool allowed);
    // The colour the pane shows before one of our local pages has painted: that of what lies
    // around it, so that the pane does not flash. Remote pages start white, as usual.
    void setBackdropColor(const QColor &color) { m_options.backdrop = color; }
    // The news server's pages (the headline pages, its clean articles) in their dark look, as a
    // dark skin wants, or their light one; the publishers' pages keep their own.
    void setDarkNewsPages(bool dark);
    // The colours of the line that shows a slow page's progress at the pane's top edge, from its
    // left end to its right (the skin's title bar gradient).
    void setProgressColors(const QColor &start, const QColor &end);

    // The zoom the pages are shown at (1.0 is 100 %), as the keys and Ctrl+wheel leave it. It
    // stays when the pane shows another page, a new window included.
    double zoomFactor() const;
    void setZoomFactor(double factor);

    // A title that names nothing for a person (a news service's agreed title, say): documents
    // carrying it are named `name` for assistive technology instead.
    void setDocumentNameForTitle(const QString &title, const QString &name);

    // A load that has not finished after this long is abandoned and shows the error page.
    void setLoadTimeout(int milliseconds);

    // The process that renders the pane's page, or 0.
    qint64 rendererProcessId() const;

    // Shows a new window that another pane's page asked for, in place of this pane's page. The
    // pane whose page asked calls it on the pane that its OnNewWindow2 handler named, and says
    // whether the window follows a link the user clicked there, and what its page showed.
    void showNewWindow(QWebEngineNewWindowRequest &request, bool clickedLink, const QUrl &opener);

    // Whether object is the view that holds the spare page behind the one shown: not part of
    // what the pane shows.
    bool isSpareView(const QObject *object) const { return object && object == m_spareView.data(); }

signals:
    // Every navigation asked of the pane through Navigate, as the address it was formed into.
    void navigationRequested(const QUrl &url);
    void OnTitleChange(const QString &Text);
    // Raised for every document that finishes loading: top documents, frames and error pages.
    // The address is the document's, or for our error page the address that failed.
    void OnDocumentComplete(const QString &URL);
    // Connect directly: the handler names the pane that is to show the new window (its
    // Application()), or sets Cancel. Left empty, the request gets the default handling (the
    // desktop's browser). Also raised, with nothing to show yet, whenever the user points at
    // another link that opens a new window, so that the pane named can get ready for it.
    void OnNewWindow2(TWebBrowser *&ppDisp, bool &Cancel);
    // A save (of the page, through ExecWB or the menu, or of a file the user downloads) finishes
    // after the call that started it has returned; a failure is told here.
    void saveCompleted(const QString &path);
    void saveFailed(const QString &message);
    // A print finishes after the print dialog has closed: the PDF file or the printer's name.
    void printCompleted(const QString &destination);
    void printFailed(const QString &message);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startEngine();
    void load(const QUrl &url);
    // Loads, as the user's navigation, a link that a page asked to open in a new window.
    void openLink(const QUrl &url);
    // A page set up as the pane's options say, and the page the pane shows from now on.
    HtmlPage *makePage() const;
    void showPage(HtmlPage *page);
    // The pane's views (web_browser_views.cpp): the one shown, and the one that holds the spare
    // page behind it, already on screen, so that the engine draws its page at once when it comes
    // to the front (a page given to a view at the click painted some 40 ms later here).
    QWebEngineView *makeView();
    void useShownView();
    void holdInSpareView(HtmlPage *page);
    void keepSpareViewBehind();
    void showSpareView();
    // The colour behind a page: the backdrop for our local pages, white for any other.
    void useBackgroundFor(const QUrl &url);
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onLoadStarted(const QUrl &url);
    void onLoadSucceeded(const QUrl &url);
    // Whether a clicked link to url from a page at opener, opening here, is followed in the page
    // shown: a link of one site, opening over a page of that site.
    bool followsInPlace(const QUrl &url, const QUrl &opener) const;
    // A link of `from` that would open here is pointed at: the spare page is made, and a page
    // of the news server's own is loaded in it ahead of the click.
    void getReadyFor(const QUrl &link, const QUrl &from, bool fromNewsPage);
    // Shows the page the spare page loaded ahead, as the pane shows a load of its own.
    void showPreparedLink(const PreparedLink &link);
    // Clears the history when a link followed in place of a new window has shown its page.
    void replaceHistoryIfAsked();
    void onFrameReport(const QString &json);
    void nameDocumentForScreenReaders(const QString &title);
    void onNewWindowRequested(QWebEngineNewWindowRequest &request);
    void onRendererGone();
    void onDownloadRequested(QWebEngineDownloadRequest *download);
    void saveUserDownload(QWebEngineDownloadRequest *download);
    void showErrorPage(const QUrl &failedUrl, const LoadFailure &failure);
    void askForErrorPage();
    // The pane's own commands: its context menu (web_browser_menu.cpp) and its keys
    // (web_browser_keys.cpp).
    void showContextMenu(const QPoint &position);
    void saveShownPage();
    void print();
    void installKeys();
    void zoomIn();
    void zoomOut();
    void resetZoom();
    // The find bar, made the first time it is asked for; null before the engine is up.
    FindBar *findBar();
    void openFindBar();
    void findNext();
    void findPrevious();

    PaneOptions m_options;
    EngineStart m_engineStart;
    ShownPage m_shown;
    QWebEngineView *m_view = nullptr;
    HtmlPage *m_page = nullptr;
    // Behind m_view, with the spare page; it goes when its page does.
    QPointer<QWidget> m_spareView;
    QPointer<QObject> m_spareViewPage;
    QTimer *m_loadTimer = nullptr;
    LoadIndicator *m_loadIndicator = nullptr;
    // Made when first opened.
    FindBar *m_findBar = nullptr;
    StalledLoadWatch *m_stalledLoads = nullptr;
    std::unique_ptr<PageSaver> m_saver;
    PagePrinter *m_printer = nullptr;
    // For the next new window: made once the user points at a link that would open one here, and
    // again after each one shown, unless the next is followed in the page shown.
    SparePage *m_sparePage = nullptr;
};
