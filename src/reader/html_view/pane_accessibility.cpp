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

    // The view that waits behind the shown one with the next page is left out: a screen reader
    // reads only the page the pane shows.
    int childCount() const override { return int(shownChildren().size()); }
    QAccessibleInterface *child(int index) const override {
        const QList<QWidget *> children = shownChildren();
        return index >= 0 && index < children.size()
                   ? QAccessible::queryAccessibleInterface(children.at(index))
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return child ? int(shownChildren().indexOf(qobject_cast<QWidget *>(child->object()))) : -1;
    }

private:
    QList<QWidget *> shownChildren() const {
        const auto *pane = static_cast<const TWebBrowser *>(widget());
        QList<QWidget *> children;
        for (QWidget *child : pane->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow() && !pane->isSpareView(child))
                children.append(child);
        }
        return children;
    }
};
} // namespace

void installPaneAccessibility() {
    installAccessible<TWebBrowser, PaneAccessible>();
}
