#include "skin/control_menu.h"

#include <QEnterEvent>

ControlMenu::ControlMenu(QWidget *parent) : QMenu(parent) {}

void ControlMenu::popupFromKeyboard(QPoint pos) {
    popup(pos);
    for (QAction *action : actions())
        if (action->isEnabled() && !action->isSeparator()) {
            setActiveAction(action);
            break;
        }
}

void ControlMenu::enterEvent(QEnterEvent *event) {
    m_pointerInside = true;
    QMenu::enterEvent(event);
}

void ControlMenu::leaveEvent(QEvent *event) {
    if (!m_pointerInside)
        return;
    m_pointerInside = false;
    QMenu::leaveEvent(event);
}

void ControlMenu::hideEvent(QHideEvent *event) {
    m_pointerInside = false;
    QMenu::hideEvent(event);
}
