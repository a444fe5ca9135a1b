#pragma once
// Whether the HTML engine hands the pages' content (links, headings, text) to assistive
// technology. Qt WebEngine 6.4 does so only when QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY is set
// before the engine starts (later versions by default), and then builds a page's tree only while
// a screen reader listens. The reader turns it on for itself; a user who sets the variable to "0"
// turns it off, any other value of the user's is left as it is.

// Must run before the first HTML view exists.
void enablePageAccessibility();
