#include "skin/skin_accessibility.h"

#include "skin/sui_form.h"
#include "skin/sui_group_box.h"
#include "skin/sui_radio_button.h"
#include "skin/title_bar_button.h"

#include "accessibility/accessible_factory.h"

#include <QAccessibleWidget>

namespace {
class FrameAccessible : public QAccessibleWidget {
public:
    explicit FrameAccessible(TsuiForm *frame) : QAccessibleWidget(frame, QAccessible::Pane) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const TsuiForm *>(widget())->caption();
        return QAccessibleWidget::text(t);
    }
};

class TitleButtonAccessible : public QAccessibleWidget {
public:
    explicit TitleButtonAccessible(TitleBarButton *button)
        : QAccessibleWidget(button, button->kind() == TitleButton::ControlBox ? QAccessible::ButtonMenu
                                                                              : QAccessible::PushButton) {}

    TitleBarButton *button() const { return static_cast<TitleBarButton *>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        switch (button()->kind()) {
        case TitleButton::Minimize:
            return QStringLiteral("最小化");
        case TitleButton::Maximize:
            return button()->window()->isMaximized() ? QStringLiteral("还原") : QStringLiteral("最大化");
        case TitleButton::Close:
            return QStringLiteral("关闭");
        case TitleButton::ControlBox:
            return QStringLiteral("控制菜单");
        }
        return {};
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = button()->kind() == TitleButton::ControlBox;
        return s;
    }

    QStringList actionNames() const override {
        if (!widget()->isEnabled())
            return {};
        if (button()->kind() == TitleButton::ControlBox)
            return {showMenuAction(), pressAction()};
        return {pressAction()};
    }

    void doAction(const QString &name) override {
        if (actionNames().contains(name))
            button()->click();
    }
};

class GroupBoxAccessible : public QAccessibleWidget {
public:
    explicit GroupBoxAccessible(TsuiGroupBox *box) : QAccessibleWidget(box, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const TsuiGroupBox *>(widget())->caption();
        return QAccessibleWidget::text(t);
    }
};

class RadioButtonAccessible : public QAccessibleWidget {
public:
    explicit RadioButtonAccessible(TsuiRadioButton *radio)
        : QAccessibleWidget(radio, QAccessible::RadioButton) {}

    TsuiRadioButton *radio() const { return static_cast<TsuiRadioButton *>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return radio()->caption();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = radio()->isChecked();
        return s;
    }

    // Toggling a radio button selects it; neither press nor toggle ever unselects.
    QStringList actionNames() const override {
        if (!widget()->isEnabled())
            return {};
        return {pressAction(), toggleAction()};
    }

    void doAction(const QString &name) override {
        if (actionNames().contains(name))
            radio()->click();
    }
};
} // namespace

void installSkinAccessibility() {
    installAccessible<TsuiRadioButton, RadioButtonAccessible>();
    installAccessible<TsuiGroupBox, GroupBoxAccessible>();
    installAccessible<TitleBarButton, TitleButtonAccessible>();
    installAccessible<TsuiForm, FrameAccessible>();
}
