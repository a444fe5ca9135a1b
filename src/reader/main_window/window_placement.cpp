#include "main_window/window_placement.h"

#include "application/window_system.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

void centreOnScreen(QWidget *window) {
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    window->move(area.x() + (area.width() - window->width()) / 2,
                 area.y() + (area.height() - window->height()) / 2);
}

namespace {
// Long enough for a window manager to finish placing a new window.
constexpr int kSettleMs = 250;

class ShownPositionFollower : public QObject {
public:
    explicit ShownPositionFollower(QWidget *window) : QObject(window), m_window(window) {
        m_settle.setSingleShot(true);
        m_settle.setInterval(kSettleMs);
        connect(&m_settle, &QTimer::timeout, this, [this] {
            const std::optional<QPoint> shown = shownWindowPosition(m_window);
            if (shown && *shown != m_window->pos())
                m_window->move(*shown);
        });
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_window && event->type() == QEvent::Move && event->spontaneous())
            m_settle.start();
        return false;
    }

private:
    QWidget *m_window;
    QTimer m_settle;
};
} // namespace

void followShownPosition(QWidget *window) {
    new ShownPositionFollower(window);
}

void keepSizeReachable(QWidget *window) {
    window->setBaseSize(window->size());
}
