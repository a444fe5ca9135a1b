#include "html_view/spare_page.h"

#include "html_view/html_page.h"
#include "html_view/page_scripts.h"

#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <utility>

SparePage::SparePage(Maker make, QObject *parent) : QObject(parent), m_make(std::move(make)) {
    m_delay.setSingleShot(true);
    connect(&m_delay, &QTimer::timeout, this, &SparePage::prepare);
    m_dwell.setSingleShot(true);
    m_dwell.setInterval(kLinkDwellMs);
    connect(&m_dwell, &QTimer::timeout, this, &SparePage::loadAimedLink);
    m_blankDrawn.setSingleShot(true);
    m_blankDrawn.setInterval(kBlankDrawnMs);
    connect(&m_blankDrawn, &QTimer::timeout, this, [this] { m_empty = m_prepared.url.isEmpty(); });
}

SparePage::~SparePage() {
    delete m_page;
}

void SparePage::prepareSoon() {
    if (!m_page && !m_delay.isActive())
        m_delay.start(kDelayMs);
}

void SparePage::pageLoaded() {
    if (m_delay.isActive() && m_delay.remainingTime() > kAfterLoadMs)
        m_delay.start(kAfterLoadMs);
}

void SparePage::prepareNow() {
    m_delay.stop();
    prepare();
}

void SparePage::prepareLink(const QUrl &url) {
    m_aimed = url;
    if (m_page && m_prepared.url == url) {
        m_dwell.stop();
        return;
    }
    // Should another link be clicked before this one is loaded, the page of the last must not
    // show meanwhile.
    empty();
    m_dwell.start();
}

bool SparePage::holds(const QUrl &url) const {
    // A load that ended without saying so for its own address (a refused redirect reports the
    // address it was refused) is no longer on its way.
    return m_page && !url.isEmpty() && m_prepared.url == url &&
           (m_prepared.loaded || (m_prepared.started && m_page->isLoading()));
}

void SparePage::forgetAim() {
    m_dwell.stop();
    m_aimed.clear();
}

HtmlPage *SparePage::take(const QUrl &url, PreparedLink *prepared) {
    forgetAim();
    const bool holdsIt = holds(url);
    const PreparedLink held = std::exchange(m_prepared, {});
    const bool empty = m_empty;
    HtmlPage *page = release();
    if (!page)
        return nullptr;
    if (holdsIt) {
        *prepared = held;
        return page;
    }
    if (empty)
        return page;
    page->setParent(this);
    page->deleteLater();
    return nullptr;
}

HtmlPage *SparePage::release() {
    HtmlPage *page = std::exchange(m_page, nullptr);
    m_empty = true;
    m_blankDrawn.stop();
    if (page) {
        disconnect(page, nullptr, this, nullptr);
        page->confineTo({});
    }
    return page;
}

void SparePage::renew() {
    if (!m_page)
        return;
    drop();
    prepareSoon();
}

void SparePage::prepare() {
    if (m_page)
        return;
    m_page = m_make();
    // A spare whose process has died would show nothing; the next one is made when asked for.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, &SparePage::drop);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &SparePage::onLoadingChanged);
    connect(m_page, &HtmlPage::frameReport, this, [this](const QString &report) {
        if (m_prepared.started)
            m_prepared.frameReports.append(report);
    });
    // Running a script brings up the page's process; the layout loads the fonts.
    m_page->runJavaScript(PageScripts::warmUp(), QWebEngineScript::ApplicationWorld);
}

void SparePage::loadAimedLink() {
    prepare();
    if (m_prepared.url == m_aimed)
        return;
    m_prepared = {};
    m_prepared.url = m_aimed;
    m_empty = false;
    m_blankDrawn.stop();
    m_page->confineTo(m_aimed);
    m_page->openLink(m_aimed);
}

void SparePage::empty() {
    if (!m_page || m_empty)
        return;
    m_prepared = {};
    m_page->confineTo({});
    // An empty document of the page's own keeps its page process.
    m_page->load(QUrl(QStringLiteral("about:blank")));
}

void SparePage::onLoadingChanged(const QWebEngineLoadingInfo &info) {
    if (info.url() == QUrl(QStringLiteral("about:blank"))) {
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && m_prepared.url.isEmpty())
            m_blankDrawn.start();
        return;
    }
    // Only the load of the link last asked for counts; one it replaced ends after it has begun.
    // Any ending but a plain success (a redirect, an error, a download) leaves the link to be
    // loaded in the open on the click.
    if (m_prepared.url.isEmpty() || info.url() != m_prepared.url)
        return;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_prepared.started = true;
        m_prepared.loaded = false;
        m_prepared.frameReports.clear();
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_prepared.loaded = m_prepared.started;
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_prepared = {};
        break;
    }
}

void SparePage::drop() {
    // Later, as the page may be the one signalling; with this object at the latest, which goes
    // before the engine's profile does.
    if (HtmlPage *page = release()) {
        page->setParent(this);
        page->deleteLater();
    }
}
