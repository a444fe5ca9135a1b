#pragma once
// Reads an RSS 2.0, RSS 1.0 (RDF) or Atom 1.0 document with libxml2 in its recover mode, so that an
// ill-formed feed still gives what can be read of it. Titles and summaries come out as plain text,
// links as absolute http or https addresses (relative ones resolved against xml:base and the
// feed's own address). An item whose link is anything else (javascript:, data:, ...) is left out,
// and so is one with neither a title nor a link; one without a link goes to the feed's site (its
// channel link or alternate link), else to the feed itself, and has no link only when the feed has
// no web address (read from a file). One without a title is shown by its summary, else its address.
#include "feeds/feed_item.h"

#include <QByteArray>
#include <QUrl>

// At most this many items are read from one document.
inline constexpr int MaxItemsPerFeed = 200;

// address: where the document came from; httpCharset: the charset its Content-Type named, if any.
ParsedFeed parseFeed(const QByteArray &bytes, const QUrl &address, const QByteArray &httpCharset = {});
