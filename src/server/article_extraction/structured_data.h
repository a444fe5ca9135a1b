#pragma once
// What a page says about its article in machine-readable form: JSON-LD (schema.org Article and its
// kinds), OpenGraph and other <meta> elements, and microdata (itemprop).
#include "article_extraction/dom_tree.h"

#include <QString>

struct StructuredData {
    QString title;       // headline
    QString author;      // names, ", " between them
    QString published;   // as written
    QString image;       // as written (relative or absolute)
    QString articleBody; // JSON-LD articleBody
    QString siteName;
    int articleBodyNode = -1; // the element marked itemprop="articleBody", when one is
};

StructuredData readStructuredData(const DomTree &tree);
