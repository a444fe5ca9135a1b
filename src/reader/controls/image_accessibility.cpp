#include "controls/image_accessibility.h"

#include "controls/image.h"

#include "accessibility/accessible_factory.h"

#include <QAccessibleWidget>

namespace {
class ImageAccessible : public QAccessibleWidget {
public:
    explicit ImageAccessible(TImage *image) : QAccessibleWidget(image, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->toolTip();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override {
        return widget()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString &name) override {
        if (actionNames().contains(name))
            static_cast<TImage *>(widget())->click();
    }
};
} // namespace

void installImageAccessibility() {
    installAccessible<TImage, ImageAccessible>();
}
