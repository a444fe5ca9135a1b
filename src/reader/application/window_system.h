#pragma once
// The window system the reader runs on, and what it lets a window do.
//
// A Wayland compositor places every window itself and never tells a client where it is, so a
// reader there could neither open at its stored place nor learn where it was left. Where X11 is
// at hand as well (XWayland on a Wayland desktop), the reader therefore runs through X11.
#include <QPoint>
#include <optional>

class QWidget;

// Sets Qt's platform order to X11 first, Wayland second, unless the user has chosen a platform.
// Must run before the Qt application object exists.
void preferX11WindowSystem();

// Whether the window system lets a window set its position and reports it back. Call only once
// the Qt application object exists.
bool windowSystemKeepsPositions();

// Where the X server shows a top-level window now, in the window's own (scaled) pixels, asked of
// the server itself: under a reparenting window manager Qt's own idea can be wrong (openbox
// leaves it at 0,0 after placing a new window where it asked to be). Nothing when the window is
// not shown on an X server.
std::optional<QPoint> shownWindowPosition(const QWidget *window);
