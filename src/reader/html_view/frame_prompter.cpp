#include "html_view/frame_prompter.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTimerEvent>
#include <QWidget>

namespace {
// Qt Quick widget's batching timer, told from its others by its interval and kind.
constexpr int kBatchDelayMs = 5;

void drawPendingFrame(QQuickWidget *surface) {
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(surface);
    for (const auto &timer : timers) {
        if (timer.interval == kBatchDelayMs && timer.timerType == Qt::PreciseTimer) {
            QTimerEvent due(timer.timerId);
            QCoreApplication::sendEvent(surface, &due);
            return;
        }
    }
}
} // namespace

FramePrompter::FramePrompter(QWidget *view) : QObject(view), m_view(view) {}

void FramePrompter::attach(QWidget *view) {
    auto *prompter = new FramePrompter(view);
    view->installEventFilter(prompter);
    prompter->watchDrawingSurfaces();
}

void FramePrompter::watchDrawingSurfaces() {
    // The engine makes a new surface, with its item, when the page moves to another process.
    const auto surfaces = m_view->findChildren<QQuickWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QQuickWidget *surface : surfaces) {
        if (!surface->rootObject())
            continue;
        // Installing a filter again only moves it to the front.
        for (QQuickItem *engineItem : surface->rootObject()->childItems())
            engineItem->installEventFilter(this);
    }
}

bool FramePrompter::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_view && event->type() == QEvent::ChildAdded) {
        // Queued: the child is still being made.
        QMetaObject::invokeMethod(this, &FramePrompter::watchDrawingSurfaces, Qt::QueuedConnection);
    } else if (watched != m_view && event->type() == QEvent::MetaCall && !m_drawQueued) {
        // The engine tells its item of a new frame with a queued call; the item asks for an
        // update when it runs, and the frame is drawn on the loop's next turn.
        m_drawQueued = true;
        QMetaObject::invokeMethod(this, &FramePrompter::drawPendingFrames, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void FramePrompter::drawPendingFrames() {
    m_drawQueued = false;
    const auto surfaces = m_view->findChildren<QQuickWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QQuickWidget *surface : surfaces)
        drawPendingFrame(surface);
}
