#pragma once
// One button of the skinned frame's title bar as a widget of its own, so that the keyboard can
// reach it and assistive technology sees it. The frame draws it and takes the pointer over it
// (the widget lets mouse events through); the widget holds the focus, takes Space and Enter
// and tells the frame which button is to act.
#include "controls/key_clickable_widget.h"
#include "skin/title_bar.h"

class TitleBarButton : public KeyClickableWidget {
    Q_OBJECT

public:
    TitleBarButton(TitleButton kind, QWidget *frame);

    TitleButton kind() const { return m_kind; }
    // What a click on the button does.
    void click() override;

signals:
    void clicked(TitleButton kind);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    TitleButton m_kind;
};
