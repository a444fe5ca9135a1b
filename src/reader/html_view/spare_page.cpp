#include "html_view/spare_page.h"

#include "html_view/html_page.h"
#include "html_view/page_scripts.h"

#include <QWebEngineScript>
#include <utility>

SparePage::SparePage(Maker make, QObject *parent) : QObject(parent), m_make(std::move(make)) {
    m_delay.setSingleShot(true);
    connect(&m_delay, &QTimer::timeout, this, &SparePage::prepare);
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

HtmlPage *SparePage::take() {
    HtmlPage *page = std::exchange(m_page, nullptr);
    if (page)
        disconnect(page, nullptr, this, nullptr);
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
    // Running a script brings up the page's process; the layout loads the fonts.
    m_page->runJavaScript(PageScripts::warmUp(), QWebEngineScript::ApplicationWorld);
}

void SparePage::drop() {
    // Later, as the page may be the one signalling; with this object at the latest, which goes
    // before the engine's profile does.
    if (HtmlPage *page = take()) {
        page->setParent(this);
        page->deleteLater();
    }
}
