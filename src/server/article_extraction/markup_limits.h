#pragma once
// Keeps hostile markup away from the HTML parser: a cheap linear scan that cuts the markup where
// the elements would grow too many or nest too deep.
#include <QByteArray>
#include <QByteArrayView>

// Cuts utf8 (HTML) before the start tag that would make more than maxElements elements, or an open
// element nested deeper than maxDepth. Nesting is counted as a browser would, roughly: void
// elements never open, a close tag closes what it matches, and elements whose end tag may be left
// out (p, li, td, option...) close their like. Returns whether the markup was cut.
// On the way it leaves out what the extractor never reads, to spare the parser: comments, scripts
// other than JSON-LD and links whole, the content of <style> and of <svg>, the attributes it does
// not read (and style attributes that cannot hide), and, outside preformatted text, all but one
// character of each run of whitespace between tags (a line break when the run holds one).
bool cutMarkupToLimits(QByteArray &utf8, int maxElements, int maxDepth);

// The attributes the extractor reads (class, id, href, src, content...); the others are left out
// before parsing and never copied. Any case.
bool isReadAttribute(QByteArrayView name);
