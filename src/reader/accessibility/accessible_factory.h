#pragma once
// installAccessible<Widget, Interface>() has assistive technology see every Widget (subclasses
// included) through an Interface made for it. The factory is installed once per process however
// often this is called, so every constructor of Widget may call it.
#include <QAccessible>

namespace accessible_factory {
template <class Widget, class Interface> QAccessibleInterface *make(const QString &, QObject *object) {
    auto *widget = qobject_cast<Widget *>(object);
    return widget ? new Interface(widget) : nullptr;
}
} // namespace accessible_factory

template <class Widget, class Interface> void installAccessible() {
    [[maybe_unused]] static const bool installed =
        (QAccessible::installFactory(&accessible_factory::make<Widget, Interface>), true);
}
