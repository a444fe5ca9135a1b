#pragma once
// Every script the panes run inside a page, in one place. They run in the application's own
// world, where the page's scripts can neither see nor change them.
#include <QString>

namespace PageScripts {
// Hides the shown document's scroll bars, as the old scroll="no" body attribute did.
QString hideScrollBars();
// Injected into every frame: hides the scroll bars of a body that asks for it with scroll="no",
// and reports the frame's DOM-ready and load on the console as token + JSON
// {"event": "ready"|"load", "top": bool, "body": bool, "url": text}.
QString frameReport(const QString &token);
} // namespace PageScripts
