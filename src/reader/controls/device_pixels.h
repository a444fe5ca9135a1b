#pragma once
// Drawing on whole device pixels, so that lines stay whole and crisp at any scale factor.
//
// Under a fractional scale (QT_SCALE_FACTOR=1.5, say) a widget starts and ends inside device
// pixels. Qt paints a widget onto the device pixels from its rounded left edge to its rounded
// right edge; a one-pixel line drawn in the widget's own coordinates may fall on the pixel just
// outside that and vanish, or be smeared over two pixels. Here the painter works in device
// pixels, and rectangles of the widget are mapped to them with Qt's own rounding.
#include <QPainter>
#include <QRect>
#include <QTransform>

class DevicePixels {
public:
    // Until destroyed, painter draws in device pixels; its state is restored afterwards.
    explicit DevicePixels(QPainter &painter);
    ~DevicePixels();
    DevicePixels(const DevicePixels &) = delete;
    DevicePixels &operator=(const DevicePixels &) = delete;

    QPainter &painter() const { return m_painter; }
    // Device pixels per logical pixel.
    qreal scale() const { return m_scale; }
    // The device pixels that a rectangle given in the widget's coordinates covers.
    QRect map(const QRectF &logical) const;
    // How many device pixels a line one logical pixel wide takes: at least one, whole pixels.
    int line() const { return qMax(1, qRound(m_scale)); }
    // A length in logical pixels as whole device pixels.
    int length(qreal logical) const { return qRound(logical * m_scale); }

    void fill(const QRect &rect, const QBrush &brush) const;
    // The four sides of rect, each thickness pixels wide, inside rect.
    void outline(const QRect &rect, int thickness, const QBrush &brush) const;
    // The same as dots: squares of thickness pixels with gaps as wide between them.
    void dottedOutline(const QRect &rect, int thickness, const QColor &color) const;

private:
    QPainter &m_painter;
    QTransform m_toDevice;
    qreal m_scale = 1;
};
