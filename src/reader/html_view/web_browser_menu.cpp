// The pane's context menu: ours, in Chinese, with what a reader has use for. Nothing in it opens
// a window outside the reader or shows the engine's tools.
#include "html_view/html_page.h"
#include "html_view/web_browser.h"

#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineHistory>
#include <QWebEngineView>

void TWebBrowser::showContextMenu(const QPoint &position) {
    const QWebEngineContextMenuRequest *request = m_view->lastContextMenuRequest();
    if (!request)
        return;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("paneMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The engine's link and image actions act on the place of this menu's request.
    auto addPageAction = [this, menu](const QString &text, QWebEnginePage::WebAction action) {
        QAction *item = menu->addAction(text);
        connect(item, &QAction::triggered, this, [this, action] {
            if (m_page)
                m_page->triggerAction(action);
        });
        return item;
    };
    auto addCommand = [this, menu](const QString &text, void (TWebBrowser::*command)()) {
        QAction *item = menu->addAction(text);
        connect(item, &QAction::triggered, this, command);
        return item;
    };

    const bool onLink = request->linkUrl().isValid();
    const bool onImage =
        request->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage && request->mediaUrl().isValid();
    const bool editable = request->isContentEditable();
    const bool hasSelection = !request->selectedText().isEmpty();

    if (editable) {
        addPageAction(QStringLiteral("剪切"), QWebEnginePage::Cut)->setEnabled(hasSelection);
        addPageAction(QStringLiteral("复制"), QWebEnginePage::Copy)->setEnabled(hasSelection);
        addPageAction(QStringLiteral("粘贴"), QWebEnginePage::Paste);
        menu->addSeparator();
        addPageAction(QStringLiteral("全选"), QWebEnginePage::SelectAll);
    } else if (onLink || onImage) {
        if (onLink) {
            if (!m_options.newWindowMenuText.isEmpty())
                addPageAction(m_options.newWindowMenuText, QWebEnginePage::OpenLinkInNewWindow);
            addPageAction(QStringLiteral("链接另存为"), QWebEnginePage::DownloadLinkToDisk);
            addPageAction(QStringLiteral("复制链接地址"), QWebEnginePage::CopyLinkToClipboard);
        }
        if (onImage) {
            menu->addSeparator();
            addPageAction(QStringLiteral("图片另存为"), QWebEnginePage::DownloadImageToDisk);
            addPageAction(QStringLiteral("复制图片"), QWebEnginePage::CopyImageToClipboard);
            addPageAction(QStringLiteral("复制图片地址"), QWebEnginePage::CopyImageUrlToClipboard);
        }
        if (hasSelection) {
            menu->addSeparator();
            addPageAction(QStringLiteral("复制"), QWebEnginePage::Copy);
        }
    } else {
        addCommand(QStringLiteral("后退"), &TWebBrowser::goBack)->setEnabled(m_page->history()->canGoBack());
        addCommand(QStringLiteral("前进"), &TWebBrowser::goForward)
            ->setEnabled(m_page->history()->canGoForward());
        addCommand(QStringLiteral("重新加载"), &TWebBrowser::reload);
        menu->addSeparator();
        addPageAction(QStringLiteral("复制"), QWebEnginePage::Copy)->setEnabled(hasSelection);
        addPageAction(QStringLiteral("全选"), QWebEnginePage::SelectAll);
        menu->addSeparator();
        addCommand(QStringLiteral("网页另存为"), &TWebBrowser::saveShownPage)
            ->setEnabled(m_shown.document.loaded);
        if (m_options.printEnabled)
            addCommand(QStringLiteral("打印"), &TWebBrowser::print)->setEnabled(m_shown.document.loaded);
    }
    menu->popup(m_view->mapToGlobal(position));
}
