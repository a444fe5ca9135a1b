#include "controls/image.h"

#include "controls/device_pixels.h"
#include "controls/image_accessibility.h"

#include <QMouseEvent>

TImage::TImage(QWidget *parent) : KeyClickableWidget(parent) {
    installImageAccessibility();
}

void TImage::setPicture(const QIcon &picture) {
    m_picture = picture;
    fitToPicture();
    update();
}

void TImage::setAutoSize(bool autoSize) {
    m_autoSize = autoSize;
    fitToPicture();
}

void TImage::fitToPicture() {
    if (!m_autoSize || m_picture.isNull())
        return;
    QSize largest;
    for (const QSize &size : m_picture.availableSizes())
        if (size.width() * size.height() > largest.width() * largest.height())
            largest = size;
    if (!largest.isEmpty())
        resize(largest);
}

void TImage::click() {
    emit clicked();
}

// The picture is drawn at the size it takes on the device, from the icon's own image for that
// size, not scaled from an image of another size.
void TImage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const DevicePixels device(painter);
    const QRect area = device.map(rect());
    if (!m_picture.isNull())
        painter.drawPixmap(area, m_picture.pixmap(area.size(), 1.0));
    if (hasFocus()) {
        // As the desktop's focus rectangle: dots that invert what is under them, seen on any picture.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        device.dottedOutline(area, device.line(), Qt::white);
    }
}

void TImage::mousePressEvent(QMouseEvent *event) {
    m_pressed = event->button() == Qt::LeftButton;
}

void TImage::mouseReleaseEvent(QMouseEvent *event) {
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}
