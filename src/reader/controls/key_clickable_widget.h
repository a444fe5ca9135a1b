#pragma once
// A widget that the keyboard clicks as a push button: Enter when pressed, Space when released
// (an auto-repeated Space clicks once, and leaving the widget with Space held clicks nothing).
#include <QWidget>

class KeyClickableWidget : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
    // What a click does.
    virtual void click() = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_spaceDown = false;
};
