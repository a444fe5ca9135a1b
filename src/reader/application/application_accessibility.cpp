#include "application/application_accessibility.h"

#include "accessibility/accessible_factory.h"

#include <QAccessibleObject>
#include <QApplication>
#include <QWindow>

namespace {
// Windows with a place on the screen: shown, with a window of the window system behind them.
QList<QObject *> shownWindows() {
    QList<QObject *> shown;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->type() == Qt::Popup || window->type() == Qt::Desktop || !window->isVisible() ||
            !window->handle())
            continue;
        if (QAccessibleInterface *root = window->accessibleRoot(); root && root->object())
            shown << root->object();
    }
    return shown;
}

class ApplicationAccessible : public QAccessibleApplication {
public:
    explicit ApplicationAccessible(QApplication *) {}

    int childCount() const override { return int(shownWindows().size()); }
    QAccessibleInterface *child(int index) const override {
        const QList<QObject *> windows = shownWindows();
        return index >= 0 && index < windows.size() ? QAccessible::queryAccessibleInterface(windows[index])
                                                    : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return child ? int(shownWindows().indexOf(child->object())) : -1;
    }
};
} // namespace

void installApplicationAccessibility() {
    installAccessible<QApplication, ApplicationAccessible>();
}
