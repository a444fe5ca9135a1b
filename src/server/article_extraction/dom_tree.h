#pragma once
// The parsed page as a flat array of nodes in document order, so that every walk over it is a
// loop, never a recursion: a parent always comes before its children.
#include <QList>
#include <QString>
#include <QUrl>

#include <gumbo.h>

#include <vector>

struct DomNode {
    enum Kind : quint8 { Element, Text };
    Kind kind = Element;
    GumboTag tag = GUMBO_TAG_UNKNOWN; // elements
    bool removed = false;             // cut out by the cleaning, with everything inside
    bool unlikelyName = false;        // class or id say it is not the article (boilerplate.h)
    qint8 nameWeight = 0;             // what class and id say of it, -50..50 (boilerplate.h)
    int parent = -1;
    int end = 0;  // one past the last node of this node's subtree
    QString text; // text nodes
    QList<int> children;
    QList<std::pair<QString, QString>> attributes; // names lower case

    bool isElement(GumboTag t) const { return kind == Element && tag == t; }
    QString attribute(QStringView name) const;
    bool hasAttribute(QStringView name) const;
};

struct DomTree {
    std::vector<DomNode> nodes; // nodes[0] is the document
    int html = -1;
    int head = -1;
    int body = -1;
    QUrl baseUrl; // the page's address, or its <base href> when that is http or https

    bool isRemoved(int node) const; // the node or one of its ancestors was removed
    QUrl resolve(const QString &reference) const;
};

// Parses UTF-8 HTML (already cut to the limits) with gumbo.
DomTree parseDom(const QByteArray &utf8, const QUrl &pageUrl);

// Text of a subtree, removed nodes left out, each run of whitespace one space, trimmed.
QString subtreeText(const DomTree &tree, int node);

// What a table's rows make of it: its rows, the cells of its widest row, whether it names itself
// a table of data (a caption, header cells, column groups), and whether another table is inside
// (where the walk stops).
struct TableShape {
    int rows = 0;
    int columns = 0;
    bool marked = false;
    bool nested = false;
};
TableShape tableShape(const DomTree &tree, int table);
