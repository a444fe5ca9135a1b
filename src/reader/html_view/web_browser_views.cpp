#include "html_view/web_browser.h"

#include "html_view/frame_prompter.h"
#include "html_view/html_page.h"
#include "html_view/load_indicator.h"
#include "html_view/page_printer.h"

#include <QApplication>
#include <QLayout>
#include <QWebEngineView>
#include <utility>

QWebEngineView *TWebBrowser::makeView() {
    auto *view = new QWebEngineView(this);
    FramePrompter::attach(view);
    // Our own menu, in our language, with what a reader has use for.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &TWebBrowser::showContextMenu);
    return view;
}

void TWebBrowser::useShownView() {
    m_view->installEventFilter(this);
    m_loadIndicator->attach(m_view);
    m_printer->attach(m_view);
    // The pane takes the focus for its view (from the window's Tab order, say).
    setFocusProxy(m_view);
}

void TWebBrowser::holdInSpareView(HtmlPage *page) {
    // Before the engine is up the pane has no view to match; the page is then given to the
    // shown view when it is needed, as any other.
    if (!m_view)
        return;
    auto *view = makeView();
    // Out of reach of input while it waits.
    view->setEnabled(false);
    view->setPage(page);
    m_spareView = view;
    m_spareViewPage = page;
    keepSpareViewBehind();
    view->show();
    view->stackUnder(m_view);
    // A spare page dropped (its process gone, the pane's look changed) takes its view along.
    connect(page, &QObject::destroyed, view, &QObject::deleteLater);
}

void TWebBrowser::keepSpareViewBehind() {
    if (m_spareView)
        m_spareView->setGeometry(m_view->geometry());
}

void TWebBrowser::showSpareView() {
    QWebEngineView *shown = std::exchange(m_view, static_cast<QWebEngineView *>(m_spareView.data()));
    m_spareView = nullptr;
    disconnect(std::exchange(m_spareViewPage, nullptr), &QObject::destroyed, m_view, nullptr);
    const QWidget *focused = QApplication::focusWidget();
    const bool hadFocus = focused && (focused == shown || shown->isAncestorOf(focused));
    layout()->replaceWidget(shown, m_view);
    m_view->setEnabled(true);
    m_view->raise();
    useShownView();
    if (hadFocus)
        m_view->setFocus(Qt::OtherFocusReason);
    // After the page it showed, which the caller has let go.
    shown->hide();
    shown->deleteLater();
}
