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
    QDateTime published;      // invalid when the feed gave none
    QString feedAddress = {}; // the feed it came from, as the feeds file lists it
};

struct FeedItems {
    QString source; // the feed's name as the page shows it
    QList<FeedItem> items;
    QString address = {}; // the feed's address, as the feeds file lists it
};

inline constexpr int DefaultMaxHeadlines = 60;
// News stays on its page for two weeks; a feed whose newest item is older than one has stopped.
inline constexpr int FreshDays = 14;
inline constexpr int StoppedDays = 7;

// When an item came out: its date, or when this server first saw it when it has none or claims a
// time after that. Invalid when it has neither.
QDateTime itemTime(const FeedItem &item);

// feeds in the order the feeds file lists them, ordered by itemTime(); ties keep the feeds' own
// order. An item whose link or id an earlier one has is left out, and so is one that came out
// before notBefore (when it is valid).
QList<Headline> mergeHeadlines(const QList<FeedItems> &feeds, int maxHeadlines = DefaultMaxHeadlines,
                               const QDateTime &notBefore = {});
