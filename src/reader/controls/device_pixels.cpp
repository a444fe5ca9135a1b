#include "controls/device_pixels.h"

DevicePixels::DevicePixels(QPainter &painter)
    : m_painter(painter), m_toDevice(painter.deviceTransform()), m_scale(m_toDevice.m11()) {
    m_painter.save();
    m_painter.setWorldTransform(m_toDevice.inverted(), true);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
}

DevicePixels::~DevicePixels() {
    m_painter.restore();
}

// qRound as Qt rounds a widget's area when it maps it to the device (halves go up).
QRect DevicePixels::map(const QRectF &logical) const {
    const QRectF device = m_toDevice.mapRect(logical);
    const QPoint topLeft(qRound(device.left()), qRound(device.top()));
    const QPoint bottomRight(qRound(device.right()), qRound(device.bottom()));
    return QRect(topLeft, bottomRight - QPoint(1, 1));
}

void DevicePixels::fill(const QRect &rect, const QBrush &brush) const {
    if (rect.isValid())
        m_painter.fillRect(rect, brush);
}

void DevicePixels::outline(const QRect &rect, int thickness, const QBrush &brush) const {
    if (!rect.isValid())
        return;
    const int across = qMin(thickness, rect.width());
    const int down = qMin(thickness, rect.height());
    fill(QRect(rect.left(), rect.top(), rect.width(), down), brush);
    fill(QRect(rect.left(), rect.bottom() - down + 1, rect.width(), down), brush);
    fill(QRect(rect.left(), rect.top() + down, across, rect.height() - 2 * down), brush);
    fill(QRect(rect.right() - across + 1, rect.top() + down, across, rect.height() - 2 * down), brush);
}

void DevicePixels::dottedOutline(const QRect &rect, int thickness, const QColor &color) const {
    if (!rect.isValid())
        return;
    const int step = 2 * thickness;
    for (int x = rect.left(); x <= rect.right(); x += step) {
        const int w = qMin(thickness, rect.right() - x + 1);
        fill(QRect(x, rect.top(), w, thickness), color);
        fill(QRect(x, rect.bottom() - thickness + 1, w, thickness), color);
    }
    for (int y = rect.top() + step; y <= rect.bottom() - step; y += step) {
        const int h = qMin(thickness, rect.bottom() - y + 1);
        fill(QRect(rect.left(), y, thickness, h), color);
        fill(QRect(rect.right() - thickness + 1, y, thickness, h), color);
    }
}
