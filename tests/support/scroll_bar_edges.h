#pragma once
// Whether a pane shows a page without scroll bars: where they would stand (its right and bottom
// edges and the corner between them), the pane shows the page's own colour.
#include <QColor>
#include <QImage>
#include <QWidget>

inline bool edgesShowPageColour(QWidget *pane, const QColor &colour) {
    const QImage image = pane->grab().toImage();
    return QColor(image.pixel(image.width() - 4, image.height() / 2)) == colour &&
           QColor(image.pixel(image.width() / 2, image.height() - 4)) == colour &&
           QColor(image.pixel(image.width() - 4, image.height() - 4)) == colour;
}
