#include "main_window/window_accessibility.h"

#include "main_window/Unit1.h"

#include "accessibility/accessible_factory.h"

#include <QAccessibleWidget>

namespace {
// The window, named by its title. The design's helpers that are never shown (the theme manager,
// the file theme) are no controls; they are left out of its children.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(TForm1 *form) : QAccessibleWidget(form, QAccessible::Window) {}

    int childCount() const override { return int(shownChildren().size()); }
    QAccessibleInterface *child(int index) const override { return shownChildren().value(index); }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return int(shownChildren().indexOf(const_cast<QAccessibleInterface *>(child)));
    }

private:
    QList<QAccessibleInterface *> shownChildren() const {
        QList<QAccessibleInterface *> shown;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface *child = QAccessibleWidget::child(i);
            const auto *widget = child ? qobject_cast<const QWidget *>(child->object()) : nullptr;
            const bool hiddenForGood = widget && widget->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
                                       widget->testAttribute(Qt::WA_WState_Hidden);
            if (child && !hiddenForGood)
                shown << child;
        }
        return shown;
    }
};
} // namespace

void installWindowAccessibility() {
    installAccessible<TForm1, WindowAccessible>();
}
