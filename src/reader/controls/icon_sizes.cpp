#include "controls/icon_sizes.h"

QIcon iconWithSizes(const QIcon &source, const QList<int> &sides) {
    if (source.isNull())
        return source;
    QIcon icon;
    for (int side : sides)
        icon.addPixmap(source.pixmap(QSize(side, side), 1.0));
    return icon;
}
