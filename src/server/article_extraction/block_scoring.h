#pragma once
// Finds the block of the page that holds the article: paragraphs of prose give their score to the
// blocks around them; the block with the most, its link density and its class and id weighed, wins,
// and its siblings that look like more of the same join it.
#include "article_extraction/dom_tree.h"

#include <vector>

struct ArticleChoice {
    int top = -1;           // the best block
    std::vector<int> roots; // the blocks that make up the article, in document order
};

// preferred: an element the page marks as the article body (itemprop="articleBody"), or -1.
ArticleChoice chooseArticle(const DomTree &tree, int preferred, bool useClassWeights);
