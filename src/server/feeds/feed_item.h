#pragma once
// One item of a feed as the pages show it, and what a feed document gave.
#include <QDateTime>
#include <QList>
#include <QString>

struct FeedItem {
    QString title;       // plain text
    QString link;        // an absolute http or https address
    QString id;          // the feed's own id for it (guid, atom:id, rdf:about); may be empty
    QDateTime published; // invalid when the feed gives no date that can be read
    QString summary;     // plain text, short; may be empty
    QDateTime seen;      // when this server first read it; set by whoever keeps the items
};

struct ParsedFeed {
    QString title;         // the feed's own name, plain text; may be empty
    QList<FeedItem> items; // in the feed's order
    QByteArray encoding;   // what the bytes were read as
    QString rootElement;   // the document's root element, empty when there was none
    bool isFeed = false;   // the root is rss, rdf:RDF or feed
};
