#include "skin/sui_group_box.h"

#include "skin/skin_accessibility.h"

#include "controls/device_pixels.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kCaptionLeft = 8;
constexpr int kCaptionPadding = 2;
} // namespace

TsuiGroupBox::TsuiGroupBox(QWidget *parent) : QWidget(parent) {
    installSkinAccessibility();
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TsuiGroupBox::setCaption(const QString &caption) {
    m_caption = caption;
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    update();
}

void TsuiGroupBox::setBorderColor(const QColor &color) {
    m_look.borderColor = color;
    update();
}

void TsuiGroupBox::setFontColor(const QColor &color) {
    m_look.fontColor = color;
    update();
}

void TsuiGroupBox::applyStyle(const SkinStyle &style) {
    m_look = style.groupBox;
    update();
}

void TsuiGroupBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), surfaceColor());

    const QFontMetrics metrics(font());
    const int lineY = m_caption.isEmpty() ? 0 : metrics.height() / 2;
    const int room = width() - 2 * kCaptionLeft - 2 * kCaptionPadding;
    const QString text =
        m_caption.isEmpty() || room <= 0 ? QString() : metrics.elidedText(m_caption, Qt::ElideRight, room);
    const QRect textRect(kCaptionLeft + kCaptionPadding, 0, metrics.horizontalAdvance(text),
                         metrics.height());
    {
        // The rectangle's four sides are whole device pixels, inside the box at any scale.
        const DevicePixels device(painter);
        device.outline(device.map(QRectF(0, lineY, width(), height() - lineY)), device.line(),
                       m_look.borderColor);
        // The caption breaks the top edge.
        if (!text.isEmpty())
            device.fill(device.map(textRect.adjusted(-kCaptionPadding, 0, kCaptionPadding, 0)),
                        surfaceColor());
    }
    if (text.isEmpty())
        return;
    painter.setFont(font());
    painter.setPen(m_look.fontColor);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
}
