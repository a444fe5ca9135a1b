#pragma once
// The chosen blocks as the article's plain text and as simple HTML.
#include "article_extraction/dom_tree.h"

#include <QString>
#include <vector>

struct ArticleBody {
    QString text; // paragraphs separated by "\n\n", lines within one by "\n"
    QString html; // p, h2-h4, lists, blockquote, figure/img/figcaption, a, tables, em/strong/b/i, br, pre
    QUrl firstImage;
};

// Removed nodes are left out; links and images are made absolute against the tree's base.
ArticleBody buildArticleBody(const DomTree &tree, const std::vector<int> &roots);
