#pragma once
// What is not the article: elements that never hold it (scripts, forms, navigation, hidden
// elements), and, inside the block chosen as the article, share bars, related lists, ads and
// link farms. Classes and ids hint at both.
#include "article_extraction/dom_tree.h"

#include <vector>

// Weighs every element's class and id once (DomNode::nameWeight, unlikelyName).
void weighNames(DomTree &tree);

// Elements that flow inside a line of text (a, span, em...); every other element is a block.
bool isInlineTag(GumboTag tag);

// What an element's class and id say of it: from -50 (comment, footer, nav, share...) to +50
// (article, content, post, entry...).
int classIdWeight(const DomNode &node);

// Marks as removed what can never be part of the article: scripts, styles, forms, navigation,
// hidden elements. With `unlikely`, also blocks whose class or id say they are not the article.
void removeNonContent(DomTree &tree, bool unlikely);

// Cleans the chosen article (roots, in order): removes the boilerplate blocks inside it.
void cleanArticle(DomTree &tree, const std::vector<int> &roots, const QString &title);
