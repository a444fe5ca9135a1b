#include "html_view/pane_accessibility.h"

#include "html_view/web_browser.h"

#include <QAccessibleWidget>

namespace {
class PaneAccessible : public QAccessibleWidget {
public:
    explicit PaneAccessible(TWebBrowser *pane) : QAccessibleWidget(pane, QAccessible::Document) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
};

QAccessibleInterface *paneAccessible(const QString &, QObject *object) {
    if (auto *pane = qobject_cast<TWebBrowser *>(object))
        return new PaneAccessible(pane);
    return nullptr;
}
} // namespace

void installPaneAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(paneAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}
