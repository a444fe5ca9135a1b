#include "html_view/progress_line.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

ProgressLine::ProgressLine(QWidget *pane)
    : QWidget(pane), m_start(palette().color(QPalette::Highlight)), m_end(m_start) {
    setObjectName(QStringLiteral("progressLine"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, pane->width(), kThickness);
    hide();
    pane->installEventFilter(this);
}

void ProgressLine::setColors(const QColor &start, const QColor &end) {
    m_start = start;
    m_end = end;
    update();
}

void ProgressLine::setFraction(qreal fraction) {
    fraction = qBound(0.0, fraction, 1.0);
    if (qFuzzyCompare(fraction, m_fraction))
        return;
    m_fraction = fraction;
    update();
}

bool ProgressLine::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(0, 0, parentWidget()->width(), kThickness);
    return QWidget::eventFilter(watched, event);
}

void ProgressLine::paintEvent(QPaintEvent *) {
    // The colours are laid over the whole width, so that each place keeps its colour as the
    // line grows.
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, m_start);
    gradient.setColorAt(1, m_end);
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width() * m_fraction, height()), gradient);
}
