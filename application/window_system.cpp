#include "application/window_system.h"

#include <QGuiApplication>

void preferX11WindowSystem() {
    // Qt ignores an empty value too; anything else is the user's own choice.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

bool windowSystemKeepsPositions() {
    // Qt has no public capability for this; its Wayland plugins are named "wayland", "wayland-egl"
    // and so on.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
