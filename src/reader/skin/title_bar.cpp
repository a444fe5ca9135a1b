#include "skin/title_bar.h"

#include "controls/device_pixels.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kRightMargin = 5;
constexpr int kButtonGap = 2;
constexpr int kCaptionLeft = 8;

// Glyphs and buttons are drawn in device pixels (see DevicePixels): their straight lines are
// whole device pixels wide at any scale; only the diagonals and round corners are smoothed.
void paintGlyph(const DevicePixels &device, const QRect &button, TitleButton kind, bool maximized,
                const QColor &color) {
    QPainter &painter = device.painter();
    const int t = device.line();
    // The glyph's side as in logical pixels: half the button's height less one, at least 6.
    const int logicalHeight = qRound(button.height() / device.scale());
    const int side = device.length(qMax(6, logicalHeight / 2 - 1));
    QRect glyph(0, 0, side, side);
    glyph.moveCenter(button.center());

    switch (kind) {
    case TitleButton::Close: {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(color, 2.0 * device.scale(), Qt::SolidLine, Qt::FlatCap));
        const QRectF r(glyph.left(), glyph.top(), glyph.width(), glyph.height());
        painter.drawLine(r.topLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomLeft());
        painter.setRenderHint(QPainter::Antialiasing, false);
        break;
    }
    case TitleButton::Maximize:
        if (maximized) {
            const int offset = device.length(3);
            const int inner = side - offset;
            const QRect back(glyph.left() + offset, glyph.top(), inner, inner);
            const QRect front(glyph.left(), glyph.top() + offset, inner, inner);
            // Only the parts of the back window that the front one does not cover.
            device.fill(QRect(back.left(), back.top(), inner, 2 * t), color);
            device.fill(QRect(back.right() - t + 1, back.top(), t, inner), color);
            device.fill(QRect(front.right() + 1, back.bottom() - t + 1, back.right() - front.right(), t),
                        color);
            device.fill(QRect(back.left(), back.top(), t, front.top() - back.top()), color);
            device.outline(front, t, color);
            device.fill(QRect(front.left(), front.top(), inner, 2 * t), color);
        } else {
            device.outline(glyph, t, color);
            device.fill(QRect(glyph.left(), glyph.top(), side, 2 * t), color);
        }
        break;
    case TitleButton::Minimize:
        device.fill(QRect(glyph.left(), glyph.bottom() - 2 * t + 1, side, 2 * t), color);
        break;
    case TitleButton::ControlBox: {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        const QPointF c = QRectF(glyph).center();
        const qreal half = side / 2.0;
        painter.drawPolygon(QPolygonF{QPointF(c.x() - half, c.y() - half / 2),
                                      QPointF(c.x() + half, c.y() - half / 2),
                                      QPointF(c.x(), c.y() + half / 2 + t)});
        painter.setRenderHint(QPainter::Antialiasing, false);
        break;
    }
    }
}

void paintButton(const DevicePixels &device, const QRect &logicalRect, TitleButton kind,
                 const SkinStyle::TitleBar &look, const TitleBarState &state) {
    QPainter &painter = device.painter();
    const bool hovered = state.hovered == kind;
    const bool pressed = hovered && state.pressed == kind;
    QColor face = hovered ? look.buttonHoverColor : look.buttonColor;
    if (pressed)
        face = face.darker(125);

    const QRect rect = device.map(logicalRect);
    const int t = device.line();
    const qreal radius = 3 * device.scale();
    // The outline as a rounded rectangle of the outline's colour with the face inside it: both
    // have their straight edges on device pixel boundaries.
    QPainterPath outer;
    outer.addRoundedRect(QRectF(rect.left(), rect.top(), rect.width(), rect.height()), radius, radius);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(rect.left() + t, rect.top() + t, rect.width() - 2 * t, rect.height() - 2 * t),
                         qMax<qreal>(0, radius - t), qMax<qreal>(0, radius - t));
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0.0, face.lighter(pressed ? 100 : 125));
    fill.setColorAt(1.0, face);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(outer.subtracted(inner), face.darker(160));
    painter.fillPath(inner, fill);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int shift = pressed ? device.length(1) : 0;
    paintGlyph(device, rect.translated(shift, shift), kind, state.maximized, look.buttonGlyphColor);
    if (state.focused == kind)
        device.dottedOutline(rect.adjusted(2 * t, 2 * t, -2 * t, -2 * t), t, look.buttonGlyphColor);
}
} // namespace

QRect titleButtonRect(TitleButton button, int barWidth, int barHeight) {
    const int height = qBound(12, barHeight - 10, 20);
    const int width = height + 4;
    const int top = (barHeight - height) / 2;
    int right = barWidth - kRightMargin;
    for (TitleButton kind : kTitleButtonOrder) {
        if (kind == button)
            return QRect(right - width, top, width, height);
        right -= width + kButtonGap;
    }
    return {};
}

std::optional<TitleButton> titleButtonAt(QPoint pos, int barWidth, int barHeight) {
    for (TitleButton kind : kTitleButtonOrder)
        if (titleButtonRect(kind, barWidth, barHeight).contains(pos))
            return kind;
    return std::nullopt;
}

void paintTitleBar(QPainter &painter, const QRect &bar, const SkinStyle::TitleBar &look, const QFont &font,
                   const QString &caption, const TitleBarState &state) {
    painter.save();
    painter.setClipRect(bar);
    QLinearGradient gradient(bar.topLeft(), bar.bottomLeft() + QPoint(0, 1));
    gradient.setColorAt(0.0, look.gradientStart);
    gradient.setColorAt(1.0, look.gradientEnd);
    painter.fillRect(bar, gradient);

    const QRect lastButton =
        titleButtonRect(kTitleButtonOrder[std::size(kTitleButtonOrder) - 1], bar.width(), bar.height())
            .translated(bar.topLeft());
    const QRect captionRect(bar.left() + kCaptionLeft, bar.top(), lastButton.left() - 6 - kCaptionLeft,
                            bar.height());
    if (captionRect.width() > 0) {
        painter.setFont(font);
        const QString text = QFontMetrics(font).elidedText(caption, Qt::ElideRight, captionRect.width());
        if (look.fontColor.lightness() > 128) {
            painter.setPen(QColor(0, 0, 0, 110));
            painter.drawText(captionRect.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        painter.setPen(look.fontColor);
        painter.drawText(captionRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    }

    {
        const DevicePixels device(painter);
        // A light line along the top edge and a dark one along the bottom edge.
        const QRect deviceBar = device.map(bar);
        const int t = device.line();
        device.fill(QRect(deviceBar.left(), deviceBar.top(), deviceBar.width(), t),
                    look.gradientStart.lighter(130));
        device.fill(QRect(deviceBar.left(), deviceBar.bottom() - t + 1, deviceBar.width(), t),
                    look.gradientEnd.darker(140));
        for (TitleButton kind : kTitleButtonOrder) {
            const QRect rect = titleButtonRect(kind, bar.width(), bar.height()).translated(bar.topLeft());
            if (rect.left() > bar.left())
                paintButton(device, rect, kind, look, state);
        }
    }
    painter.restore();
}
