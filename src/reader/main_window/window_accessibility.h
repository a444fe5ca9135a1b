#pragma once
// How assistive technology sees the reader's window: a window named by its title. Its
// controls' interfaces come from their own libraries.
void installWindowAccessibility();
