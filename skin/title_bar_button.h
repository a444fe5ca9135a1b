#pragma once
// One button of the skinned frame's title bar as a widget of its own, so that the keyboard can
// reach it and assistive technology sees it. The frame draws it and takes the pointer over it
// (the widget lets mouse events through); the widget holds the focus, takes Space and Enter
// and tells the frame which button is to act.
#include "skin/title_bar.h"

#include <QWidget>

class TitleBarButton : public QWidget {
    Q_OBJECT

public:
    TitleBarButton(TitleButton kind, QWidget *frame);

    TitleButton kind() const { return m_kind; }
    // What a click on the button does.
    void click();

signals:
    void clicked(TitleButton kind);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    TitleButton m_kind;
    bool m_spaceDown = false;
};
