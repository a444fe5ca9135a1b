#pragma once
// The sanitized article as a tree of kept elements, tidied and written out as markup. Its depth is
// bounded (kMaxKeptDepth), so walking it recursively is safe.
#include <gumbo.h>

#include <QList>
#include <QString>

#include <utility>
#include <vector>

struct CleanNode {
    enum class Kind { Element, Text, Break };
    Kind kind = Kind::Element;
    GumboTag tag = GUMBO_TAG_BODY;                 // an element's tag; the top is BODY
    QString text;                                  // a text's characters, as the reader sees them
    QList<std::pair<QString, QString>> attributes; // name and value, in the order written
    std::vector<CleanNode> children;

    // Appends text, joined to the last child when that is text too.
    void appendText(QStringView characters);
    // Marks where an unwrapped block stood: a line break if text runs on at both sides.
    void appendBreak();
};

// Drops elements with nothing to show (no text but white space, no image), unwrapping inline ones so
// that the space they held stays; turns the marks of unwrapped blocks into <br> where text meets
// text; trims white space at both ends of the top level.
void tidyTree(CleanNode &top);

// The markup of top's children: text and attribute values escaped, void elements without end tag.
QString writtenTree(const CleanNode &top);
