#pragma once
// How assistive technology sees the application: the windows that the window system shows.
// The HTML engine's views each render through a Qt Quick window of their own that is never
// shown on the screen; Qt would list those as top-level frames ("Offscreen") beside the reader's
// window, where a screen reader would offer them to the user.
void installApplicationAccessibility();
