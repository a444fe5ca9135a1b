#include "pane_input.h"
#include "wait_for.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>

QWidget *mouseTarget(QWidget *pane) {
    for (QWidget *view : pane->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (view->inherits("QWebEngineView") && view->isEnabled()) // not the one waiting behind
            return view->focusProxy() ? view->focusProxy() : view;
    return nullptr;
}

QMenu *openContextMenu(QWidget *pane, const QPoint &position) {
    QWidget *target = mouseTarget(pane);
    if (!target)
        return nullptr;
    QTest::mouseClick(target, Qt::RightButton, {}, position);
    QPointer<QMenu> menu;
    const bool shown = waitFor([&] {
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu && menu->isVisible();
    });
    return shown ? menu.data() : nullptr;
}

QStringList menuTexts(const QMenu *menu) {
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

bool clickMenuItem(QMenu *menu, const QString &text) {
    for (QAction *action : menu->actions()) {
        if (action->text() != text)
            continue;
        if (!action->isEnabled())
            return false;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        return true;
    }
    return false;
}
