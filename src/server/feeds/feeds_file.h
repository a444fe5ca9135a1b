#pragma once
// The feeds file: one feed a line, the category page's name, white space, the feed's address, and
// optionally "keep:" with words, so that only the feed's items that name one of them go to the page.
// "#" begins a comment line; blank lines are ignored. A line that cannot be used is reported with
// its number and skipped.
#include "feeds/feed_item.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct FeedEntry {
    QString page;          // a category page, "news.htm" ... "lady.htm"
    QString address;       // an absolute http or https address
    QStringList keepWords; // empty: every item of the feed goes to the page
    int line = 0;
};

struct FeedsList {
    QList<FeedEntry> feeds;
    QStringList problems; // "line 7: ..." for each line skipped
};

FeedsList parseFeedsFile(const QByteArray &content);

// The keep words of the line that lists address for page; empty when there are none.
QStringList keepWordsFor(const QList<FeedEntry> &entries, const QString &page, const QString &address);

// The items whose title or summary holds one of words, letters compared regardless of case; all
// of them when words is empty.
bool keepsItem(const FeedItem &item, const QStringList &words);
QList<FeedItem> keptItems(const QList<FeedItem> &items, const QStringList &words);

// The eleven category pages in the reader's order, with their captions (UTF-8).
QStringList categoryPages();
QString categoryCaption(const QString &page);
