#include "controls/key_clickable_widget.h"

#include <QKeyEvent>

void KeyClickableWidget::keyPressEvent(QKeyEvent *event) {
    if (!(event->modifiers() & ~Qt::KeypadModifier)) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            click();
            return;
        case Qt::Key_Space:
            if (!event->isAutoRepeat())
                m_spaceDown = true;
            return;
        default:
            break;
        }
    }
    QWidget::keyPressEvent(event);
}

void KeyClickableWidget::keyReleaseEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && m_spaceDown) {
        m_spaceDown = false;
        click();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void KeyClickableWidget::focusOutEvent(QFocusEvent *event) {
    m_spaceDown = false;
    QWidget::focusOutEvent(event);
}
