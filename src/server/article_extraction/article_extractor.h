#pragma once
// The article of a web page: the page's bytes in, its title, byline, date, lead image and body out.
// Pure and re-entrant: no network, no shared state, safe to call from any thread at once.
#include "article_extraction/extracted_article.h"

#include <QByteArray>
#include <QUrl>

struct ExtractionLimits {
    qsizetype maxBytes = 5 * 1024 * 1024; // bytes read of the page; the rest is ignored
    int maxElements = 100000;             // the markup is cut before the element past this count
    int maxDepth = 512;                   // ... and before an element nested deeper than this
};

// pageUrl resolves relative links and images (a <base href> with http or https wins); headerCharset
// is the charset of the HTTP Content-Type header, when there was one.
ExtractedArticle extractArticle(const QByteArray &bytes, const QUrl &pageUrl,
                                const QByteArray &headerCharset = {}, const ExtractionLimits &limits = {});
