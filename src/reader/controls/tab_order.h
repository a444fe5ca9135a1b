#pragma once
// Tab in an order of the program's choosing rather than Qt's order of creation.
#include <QList>

class QWidget;

// Moves the focus from the stop that holds it (or one of whose children holds it) to the next
// stop (or the previous one) that takes the focus by Tab, wrapping at either end; from outside
// the list to its first (last) such stop. A stop whose focus goes to a proxy counts by the
// proxy's policy. False when no stop can take the focus.
bool moveFocusInOrder(const QList<QWidget *> &stops, bool next);
