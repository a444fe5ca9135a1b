#pragma once
// The window system the reader runs on, and what it lets a window do.
//
// A Wayland compositor places every window itself and never tells a client where it is, so a
// reader there could neither open at its stored place nor learn where it was left. Where X11 is
// at hand as well (XWayland on a Wayland desktop), the reader therefore runs through X11.

// Sets Qt's platform order to X11 first, Wayland second, unless the user has chosen a platform.
// Must run before the Qt application object exists.
void preferX11WindowSystem();

// Whether the window system lets a window set its position and reports it back. Call only once
// the Qt application object exists.
bool windowSystemKeepsPositions();
