#pragma once
// Bounds on the work and on the shape of what sanitizeArticleHtml writes.
#include <QtGlobal>

// Longer input is cut there (at a character boundary): no article comes near it.
inline constexpr qsizetype kMaxArticleInputBytes = 5 * 1024 * 1024;

// Gumbo's tree building looks through every open element for each new one, so its time grows with
// the square of the nesting (200,000 nested elements take minutes). Start tags that would open an
// element deeper than this are taken out before it parses.
inline constexpr int kMaxParseNesting = 128;

// Each element costs gumbo and the sanitizer several hundred bytes and some microseconds: the
// input is cut before this start tag. An article page has a few thousand.
inline constexpr qsizetype kMaxStartTags = 100000;

// Elements kept from the input nest at most this deep (br, hr and img may stand inside the deepest);
// deeper ones are unwrapped, their text kept.
inline constexpr int kMaxKeptDepth = 32;
