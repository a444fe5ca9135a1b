#include "controls/tab_order.h"

#include <QApplication>
#include <QWidget>

namespace {
bool takesTabFocus(const QWidget *stop) {
    const QWidget *taker = stop;
    while (taker->focusProxy())
        taker = taker->focusProxy();
    return (taker->focusPolicy() & Qt::TabFocus) && stop->isVisible() && stop->isEnabled();
}
} // namespace

bool moveFocusInOrder(const QList<QWidget *> &stops, bool next) {
    const QWidget *current = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < stops.size() && at < 0; ++i)
        if (current && (stops[i] == current || stops[i]->isAncestorOf(current)))
            at = i;
    const qsizetype count = stops.size();
    for (qsizetype step = 1; step <= count; ++step) {
        const qsizetype i = at < 0 ? (next ? step - 1 : count - step) : at + (next ? step : -step);
        QWidget *stop = stops[(i % count + count) % count];
        if (takesTabFocus(stop)) {
            stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}
