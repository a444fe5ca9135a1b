#pragma once
// Text for a page line out of what a feed gives: markup removed, references decoded, white space
// made single spaces.
#include <QString>

// An HTML fragment as the text a reader sees: tags dropped (scripts and styles with their
// content), character references decoded, a space where a block or a line break was.
QString htmlToText(QStringView html);

// Runs of white space as one space, none at either end; characters that reorder or hide text
// (bidirectional overrides, controls) are dropped.
QString plainLine(QStringView text);

// At most maxCharacters, cut at a character boundary and ended with "…" when cut.
QString shortened(const QString &text, qsizetype maxCharacters);
