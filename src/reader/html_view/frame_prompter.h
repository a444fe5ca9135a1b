#pragma once
// Shows each frame of a pane's page as soon as the engine hands it over.
//
// The engine's view draws its page through a Qt Quick widget, which holds every update back
// 5 ms in case more follow, so that they are drawn together. The engine's compositor already
// gathers a page's changes into at most one frame per display refresh, so the wait only delays
// what the user sees: the first paint of every page, and every frame after it. The prompter
// draws the frame on the next turn of the event loop instead, through the widget's own timer
// event, so that the widget does exactly what it would have done 5 ms later.
#include <QObject>

class QWidget;

class FramePrompter : public QObject {
public:
    // Watches the engine's view for as long as the view lives.
    static void attach(QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FramePrompter(QWidget *view);
    void watchDrawingSurfaces();
    void drawPendingFrames();

    QWidget *m_view;
    bool m_drawQueued = false;
};
