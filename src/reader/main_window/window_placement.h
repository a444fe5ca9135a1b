#pragma once
// Where the window goes on the screen, and how its place and size stay as the reader set them
// under a window manager.
class QWidget;

// Centres the window on the screen it is on, by its frame's size as Qt knows it.
void centreOnScreen(QWidget *window);

// Keeps Qt's idea of the window's place in line with where the window system shows it. Under a
// reparenting window manager (openbox) Qt was seen to take a new window for one at 0,0 while it
// stood where it had asked to be; everything placed from it (menus, the stored position) would
// then be off. A while after the window system last moved the window, its place is asked of the
// server and, where Qt's differs, given to Qt again.
void followShownPosition(QWidget *window);

// Has the window manager keep the window's present size exactly. At a fractional scale factor Qt
// asks window managers to size the window in steps of whole device pixels (2 at 1.5) from a base
// size of its own that openbox ignores, so a size of an odd number of device pixels came back a
// pixel smaller. With the present size as the base, the steps start from it.
void keepSizeReachable(QWidget *window);
