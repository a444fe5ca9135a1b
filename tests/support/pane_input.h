#pragma once
// A pane's engine view as a user reaches it: the mouse, the keys and the context menu.
#include <QPoint>
#include <QStringList>

class QMenu;
class QWidget;

// The widget of a pane's engine view that takes the mouse and the keys.
QWidget *mouseTarget(QWidget *pane);

// Right-clicks the pane at position and waits for its context menu; null when none came.
QMenu *openContextMenu(QWidget *pane, const QPoint &position);
// The menu's item texts, separators left out.
QStringList menuTexts(const QMenu *menu);
// Clicks the item with this text; false when there is none or it is disabled.
bool clickMenuItem(QMenu *menu, const QString &text);
