// The pane's keys: reload, history, zoom, find and print. Copy (Ctrl+C) and select all (Ctrl+A)
// are the engine's own.
#include "html_view/find_bar.h"
#include "html_view/html_page.h"
#include "html_view/web_browser.h"

#include <QLayout>
#include <QShortcut>
#include <QWebEngineView>
#include <algorithm>
#include <array>

namespace {
// The zoom levels that the keys step through, as browsers offer them.
constexpr std::array<double, 15> kZoomLevels = {0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0,
                                                1.1,  1.25, 1.5, 1.75, 2.0,  2.5, 3.0};
constexpr double kZoomTolerance = 0.001;
} // namespace

void TWebBrowser::installKeys() {
    auto bind = [this](const QKeySequence &keys, void (TWebBrowser::*command)()) {
        // Wherever the focus is inside the pane: the engine's view takes it on a click.
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, command);
    };
    bind(QKeySequence(Qt::Key_F5), &TWebBrowser::reload);
    bind(QKeySequence(Qt::CTRL | Qt::Key_R), &TWebBrowser::reload);
    bind(QKeySequence(Qt::ALT | Qt::Key_Left), &TWebBrowser::goBack);
    bind(QKeySequence(Qt::ALT | Qt::Key_Right), &TWebBrowser::goForward);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Plus), &TWebBrowser::zoomIn);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Equal), &TWebBrowser::zoomIn);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Minus), &TWebBrowser::zoomOut);
    bind(QKeySequence(Qt::CTRL | Qt::Key_0), &TWebBrowser::resetZoom);
    bind(QKeySequence(Qt::CTRL | Qt::Key_P), &TWebBrowser::print);
    bind(QKeySequence(Qt::CTRL | Qt::Key_F), &TWebBrowser::openFindBar);
    bind(QKeySequence(Qt::Key_F3), &TWebBrowser::findNext);
    bind(QKeySequence(Qt::SHIFT | Qt::Key_F3), &TWebBrowser::findPrevious);
}

void TWebBrowser::zoomIn() {
    if (!m_view)
        return;
    const double now = m_view->zoomFactor();
    const auto next = std::find_if(kZoomLevels.begin(), kZoomLevels.end(),
                                   [now](double level) { return level > now + kZoomTolerance; });
    if (next != kZoomLevels.end())
        setZoomFactor(*next);
}

void TWebBrowser::zoomOut() {
    if (!m_view)
        return;
    const double now = m_view->zoomFactor();
    const auto next = std::find_if(kZoomLevels.rbegin(), kZoomLevels.rend(),
                                   [now](double level) { return level < now - kZoomTolerance; });
    if (next != kZoomLevels.rend())
        setZoomFactor(*next);
}

void TWebBrowser::resetZoom() {
    if (m_view)
        setZoomFactor(1.0);
}

FindBar *TWebBrowser::findBar() {
    if (!m_findBar && m_view) {
        m_findBar = new FindBar(this);
        m_findBar->attach(m_page);
        // Below the page, which gives up the bar's height rather than be covered by it.
        layout()->addWidget(m_findBar);
        connect(m_findBar, &FindBar::closed, this, [this] { m_view->setFocus(Qt::OtherFocusReason); });
    }
    return m_findBar;
}

void TWebBrowser::openFindBar() {
    if (FindBar *bar = findBar())
        bar->open();
}

void TWebBrowser::findNext() {
    if (FindBar *bar = findBar())
        bar->findNext();
}

void TWebBrowser::findPrevious() {
    if (FindBar *bar = findBar())
        bar->findPrevious();
}
