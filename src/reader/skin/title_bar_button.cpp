#include "skin/title_bar_button.h"

#include <QFocusEvent>

TitleBarButton::TitleBarButton(TitleButton kind, QWidget *frame) : KeyClickableWidget(frame), m_kind(kind) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::TabFocus);
}

void TitleBarButton::click() {
    emit clicked(m_kind);
}

// The frame draws the focus mark.
void TitleBarButton::focusInEvent(QFocusEvent *event) {
    KeyClickableWidget::focusInEvent(event);
    parentWidget()->update(geometry());
}

void TitleBarButton::focusOutEvent(QFocusEvent *event) {
    KeyClickableWidget::focusOutEvent(event);
    parentWidget()->update(geometry());
}
