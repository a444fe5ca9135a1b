#include "article_extraction/hard_wraps.h"

#include "article_extraction/text_measure.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

namespace {

// Columns of a fixed-width line: a wide character takes two.
int columnsOf(QStringView line) {
    int columns = 0;
    for (const QChar c : line)
        if (!c.isLowSurrogate())
            columns += isWide(c) ? 2 : 1;
    return columns;
}

// What the next line's first word would have added to a line: a wide character, or a word of
// other scripts with the space before it.
int firstWordColumns(QStringView line) {
    if (line.isEmpty())
        return 0;
    if (isWide(line.front()))
        return 2;
    qsizetype n = 0;
    while (n < line.size() && line[n] != u' ' && !isWide(line[n]))
        ++n;
    return int(n) + 1;
}

bool endsSentence(QStringView line) {
    if (line.isEmpty())
        return false;
    static constexpr std::u16string_view ends = u"。！？.!?”\"」』）)";
    return ends.find(line.back().unicode()) != std::u16string_view::npos;
}

struct Line {
    int width = 0;
    int nextWord = 0; // firstWordColumns of the line after it; 0 for none
    bool sentenceEnd = false;
};

// Shorter lines count as full this close under the width: a wrapper that keeps punctuation off
// a line's start moves a character or two down with it.
constexpr int kSlack = 3;
constexpr int kMinWidth = 30;
// A width is the page's wrapping width only when at least this many lines, and this share of
// all the paragraphs, are full lines of it.
constexpr int kMinFullLines = 5;
constexpr int kMinFullPercent = 30;
constexpr size_t kWidthsTried = 8;

// A line is full at a width when the next line's first word would not have fitted on it.
bool isFull(const Line &line, int width) {
    return line.width >= kMinWidth && line.width <= width &&
           (line.width >= width - kSlack || (line.nextWord > 0 && line.width + line.nextWord > width));
}

int wrappingWidth(const std::vector<Line> &lines) {
    // The width is among the commonest widths of the lines: only those few are tried, so that
    // a page of many lines of many widths costs no more than a few walks over them.
    QHash<int, int> atWidth;
    for (const Line &line : lines)
        if (line.width >= kMinWidth)
            ++atWidth[line.width];
    std::vector<std::pair<int, int>> common; // (lines, width)
    for (auto it = atWidth.cbegin(); it != atWidth.cend(); ++it)
        common.emplace_back(it.value(), it.key());
    const size_t tried = std::min<size_t>(common.size(), kWidthsTried);
    std::partial_sort(common.begin(), common.begin() + qsizetype(tried), common.end(), std::greater<>());
    int best = 0, bestCount = 0, bestCut = 0;
    for (size_t k = 0; k < tried; ++k) {
        const int width = common[k].second;
        int count = 0, cut = 0;
        for (const Line &line : lines)
            if (isFull(line, width)) {
                ++count;
                cut += line.sentenceEnd ? 0 : 1;
            }
        if (count > bestCount || (count == bestCount && width < best)) {
            best = width;
            bestCount = count;
            bestCut = cut;
        }
    }
    if (bestCount < kMinFullLines || bestCount * 100 < int(lines.size()) * kMinFullPercent)
        return 0;
    // Lines cut at a width end mostly in the middle of a sentence; paragraphs of one length
    // (a row of like items) end theirs.
    return bestCut * 2 > bestCount ? best : 0;
}

bool onlySpace(QStringView text) {
    for (const QChar c : text)
        if (c != u' ' && c != u'\n')
            return false;
    return true;
}

} // namespace

void joinHardWrappedLines(QString &html, QString &text, const std::vector<WrittenParagraph> &paragraphs) {
    if (paragraphs.size() < size_t(kMinFullLines))
        return;
    std::vector<Line> lines(paragraphs.size());
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const WrittenParagraph &p = paragraphs[i];
        const QStringView line = QStringView(text).sliced(p.textStart, p.textEnd - p.textStart).trimmed();
        lines[i].width = columnsOf(line);
        lines[i].sentenceEnd = endsSentence(line);
        if (i > 0)
            lines[i - 1].nextWord = firstWordColumns(line);
    }
    const int width = wrappingWidth(lines);
    if (width == 0)
        return;
    // Last join first, so that the places of those before it stay where they were.
    for (size_t i = paragraphs.size() - 1; i-- > 0;) {
        const WrittenParagraph &line = paragraphs[i], &next = paragraphs[i + 1];
        // An empty paragraph between two lines is the break between two paragraphs.
        if (!isFull(lines[i], width) || lines[i + 1].width == 0 || next.htmlOpen != line.htmlClose)
            continue;
        qsizetype contentEnd = line.textEnd;
        while (contentEnd > line.textStart && (text[contentEnd - 1] == u' ' || text[contentEnd - 1] == u'\n'))
            --contentEnd;
        if (contentEnd == line.textStart || next.textStart >= text.size() ||
            QStringView(html).sliced(line.htmlClose - 4, 7) != u"</p><p>" ||
            !onlySpace(QStringView(text).sliced(contentEnd, next.textStart - contentEnd)))
            continue;
        // Chinese runs on; words of other scripts keep a space between them.
        const QString joint =
            isWide(text[contentEnd - 1]) && isWide(text[next.textStart]) ? QString() : QStringLiteral(" ");
        text.replace(contentEnd, next.textStart - contentEnd, joint);
        html.replace(line.htmlClose - 4, 4 + 3, joint); // "</p>" and the next "<p>"
    }
}
