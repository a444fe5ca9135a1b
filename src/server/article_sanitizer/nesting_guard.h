#pragma once
// Keeps a page's nesting shallow before gumbo parses it (see kMaxParseNesting).
#include <QByteArray>
#include <QByteArrayView>

// html without the start tags that would open an element more than maxDepth deep, and without as
// many end tags of the same names. The depth is estimated from the tags as written: elements that
// close by themselves (p, li, table cells) and void elements do not count, a table counts for the
// four levels it opens. Comments and the content of script, style and the like are copied as they
// are. Nothing else changes; below maxDepth the result is html itself.
QByteArray limitNesting(QByteArrayView html, int maxDepth);
