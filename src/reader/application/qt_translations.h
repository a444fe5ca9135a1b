#pragma once
// Qt's own texts (its dialogs, its messages, the HTML engine's) in Simplified Chinese, whatever
// the system's locale says.

// Makes Simplified Chinese the default locale and installs Qt's translations for it: those
// compiled into the program, else those of the system. Call once the application object exists.
void useChineseForQtTexts();
