#pragma once
// The headlines of one category page out of the items of its feeds: newest first, each article
// once, at most a set number.
#include "feeds/feed_item.h"

#include <QList>
#include <QString>

struct Headline {
    QString title;
    QString link;
    QString source;
    QString summary;
    QDateTime published; // invalid when the feed gave none
};

struct FeedItems {
    QString source; // the feed's name as the page shows it
    QList<FeedItem> items;
};

inline constexpr int DefaultMaxHeadlines = 60;

// feeds in the order the feeds file lists them. An item is ordered by its date, or by when it was
// first seen when it has none or claims a time after that; ties keep the feeds' own order.
// An item whose link or id an earlier one has is left out.
QList<Headline> mergeHeadlines(const QList<FeedItems> &feeds, int maxHeadlines = DefaultMaxHeadlines);
