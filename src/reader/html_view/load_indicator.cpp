#include "html_view/load_indicator.h"

#include "html_view/progress_line.h"

#include <QWidget>

namespace {
// While the server keeps the page back, the engine reports no progress. The line still creeps
// on, ever more slowly, towards this part of the width, so that a person sees it is alive.
constexpr qreal kCreepLimit = 0.9;
constexpr qreal kCreepStep = 0.04;
constexpr int kCreepIntervalMs = 100;
} // namespace

LoadIndicator::LoadIndicator(QWidget *pane) : QObject(pane), m_line(new ProgressLine(pane)) {
    m_moment.setSingleShot(true);
    // A coarse timer may fire up to 5 % early.
    m_moment.setTimerType(Qt::PreciseTimer);
    m_moment.setInterval(kMomentMs);
    connect(&m_moment, &QTimer::timeout, this, &LoadIndicator::showSigns);
    m_creep.setInterval(kCreepIntervalMs);
    connect(&m_creep, &QTimer::timeout, this, &LoadIndicator::creep);
}

void LoadIndicator::attach(QWidget *view) {
    m_view = view;
    m_line->raise();
}

void LoadIndicator::setColors(const QColor &start, const QColor &end) {
    m_line->setColors(start, end);
}

void LoadIndicator::loadStarted() {
    m_loading = true;
    m_reported = 0;
    // A load that replaces one already shown as loading goes on showing.
    if (m_line->isVisible())
        m_line->setFraction(0);
    else
        m_moment.start();
}

void LoadIndicator::progressed(int percent) {
    if (!m_loading)
        return;
    m_reported = percent / 100.0;
    if (m_line->isVisible()) {
        m_line->setFraction(qMax(m_line->fraction(), m_reported));
        // The page may have moved to a widget of another renderer.
        if (m_view)
            m_pointer.show(m_view->focusProxy());
    }
}

void LoadIndicator::loadEnded() {
    m_loading = false;
    m_moment.stop();
    m_creep.stop();
    m_line->hide();
    m_line->setFraction(0);
    m_pointer.hide();
}

void LoadIndicator::showSigns() {
    if (!m_loading)
        return;
    m_line->setFraction(m_reported);
    m_line->raise();
    m_line->show();
    m_creep.start();
    if (m_view)
        m_pointer.show(m_view->focusProxy());
}

void LoadIndicator::creep() {
    const qreal now = m_line->fraction();
    if (now < kCreepLimit)
        m_line->setFraction(qMax(m_reported, now + (kCreepLimit - now) * kCreepStep));
}
