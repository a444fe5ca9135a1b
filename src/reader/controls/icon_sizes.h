#pragma once
// An icon with ready images at the sizes a window system asks for. A scalable icon lists no
// sizes of its own, and some window systems then take a single small image from it.
#include <QIcon>
#include <QList>

QIcon iconWithSizes(const QIcon &source, const QList<int> &sides);
