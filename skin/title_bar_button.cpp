#include "skin/title_bar_button.h"

#include <QKeyEvent>

TitleBarButton::TitleBarButton(TitleButton kind, QWidget *frame) : QWidget(frame), m_kind(kind) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::TabFocus);
}

void TitleBarButton::click() {
    emit clicked(m_kind);
}

// As a push button: Enter acts when pressed, Space when released.
void TitleBarButton::keyPressEvent(QKeyEvent *event) {
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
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
        QWidget::keyPressEvent(event);
    }
}

void TitleBarButton::keyReleaseEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && m_spaceDown) {
        m_spaceDown = false;
        click();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

// The frame draws the focus mark.
void TitleBarButton::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    parentWidget()->update(geometry());
}

void TitleBarButton::focusOutEvent(QFocusEvent *event) {
    m_spaceDown = false;
    QWidget::focusOutEvent(event);
    parentWidget()->update(geometry());
}
