#pragma once
// Every script the panes run inside a page, in one place. They run in the application's own
// world, where the page's scripts can neither see nor change them; in the program's own local
// pages, which have no scripts, the scroll bars' script runs in the page's world.
#include <QString>

namespace PageScripts {
// Hides the shown document's scroll bars, as the old scroll="no" body attribute did.
QString hideScrollBars();
// The script for web pages only: it is left out of local files, the program's own pages, which
// hold nothing that it is for and would each need a script context of their own to run it.
QString forWebPagesOnly(const QString &script);
// Names the document for assistive technology, in place of its title.
QString nameDocument(const QString &name);
// Injected into every frame: hides the scroll bars of a body that asks for it with scroll="no",
// and reports the frame's DOM-ready, its load, the focus moving into it, a click on a link and the
// pointer or the focus first on a link that opens in another window, on the console as token +
// JSON {"event": "ready"|"load"|"focus"|"link"|"aim", "top": bool, "body": bool, "url": text,
// "title": text}, with "href": text, the link's address, for "link" and "aim".
QString frameReport(const QString &token);
// Lays out a little text, Chinese and Latin, plain and bold, in a page that shows nothing yet, so
// that its page process has its fonts loaded before the page it will show arrives.
QString warmUp();
// Gives a news server's page (marked by its generator meta element) its dark or its light look,
// through the data-theme attribute its stylesheet keys on; other pages are left as they are. Run
// at the document's creation, it sets the attribute as soon as the head has shown the mark, before
// the first paint; run on a shown document, at once.
QString newsPageLook(bool dark);
} // namespace PageScripts
