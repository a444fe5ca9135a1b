#pragma once
// What the page says about its article besides the body: title, byline, date and lead image,
// from its structured data first, then from its markup and text.
#include "article_extraction/dom_tree.h"
#include "article_extraction/structured_data.h"

#include <QString>
#include <QUrl>
#include <vector>

QString findTitle(const DomTree &tree, const StructuredData &data);

// articleTop: the chosen article block, -1 when none; its neighbourhood is searched first. title:
// the article's title, under which a name may stand alone.
QString findByline(const DomTree &tree, const StructuredData &data, int articleTop, const QString &title);

// ISO 8601: "2024-05-01T08:30:00+08:00", "2024-05-01T08:30:00" (zone unknown) or "2024-05-01".
QString findPublished(const DomTree &tree, const StructuredData &data, int articleTop, const QUrl &pageUrl);

// A date as written ("2005-3-11 12:12", "2005年3月11日", "Tue, 10 Mar 2015 ...", ISO...) as ISO 8601,
// "" when it is none.
QString normalizedDate(const QString &written);
