#pragma once
// Reads an RSS 2.0, RSS 1.0 (RDF) or Atom 1.0 document with libxml2 in its recover mode, so that an
// ill-formed feed still gives what can be read of it. Titles and summaries come out as plain text,
// links as absolute http or https addresses (relative ones resolved against xml:base and the
// feed's own address); items without such a link are left out.
#include "feeds/feed_item.h"

#include <QByteArray>
#include <QUrl>

// At most this many items are read from one document.
inline constexpr int MaxItemsPerFeed = 200;

// address: where the document came from; httpCharset: the charset its Content-Type named, if any.
ParsedFeed parseFeed(const QByteArray &bytes, const QUrl &address, const QByteArray &httpCharset = {});
