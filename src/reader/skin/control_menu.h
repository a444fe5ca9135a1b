#pragma once
// The window's control menu (还原, 最小化, 最大化, 关闭). Opened from the keyboard it starts on its
// first item that can be chosen, and keeps it until the pointer itself comes into the menu and
// leaves it again: a window system may send a menu that the pointer never entered a leave on
// opening it (Xvfb does under load), which a plain QMenu takes as the pointer leaving the item.
#include <QMenu>

class ControlMenu : public QMenu {
    Q_OBJECT

public:
    explicit ControlMenu(QWidget *parent);

    // Opens at pos (global) on the first enabled item, as a menu opened from the keyboard does.
    void popupFromKeyboard(QPoint pos);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_pointerInside = false;
};
