#pragma once
// The busy pointer (an arrow with a busy sign) over the page of a pane while it loads.
//
// The engine draws its page in a Qt Quick widget and sets the pointer for the page's content (a
// hand over links) straight on the window, from an item of that widget. An item of our own laid
// over the page's, with a pointer of its own, wins over it while it is there, and takes no input;
// the widget's own pointer covers the moment the pointer comes in from outside.
#include <QPointer>

class QQuickItem;
class QWidget;

class BusyPointer {
public:
    BusyPointer() = default;
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
    ~BusyPointer();

    // Shows the busy pointer over surface, the widget that the engine draws the page in (it
    // changes when the page moves to another renderer); again after a change of surface or size.
    void show(QWidget *surface);
    // Gives the page its own pointer back.
    void hide();

private:
    QPointer<QWidget> m_surface;
    QPointer<QQuickItem> m_cover;
};
