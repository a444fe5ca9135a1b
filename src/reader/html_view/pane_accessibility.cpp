#include "html_view/pane_accessibility.h"

#include "html_view/web_browser.h"

#include "accessibility/accessible_factory.h"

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
} // namespace

void installPaneAccessibility() {
    installAccessible<TWebBrowser, PaneAccessible>();
}
