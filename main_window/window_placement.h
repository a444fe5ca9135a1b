#pragma once
// Where the window goes on the screen when the settings do not say.
class QWidget;

// Centres the window on the screen it is on, by its frame's size as Qt knows it.
void centreOnScreen(QWidget *window);
