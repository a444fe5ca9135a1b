#pragma once
// Which elements an article keeps, where each may stand, and which go with all their content.
//
// Where a kept element may stand is narrower than HTML allows, so that what is written parses back
// to the same tree: a paragraph, heading or inline element holds only text and inline elements, a
// list item stands only in a list, a table part only in its own parent, a link never in a link.
#include <gumbo.h>

// The tag an element is kept as: h1 becomes h2 (the page's title is its h1), strike becomes s, a
// tag that is not kept gives GUMBO_TAG_UNKNOWN.
GumboTag keptTag(GumboTag tag);

// script, style, frames, objects, forms' controls, media, svg, math...: nothing of them is kept.
bool dropsContent(GumboTag tag);

// Block elements: unwrapped, they still part the text before them from the text after.
bool partsText(GumboTag tag);

// br, hr, img: written without content or end tag.
bool isVoidTag(GumboTag kept);

// Inline elements: text level, inside a paragraph as well as anywhere else.
bool isInline(GumboTag kept);

// table, thead, tbody, tfoot, tr: they hold only their own parts, never text.
bool holdsTableParts(GumboTag kept);

// Whether a kept child may stand directly in a kept parent (GUMBO_TAG_BODY for the top level).
bool fitsIn(GumboTag child, GumboTag parent);

// Levels a kept element needs below the depth limit: a table must have room for its cells, a void
// element (as the <br> an unwrapped block leaves) nests nothing and fits even at the limit.
int levelsNeeded(GumboTag kept);
