#pragma once
// What --dump-feed prints: a feed's items as the pages would show them, one JSON object a line
// (title, link, published in ISO 8601 in this server's time zone or null, summary).
#include "feeds/feed_item.h"

#include <QByteArray>

QByteArray itemJsonLine(const FeedItem &item);
