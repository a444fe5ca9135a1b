#pragma once
// What the extractor found on a web page: the article and what is known about it.
#include <QString>
#include <QUrl>

struct ExtractedArticle {
    QString title;
    QString author;    // byline, "" when unknown
    QString published; // ISO 8601 ("2024-05-01T08:30:00+08:00" or a date "2024-05-01"), "" when unknown
    QUrl leadImage;    // absolute, empty when none
    QString text;      // the article's plain text, paragraphs separated by "\n\n"
    // The article body as simple HTML: p, h2-h4, ul/ol/li, blockquote, figure/img/figcaption, a href,
    // table/tr/td/th, em/strong/b/i, br, pre; absolute URLs. NOT sanitized: an allow-list sanitizer
    // runs on it before it is served.
    QString html;
    bool found() const; // an article was found (text not empty)
};
