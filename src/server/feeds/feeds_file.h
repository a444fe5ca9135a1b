#pragma once
// The feeds file: one feed a line, the category page's name, white space, the feed's address.
// "#" begins a comment line; blank lines are ignored. A line that cannot be used is reported with
// its number and skipped.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct FeedEntry {
    QString page;    // a category page, "news.htm" ... "lady.htm"
    QString address; // an absolute http or https address
    int line = 0;
};

struct FeedsList {
    QList<FeedEntry> feeds;
    QStringList problems; // "line 7: ..." for each line skipped
};

FeedsList parseFeedsFile(const QByteArray &content);

// The eleven category pages in the reader's order, with their captions (UTF-8).
QStringList categoryPages();
QString categoryCaption(const QString &page);
