#include "html_view/web_browser.h"

#include "errors/errors.h"
#include "html_view/engine_profile.h"
#include "html_view/error_page.h"
#include "html_view/file_download.h"
#include "html_view/find_bar.h"
#include "html_view/html_page.h"
#include "html_view/load_indicator.h"
#include "html_view/page_printer.h"
#include "html_view/page_saver.h"
#include "html_view/page_scripts.h"
#include "html_view/pane_accessibility.h"
#include "html_view/same_origin.h"
#include "html_view/save_file_dialog.h"
#include "html_view/spare_page.h"
#include "html_view/stalled_load_watch.h"
#include "startup_trace/startup_trace.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QOpenGLWidget>
#include <QQuickWindow>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {
constexpr int kDefaultLoadTimeoutMs = 30000;
constexpr int kLatestEngineStartMs = 1000;

bool isWebAddress(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}
// A link of a web page to another page of its own site (its origin): drawn by that site's process.
bool linkWithinSite(const QUrl &link, const QUrl &from) {
    return isWebAddress(link) && sameOrigin(link, from);
}
// Addresses a pane may hand to the desktop; anything else stays inside the reader.
bool isSafeForDesktop(const QUrl &url) {
    return isWebAddress(url) || url.scheme().toLower() == QLatin1String("mailto");
}
// The engine takes a local file for HTML by its name's ending.
bool isHtmlFile(const QUrl &url) {
    const QString path = url.path();
    return path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive);
}
// How the watch for lost loads knows our error page: asked for while a load that timed out was
// finishing, it can be lost like any other load, and is then asked for again.
const QUrl &errorPageRequest() {
    static const QUrl request(QStringLiteral("data:,lumora-error-page"));
    return request;
}
} // namespace

TWebBrowser::TWebBrowser(QWidget *parent)
    : QWidget(parent), m_loadTimer(new QTimer(this)), m_loadIndicator(new LoadIndicator(this)),
      m_saver(std::make_unique<PageSaver>(this)), m_printer(new PagePrinter(this)),
      m_sparePage(new SparePage(
          [this] {
              HtmlPage *page = makePage();
              holdInSpareView(page);
              return page;
          },
          this)) {
    installPaneAccessibility();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The engine's views draw through OpenGL unless the application chose software. Were the
    // first of them added to a window already shown, Qt would have to re-create the window's
    // native window for OpenGL: the window would vanish and appear again. A hidden OpenGL child,
    // there before the window is first shown, has the window created for OpenGL from the start.
    if (QQuickWindow::sceneGraphBackend() != QLatin1String("software")) {
        auto *openGlWindow = new QOpenGLWidget(this);
        openGlWindow->setObjectName(QStringLiteral("openGlWindow"));
        openGlWindow->setFixedSize(1, 1);
        openGlWindow->hide();
    }
    m_stalledLoads = new StalledLoadWatch(this);
    connect(m_stalledLoads, &StalledLoadWatch::stalled, this, [this](const QUrl &url) {
        if (url == errorPageRequest())
            askForErrorPage();
        else if (url == m_shown.openedLink)
            openLink(url);
        else
            load(url);
    });
    m_loadTimer->setSingleShot(true);
    m_loadTimer->setInterval(kDefaultLoadTimeoutMs);
    // Loading the error page replaces the load that takes too long; stopping it first would
    // cancel the error page as well.
    connect(m_loadTimer, &QTimer::timeout, this, [this] {
        m_shown.timedOutLoad = m_page->requestedUrl();
        showErrorPage(m_shown.timedOutLoad, LoadFailures::timedOut());
    });
    connect(m_printer, &PagePrinter::printed, this, &TWebBrowser::printCompleted);
    connect(m_printer, &PagePrinter::printFailed, this, &TWebBrowser::printFailed);
    installKeys();
}

TWebBrowser::~TWebBrowser() {
    // The view does not own its page; both, and the spare page, must go before the shared profile
    // does.
    delete m_view;
    delete m_page;
    delete m_sparePage;
}

void TWebBrowser::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_view || m_engineStart.waitingForFirstPaint)
        return;
    // The engine starts once the window has been painted for the first time, so the window never
    // waits for it. Should no paint come (a window shown minimised), it starts a little later.
    m_engineStart.waitingForFirstPaint = true;
    window()->installEventFilter(this);
    QTimer::singleShot(kLatestEngineStartMs, this, &TWebBrowser::startEngine);
}

bool TWebBrowser::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        keepSpareViewBehind();
    if (event->type() == QEvent::Paint && watched == window() && m_engineStart.waitingForFirstPaint) {
        // The paint is under way; the engine comes up right after it.
        traceStartupStep("first frame painting", this);
        QTimer::singleShot(0, this, &TWebBrowser::startEngine);
    }
    return QWidget::eventFilter(watched, event);
}

void TWebBrowser::startEngine() {
    if (m_engineStart.waitingForFirstPaint) {
        m_engineStart.waitingForFirstPaint = false;
        window()->removeEventFilter(this);
    }
    if (m_view)
        return;
    traceStartupStep("engine starting", this);
    m_view = makeView();
    layout()->addWidget(m_view);
    useShownView();
    showPage(makePage());
    connect(m_saver.get(), &PageSaver::saveFinished, this, &TWebBrowser::saveCompleted);
    connect(m_saver.get(), &PageSaver::saveFailed, this, &TWebBrowser::saveFailed);
    connect(engineProfile(), &QWebEngineProfile::downloadRequested, this, &TWebBrowser::onDownloadRequested);

    traceStartupStep("engine view made", this);
    const QList<QUrl> pending = std::exchange(m_engineStart.pendingLoads, {});
    for (const QUrl &url : pending)
        load(url);
}

HtmlPage *TWebBrowser::makePage() const {
    auto *page = new HtmlPage(engineProfile(), nullptr);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows,
                                   m_options.scriptPopupsAllowed);
    page->setNewsPageLook(m_options.darkNewsPages);
    return page;
}

void TWebBrowser::showPage(HtmlPage *page) {
    // The zoom stays as the keys or Ctrl+wheel left it.
    const double zoom = m_page ? m_view->zoomFactor() : m_options.zoomFactor;
    if (m_page)
        disconnect(m_page, nullptr, this, nullptr);
    // The page asking for a new window may be the one replaced; it goes once its signal is done.
    if (HtmlPage *old = std::exchange(m_page, page)) {
        old->setParent(this);
        old->deleteLater();
    }
    if (page == m_spareViewPage.data())
        showSpareView();
    else
        m_view->setPage(m_page);
    m_view->setZoomFactor(zoom);
    connect(m_page, &QWebEnginePage::titleChanged, this, &TWebBrowser::OnTitleChange);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &TWebBrowser::onLoadingChanged);
    connect(m_page, &QWebEnginePage::loadProgress, m_loadIndicator, &LoadIndicator::progressed);
    connect(m_page, &HtmlPage::frameReport, this, &TWebBrowser::onFrameReport);
    connect(m_page, &QWebEnginePage::newWindowRequested, this, &TWebBrowser::onNewWindowRequested);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this](auto status, int) {
        if (status != QWebEnginePage::NormalTerminationStatus)
            QTimer::singleShot(0, this, &TWebBrowser::onRendererGone);
    });
    m_saver->attach(m_page);
    if (m_findBar)
        m_findBar->attach(m_page);
}

void TWebBrowser::setScriptPopupsAllowed(bool allowed) {
    m_options.scriptPopupsAllowed = allowed;
    if (m_page)
        m_page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, allowed);
    m_sparePage->renew();
}

void TWebBrowser::setDarkNewsPages(bool dark) {
    m_options.darkNewsPages = dark;
    if (m_page)
        m_page->setNewsPageLook(dark);
    m_sparePage->renew();
}

void TWebBrowser::setProgressColors(const QColor &start, const QColor &end) {
    m_loadIndicator->setColors(start, end);
}

double TWebBrowser::zoomFactor() const {
    return m_view ? m_view->zoomFactor() : m_options.zoomFactor;
}

void TWebBrowser::setZoomFactor(double factor) {
    m_options.zoomFactor = factor;
    if (m_view)
        m_view->setZoomFactor(factor);
}

void TWebBrowser::setLoadTimeout(int milliseconds) {
    m_loadTimer->setInterval(milliseconds);
}

void TWebBrowser::Navigate(const QString &url) {
    // Full local paths become file addresses; anything else is formed as the engine would.
    const QUrl address = QUrl::fromUserInput(url);
    emit navigationRequested(address);
    load(address);
}

qint64 TWebBrowser::rendererProcessId() const {
    return m_page ? m_page->renderProcessPid() : 0;
}

void TWebBrowser::load(const QUrl &url) {
    if (!m_view) {
        m_engineStart.pendingLoads.append(url);
        return;
    }
    m_shown.errorPageFor.clear();
    m_shown.timedOutLoad.clear();
    // Set before the engine starts the load, so that the pane never shows another colour first.
    useBackgroundFor(url);
    if (!url.isValid()) {
        showErrorPage(url, LoadFailures::invalidAddress());
        return;
    }
    m_stalledLoads->loadRequested(url);
    m_page->load(url);
}

void TWebBrowser::openLink(const QUrl &url) {
    m_shown.errorPageFor.clear();
    m_shown.timedOutLoad.clear();
    m_shown.openedLink = url;
    useBackgroundFor(url);
    m_stalledLoads->loadRequested(url);
    m_page->openLink(url);
}

void TWebBrowser::useBackgroundFor(const QUrl &url) {
    // Until a local page paints, the pane shows its backdrop, not a white or black rectangle.
    // Any other page has the usual white behind it, on the screen and on paper, however it
    // came (a link, a new window, the history), unless it has a background of its own.
    m_page->setBackgroundColor(url.isLocalFile() ? m_options.backdrop : QColor(Qt::white));
}

void TWebBrowser::ExecWB(OLECMDID cmdId, OLECMDEXECOPT) {
    if (cmdId != OLECMDID_SAVEAS)
        throw EOleError(QStringLiteral("网页不支持命令 %1").arg(int(cmdId)));
    if (!m_page || !m_shown.document.loaded)
        throw EOleError(QStringLiteral("没有可保存的网页。"));
    m_saver->saveAs();
}

bool TWebBrowser::hideScrollBars() {
    if (!m_page || !m_shown.document.loaded || !m_shown.document.hasBody)
        return false;
    // A page of the program's own has no script to meddle with it, and the page's world spares it
    // the second script context that a world of our own would cost.
    m_page->runJavaScript(PageScripts::hideScrollBars(), m_shown.document.local
                                                             ? QWebEngineScript::MainWorld
                                                             : QWebEngineScript::ApplicationWorld);
    return true;
}

void TWebBrowser::goBack() {
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Back);
}

void TWebBrowser::goForward() {
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Forward);
}

void TWebBrowser::reload() {
    if (!m_page)
        return;
    // Reloading our error page would only show it again.
    if (!m_shown.errorPageFor.isEmpty())
        load(m_shown.errorPageFor);
    else
        m_page->triggerAction(QWebEnginePage::Reload);
}

void TWebBrowser::onLoadingChanged(const QWebEngineLoadingInfo &info) {
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        onLoadStarted(info.url());
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_stalledLoads->loadStopped();
        m_loadIndicator->loadEnded();
        m_loadTimer->stop();
        m_shown.stoppedLoad = info.url();
        // It turned into a download: the page shown, and its history, stay.
        m_shown.replacesHistory = false;
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        onLoadSucceeded(info.url());
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_stalledLoads->loadFinished(info.url());
        m_loadTimer->stop();
        // A server's own error page (404, 500) is a document like any other and shows as it came.
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            m_loadIndicator->loadEnded();
            m_page->programNavigationEnded();
            replaceHistoryIfAsked();
            m_shown.document.loaded = true;
            emit OnDocumentComplete(info.url().toString());
            break;
        }
        // An aborted load was replaced by another navigation, which reports for itself.
        if (info.errorDomain() == QWebEngineLoadingInfo::InternalErrorDomain ||
            (info.errorDomain() == QWebEngineLoadingInfo::ConnectionErrorDomain && info.errorCode() == -3))
            break;
        showErrorPage(info.url(), describeNetError(info.errorCode(), info.errorString()));
        break;
    }
}

void TWebBrowser::onLoadStarted(const QUrl &url) {
    m_stalledLoads->loadStarted();
    m_loadIndicator->loadStarted();
    useBackgroundFor(url);
    if (m_findBar)
        m_findBar->forgetResult();
    // A load started while another was under way leaves the last document shown.
    if (m_shown.document.loaded)
        m_shown.documentBeforeLoad = m_shown.document;
    m_shown.document = {};
    m_shown.stoppedLoad.clear();
    // A link that opened no new window (it went on in its own) stands for nothing any more.
    m_shown.clickedLink.clear();
    // Our own error page is not timed: it is slow only while the page process is busy with
    // the page that failed, and given up on, it would stand for itself.
    if (m_shown.errorPageFor.isEmpty() || url.scheme() != QLatin1String("data"))
        m_loadTimer->start();
}

void TWebBrowser::onLoadSucceeded(const QUrl &url) {
    m_stalledLoads->loadFinished(url);
    m_loadIndicator->loadEnded();
    m_loadTimer->stop();
    // A load that finished just as it timed out: the error page that replaces it is on its
    // way and reports for that address. Reported now, the load would complete twice, and the
    // error page as an address of its own.
    if (!m_shown.timedOutLoad.isEmpty() && url == m_shown.timedOutLoad) {
        m_shown.timedOutLoad.clear();
        return;
    }
    m_page->programNavigationEnded();
    m_shown.shownBeforeNewWindow.clear();
    replaceHistoryIfAsked();
    m_shown.document.loaded = true;
    if (url.isLocalFile()) {
        // No frame script reports from the program's own pages: what it would tell is known. The
        // engine's HTML parser gives every HTML document a body.
        m_shown.document.local = true;
        m_shown.document.hasBody = isHtmlFile(url);
        nameDocumentForScreenReaders(m_page->title());
    }
    m_sparePage->pageLoaded();
    if (!std::exchange(m_shown.completedOnce, true))
        traceStartupStep("first page completed", this);
    // Our error page is a data address; it stands for the address that failed.
    if (url.scheme() != QLatin1String("data"))
        m_shown.errorPageFor.clear();
    else
        m_shown.timedOutLoad.clear();
    const QUrl shown = !m_shown.errorPageFor.isEmpty() ? m_shown.errorPageFor : url;
    emit OnDocumentComplete(shown.toString());
}

void TWebBrowser::onFrameReport(const QString &json) {
    const QJsonObject report = QJsonDocument::fromJson(json.toUtf8()).object();
    const QString event = report.value(QLatin1String("event")).toString();
    if (event == QLatin1String("link")) {
        m_shown.clickedLink = QUrl(report.value(QLatin1String("href")).toString());
        return;
    }
    if (event == QLatin1String("aim")) {
        // The pane that the link would open in gets ready for it now, so that even the first
        // article of a session finds a spare page there.
        TWebBrowser *target = nullptr;
        bool cancel = false;
        emit OnNewWindow2(target, cancel);
        if (target && !cancel)
            target->getReadyFor(QUrl(report.value(QLatin1String("href")).toString()),
                                QUrl(report.value(QLatin1String("url")).toString()),
                                report.value(QLatin1String("news")).toBool());
        return;
    }
    if (event == QLatin1String("focus")) {
        // A screen reader moved its focus into the page: the keyboard follows, so that Enter
        // acts on the link it reads out. Not from the find bar: a match found in a link focuses
        // the link, and when the engine handles the search before it has heard that the page
        // lost the keyboard (seen on a busy machine), that focus reaches us too.
        const bool finding = m_findBar && m_findBar->isAncestorOf(QApplication::focusWidget());
        if (!m_view->hasFocus() && !finding)
            m_view->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (report.value(QLatin1String("top")).toBool()) {
        // The top document exists from the moment it is parsed, before its frames have loaded.
        m_shown.document.loaded = true;
        m_shown.document.hasBody = report.value(QLatin1String("body")).toBool();
        if (event == QLatin1String("ready"))
            nameDocumentForScreenReaders(report.value(QLatin1String("title")).toString());
        return;
    }
    // The engine reports no frame loads of its own; the frame's script does.
    if (event == QLatin1String("load"))
        emit OnDocumentComplete(report.value(QLatin1String("url")).toString());
}

void TWebBrowser::setDocumentNameForTitle(const QString &title, const QString &name) {
    m_options.standInTitle = title;
    m_options.standInName = name;
}

void TWebBrowser::nameDocumentForScreenReaders(const QString &title) {
    // Only while a screen reader listens: the name is an attribute of the page, which a saved copy
    // would carry.
    if (QAccessible::isActive() && !m_options.standInName.isEmpty() && title == m_options.standInTitle)
        m_page->runJavaScript(PageScripts::nameDocument(m_options.standInName),
                              QWebEngineScript::ApplicationWorld);
}

void TWebBrowser::onNewWindowRequested(QWebEngineNewWindowRequest &request) {
    // A script address would run in whatever the receiving pane shows, and a remote page has no
    // business opening local files: such windows are not opened at all.
    const QString scheme = request.requestedUrl().scheme().toLower();
    if (scheme == QLatin1String("javascript") ||
        (scheme == QLatin1String("file") && !m_page->url().isLocalFile()))
        return;
    TWebBrowser *target = nullptr;
    bool cancel = false;
    emit OnNewWindow2(target, cancel);
    if (cancel)
        return;
    if (target) {
        // What a form sends, or a script's window, comes only with the engine's own new window.
        const bool clickedLink =
            !m_shown.clickedLink.isEmpty() && request.requestedUrl() == m_shown.clickedLink;
        m_shown.clickedLink.clear();
        target->showNewWindow(request, clickedLink, m_page->url());
        return;
    }
    if (isSafeForDesktop(request.requestedUrl()))
        QDesktopServices::openUrl(request.requestedUrl());
}

void TWebBrowser::showNewWindow(QWebEngineNewWindowRequest &request, bool clickedLink, const QUrl &opener) {
    startEngine();
    const QUrl url = request.requestedUrl();
    // A clicked link from a page of one site to another page of it, opening over a page of that
    // site too (a news server's headlines and its clean articles), is followed in the page shown:
    // that site's page process, which draws the page that asked, takes it at once, and the
    // article shown stays until the next one is drawn. Over a page of another site it would be
    // that page's to let go (a publisher's page may ask the user first), so it is not done.
    if (clickedLink && followsInPlace(url, opener) && !m_sparePage->holds(url)) {
        m_sparePage->forgetAim();
        m_shown.replacesHistory = true;
        openLink(url);
        return;
    }
    // The new window replaces the page and its history; should it turn out to be a download,
    // the pane shows again what it showed.
    m_shown.shownBeforeNewWindow =
        m_shown.errorPageFor.isEmpty() ? m_page->url() : std::exchange(m_shown.errorPageFor, {});
    // A clicked link to a web page opens as a link in the spare page, whose process is already
    // up, or is shown there already loaded; anything else, or with no spare ready (none yet, or
    // one still showing another link's page), in the engine's new window, which starts one.
    PreparedLink prepared;
    HtmlPage *spare = clickedLink && isWebAddress(url) ? m_sparePage->take(url, &prepared) : nullptr;
    if (spare) {
        showPage(spare);
        if (prepared.started)
            showPreparedLink(prepared);
        else
            openLink(url);
    } else {
        request.openIn(m_page);
    }
    // A spare page for the next one, unless the next link of the opener's site will be followed
    // in this page, as the page shows that site: then a spare would only wait, with a page process
    // of its own, for a link pointed at long enough to be loaded ahead, and is made for that.
    if (!linkWithinSite(url, opener))
        m_sparePage->prepareSoon();
}

bool TWebBrowser::followsInPlace(const QUrl &url, const QUrl &opener) const {
    return m_page && linkWithinSite(url, opener) && sameOrigin(url, m_page->url());
}

void TWebBrowser::replaceHistoryIfAsked() {
    // As a new window's page would be, the page of a link followed in place of one is the only one
    // in the history, from the moment it is shown.
    if (std::exchange(m_shown.replacesHistory, false))
        m_page->history()->clear();
}

void TWebBrowser::getReadyFor(const QUrl &link, const QUrl &from, bool fromNewsPage) {
    // A link that will be followed in the page shown needs no spare page for its click.
    if (!followsInPlace(link, from))
        m_sparePage->prepareNow();
    // Loaded ahead only from a news server's own page to another of its pages: those run no
    // script and ask nothing of a site the user has not chosen. A publisher's page is loaded on
    // the click, as it always was.
    if (fromNewsPage && linkWithinSite(link, from))
        m_sparePage->prepareLink(link);
}

void TWebBrowser::showPreparedLink(const PreparedLink &link) {
    // The pane tells what the page told so far as it would had it loaded here: the load started,
    // its documents reported, its title came and, when it has, it completed. A load still under
    // way goes on reporting here.
    m_shown.errorPageFor.clear();
    m_shown.timedOutLoad.clear();
    m_shown.openedLink = link.url;
    m_stalledLoads->loadRequested(link.url);
    onLoadStarted(link.url);
    for (const QString &report : link.frameReports)
        onFrameReport(report);
    if (!m_page->title().isEmpty())
        emit OnTitleChange(m_page->title());
    if (link.loaded)
        onLoadSucceeded(link.url);
}

void TWebBrowser::onDownloadRequested(QWebEngineDownloadRequest *download) {
    if (download->page() != m_page)
        return;
    if (download->isSavePageDownload()) {
        m_saver->takeSaveDownload(download);
        return;
    }
    const QUrl url = download->url();
    if (m_page->isProgramNavigationTo(url)) {
        // The program sent the pane there to show a page: an answer that cannot be shown is a
        // failed load, never a download behind the user's back.
        const QString type = download->mimeType();
        download->cancel();
        showErrorPage(url, LoadFailures::unshowable(type));
        return;
    }
    saveUserDownload(download);
}

void TWebBrowser::saveUserDownload(QWebEngineDownloadRequest *download) {
    for (FileDownload *file : findChildren<FileDownload *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (file->id() == download->id()) {
            file->resume(download);
            return;
        }
    }
    // A link that turned into a download left the page as it was shown; a new window that did
    // had already replaced the page, which is therefore loaded again.
    if (m_page->history()->count() == 0 && m_shown.shownBeforeNewWindow.isValid())
        load(std::exchange(m_shown.shownBeforeNewWindow, {}));
    else if (!m_shown.document.loaded && !m_shown.stoppedLoad.isEmpty() &&
             download->url() == m_shown.stoppedLoad)
        m_shown.document = m_shown.documentBeforeLoad;
    QString name = download->suggestedFileName();
    if (name.isEmpty())
        name = QStringLiteral("下载");
    const std::optional<QString> path = askWhereToSaveFile(window(), name);
    if (!path) {
        download->cancel();
        return;
    }
    auto *file = new FileDownload(download, *path, this);
    connect(file, &FileDownload::finished, this, &TWebBrowser::saveCompleted);
    connect(file, &FileDownload::failed, this, &TWebBrowser::saveFailed);
}

void TWebBrowser::onRendererGone() {
    showErrorPage(m_page->requestedUrl(), LoadFailures::rendererGone());
}

void TWebBrowser::showErrorPage(const QUrl &failedUrl, const LoadFailure &failure) {
    m_loadTimer->stop();
    m_loadIndicator->loadEnded();
    m_shown.errorPageFor = failedUrl.isEmpty() ? QUrl(QStringLiteral("about:blank")) : failedUrl;
    m_shown.errorPageHtml = errorPageHtml(failedUrl, failure);
    askForErrorPage();
}

void TWebBrowser::askForErrorPage() {
    m_stalledLoads->loadRequested(errorPageRequest());
    m_page->setHtml(m_shown.errorPageHtml);
}

void TWebBrowser::saveShownPage() {
    // The menu's save reports its failure as a save that fails later does.
    try {
        ExecWB(OLECMDID_SAVEAS, OLECMDEXECOPT_DODEFAULT);
    } catch (const EOleError &error) {
        emit saveFailed(error.message());
    }
}

void TWebBrowser::print() {
    if (m_options.printEnabled && m_page && m_shown.document.loaded)
        m_printer->printWithDialog(window());
}
