#pragma once
// Keeps what gumbo is given small enough to parse quickly (see sanitizer_limits.h).
#include <QByteArray>
#include <QByteArrayView>

// html without the start tags that would open an element more than maxDepth deep, and without as
// many end tags of the same names; cut before its start tag number maxStartTags + 1. The depth is
// estimated from the tags as written: elements that close by themselves (p, li, table cells) and
// void elements do not count, a table counts for the four levels it opens. Comments and the content
// of script, style and the like are copied as they are. Within both bounds the result is html.
QByteArray boundedMarkup(QByteArrayView html, int maxDepth, qsizetype maxStartTags);
