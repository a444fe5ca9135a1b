#pragma once
// Text wrapped by hand at a fixed width, one paragraph element a line (as pages made from plain
// text were), joined back into its paragraphs.
#include <QString>
#include <vector>

// Where one <p> of the article's top level stands in the written HTML and text.
struct WrittenParagraph {
    qsizetype htmlOpen = 0;  // at its "<p>"
    qsizetype htmlClose = 0; // just after its "</p>"
    qsizetype textStart = 0; // its first character in the text
    qsizetype textEnd = 0;   // just after its last character in the text
};

// Finds the width the page wrapped its lines at, when many of its paragraphs are lines of that
// width, and joins each such full line with the paragraph right after it. Leaves pages of
// ordinary paragraphs as they are.
void joinHardWrappedLines(QString &html, QString &text, const std::vector<WrittenParagraph> &paragraphs);
