#include "feeds/feed_parser.h"

#include "feeds/feed_dates.h"
#include "feeds/feed_decoding.h"
#include "feeds/html_text.h"
#include "feeds/web_address.h"
#include "feeds/xml_repair.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QStringDecoder>

#include <climits>
#include <memory>

namespace {

constexpr qsizetype MaxTitleCharacters = 200;
constexpr qsizetype MaxSummaryCharacters = 140;
// Only this much of a summary's markup is read: the page shows one short line of it.
constexpr qsizetype MaxSummarySource = 16 * 1024;

const char *const DublinCoreNamespace = "http://purl.org/dc/elements/1.1/";
const char *const MediaRssNamespace = "http://search.yahoo.com/mrss/";

struct DocumentDeleter {
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};

// The name without a prefix that an undeclared namespace left in it.
QByteArrayView localName(const xmlNode *node) {
    const QByteArrayView name(reinterpret_cast<const char *>(node->name));
    const qsizetype colon = name.lastIndexOf(':');
    return colon < 0 ? name : name.sliced(colon + 1);
}

QByteArrayView prefixOf(const xmlNode *node) {
    if (node->ns && node->ns->prefix)
        return QByteArrayView(reinterpret_cast<const char *>(node->ns->prefix));
    const QByteArrayView name(reinterpret_cast<const char *>(node->name));
    const qsizetype colon = name.indexOf(':');
    return colon < 0 ? QByteArrayView() : name.first(colon);
}

QByteArrayView namespaceOf(const xmlNode *node) {
    return node->ns && node->ns->href ? QByteArrayView(reinterpret_cast<const char *>(node->ns->href))
                                      : QByteArrayView();
}

bool isElement(const xmlNode *node, QByteArrayView name) {
    return node->type == XML_ELEMENT_NODE && localName(node) == name;
}

// An element of the owner's own vocabulary, not another's of the same name (dc:title, media:title):
// without a prefix, or in the owner's namespace (some feeds prefix every element of RSS's own).
bool isOwnElement(const xmlNode *node, const xmlNode *owner, QByteArrayView name) {
    if (!isElement(node, name))
        return false;
    const QByteArrayView prefix = prefixOf(node);
    if (prefix.isEmpty())
        return true;
    const QByteArrayView uri = namespaceOf(node);
    if (uri.isEmpty()) // an undeclared prefix: the owner's own when it is the owner's
        return prefix == prefixOf(owner) && namespaceOf(owner).isEmpty();
    return uri == namespaceOf(owner);
}

bool isInNamespace(const xmlNode *node, QByteArrayView name, QByteArrayView uri, QByteArrayView prefix) {
    return isElement(node, name) && (namespaceOf(node) == uri || prefixOf(node) == prefix);
}

bool isDublinCore(const xmlNode *node, QByteArrayView name) {
    return isInNamespace(node, name, DublinCoreNamespace, "dc");
}

bool isItemElement(const xmlNode *node) {
    return isElement(node, "item") || isElement(node, "entry");
}

// The first element below parent that matches, nearest first, looking past elements that an
// unclosed tag left around it but never into another item.
template <class Match> const xmlNode *child(const xmlNode *parent, Match match) {
    QList<const xmlNode *> level{parent};
    for (int depth = 0; depth < 4 && !level.isEmpty(); ++depth) {
        QList<const xmlNode *> next;
        for (const xmlNode *above : std::as_const(level)) {
            for (const xmlNode *node = above->children; node; node = node->next) {
                if (node->type != XML_ELEMENT_NODE || isItemElement(node))
                    continue;
                if (match(node))
                    return node;
                next << node;
            }
        }
        level = std::move(next);
    }
    return nullptr;
}

const xmlNode *ownChild(const xmlNode *parent, QByteArrayView name) {
    return child(parent, [&](const xmlNode *node) { return isOwnElement(node, parent, name); });
}

const xmlNode *anyChild(const xmlNode *parent, QByteArrayView name) {
    return child(parent, [&](const xmlNode *node) { return isElement(node, name); });
}

// Elements that are an item's fields: when an unclosed tag puts one inside another field, its
// text is not part of that field's text.
bool isField(const xmlNode *node) {
    static const char *const fields[] = {"item",    "entry",    "title",       "link",      "guid",
                                         "pubDate", "date",     "description", "encoded",   "summary",
                                         "content", "id",       "published",   "updated",   "author",
                                         "creator", "category", "comments",    "enclosure", "source"};
    const QByteArrayView name = localName(node);
    for (const char *field : fields)
        if (name == field)
            return true;
    return false;
}

void appendText(const xmlNode *node, QByteArray &out, qsizetype limit, int depth) {
    for (const xmlNode *part = node->children; part && out.size() < limit; part = part->next) {
        if (part->type == XML_TEXT_NODE || part->type == XML_CDATA_SECTION_NODE) {
            if (part->content)
                out += reinterpret_cast<const char *>(part->content);
        } else if (part->type == XML_ELEMENT_NODE && depth < 32 && !isField(part)) {
            appendText(part, out, limit, depth + 1);
        }
    }
}

QString textOf(const xmlNode *node, qsizetype limit = 64 * 1024) {
    if (!node)
        return {};
    QByteArray bytes;
    appendText(node, bytes, limit, 0);
    if (bytes.size() > limit) {
        bytes.truncate(limit);
        // Cut at a character boundary.
        while (!bytes.isEmpty() && (uchar(bytes.back()) & 0xC0) == 0x80)
            bytes.chop(1);
        if (!bytes.isEmpty() && uchar(bytes.back()) >= 0xC0)
            bytes.chop(1);
    }
    return QString::fromUtf8(bytes);
}

QString attribute(const xmlNode *node, const char *name) {
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    if (!value)
        return {};
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(value));
    xmlFree(value);
    return text;
}

// The base address of a node: its xml:base attributes and the document's own address.
QUrl baseOf(xmlDoc *doc, const xmlNode *node, const QUrl &fallback) {
    xmlChar *base = xmlNodeGetBase(doc, node);
    if (!base)
        return fallback;
    const QUrl url(QString::fromUtf8(reinterpret_cast<const char *>(base)));
    xmlFree(base);
    return url.isValid() ? fallback.resolved(url) : fallback;
}

// Text given in base64 (Atom 0.3's mode="base64", or a type that is neither text nor XML); the text
// as it stands when it is not base64 of UTF-8 text, since that is what a careless feed meant.
QString base64Text(const QString &encoded, bool *decodedOk) {
    QByteArray bytes = encoded.toLatin1();
    bytes.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
    *decodedOk = false;
    if (!decoded || decoded.decoded.isEmpty())
        return encoded;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(decoded.decoded);
    if (utf8.hasError())
        return encoded;
    *decodedOk = true;
    return text;
}

// Atom's text constructs: type="text" (the default), "html" or "xhtml"; older and looser feeds
// name a media type instead, and may give the text in base64.
QString atomText(const xmlNode *node, qsizetype limit = 64 * 1024) {
    if (!node)
        return {};
    const QString type = attribute(node, "type").trimmed().toLower();
    const QString mode = attribute(node, "mode").trimmed().toLower();
    const bool xml = type == u"xhtml" || type.endsWith(u"+xml") || type.endsWith(u"/xml");
    const bool html = !xml && type.contains(u"html");
    const bool binary = type.contains(u'/') && !type.startsWith(u"text/") && !xml;
    if (mode == u"base64" || binary) {
        bool decodedOk = false;
        const QString text = base64Text(textOf(node, limit), &decodedOk);
        // Only HTML or plain text can be shown; of anything else, its text is what is kept.
        return decodedOk && !(type.startsWith(u"text/") && !html) ? htmlToText(text) : plainLine(text);
    }
    if (html || mode == u"escaped")
        return htmlToText(textOf(node, limit));
    return plainLine(textOf(node, limit));
}

// A title where the item's own is missing: Dublin Core's, or Media RSS's.
QString otherTitle(const xmlNode *node) {
    if (const xmlNode *title = child(node, [](const xmlNode *n) { return isDublinCore(n, "title"); }))
        return htmlToText(textOf(title, 8 * 1024));
    if (const xmlNode *title = child(
            node, [](const xmlNode *n) { return isInNamespace(n, "title", MediaRssNamespace, "media"); })) {
        const QString text = textOf(title, 8 * 1024);
        return attribute(title, "type").trimmed().toLower() == u"html" ? htmlToText(text) : plainLine(text);
    }
    return {};
}

QDateTime firstDate(std::initializer_list<const xmlNode *> nodes) {
    for (const xmlNode *node : nodes) {
        if (!node)
            continue;
        QDateTime date = parseFeedDate(textOf(node, 256));
        if (date.isValid())
            return date;
    }
    return {};
}

// An item as read, before it is judged.
struct ReadItem {
    FeedItem item;
    bool linkRefused = false; // it names a link that is no web address (javascript:, data:, ...)
};

// What a link element points at: its href, else its text (RSS's way, and some Atom feeds').
QString linkReference(const xmlNode *link) {
    const QString href = attribute(link, "href").trimmed();
    return href.isEmpty() ? textOf(link, 4096).trimmed() : href;
}

// A link's address as a line of text, for an item that has nothing else to show.
QString addressAsTitle(const QString &link) {
    const QUrl url(link);
    QString shown = url.host() + url.path(QUrl::PrettyDecoded);
    if (shown.endsWith(u'/'))
        shown.chop(1);
    return plainLine(shown);
}

// siteLink: where an item without a link of its own leads (the feed's site, or the feed itself);
// empty when the feed has no web address.
void finishItem(ReadItem read, const QString &siteLink, QList<FeedItem> &items) {
    FeedItem &item = read.item;
    if (read.linkRefused)
        return;
    item.title = shortened(item.title, MaxTitleCharacters);
    item.summary = shortened(item.summary, MaxSummaryCharacters);
    if (item.title.isEmpty())
        item.title = shortened(item.summary, 40);
    if (item.title.isEmpty() && !item.link.isEmpty())
        item.title = shortened(addressAsTitle(item.link), MaxTitleCharacters);
    if (item.title.isEmpty())
        return;
    if (item.id.isEmpty())
        item.id = item.link;
    if (item.link.isEmpty())
        item.link = siteLink;
    items.append(item);
}

ReadItem rssItem(xmlDoc *doc, const xmlNode *node, const QUrl &address) {
    ReadItem read;
    FeedItem &item = read.item;
    item.title = htmlToText(textOf(ownChild(node, "title"), 8 * 1024));
    if (item.title.isEmpty())
        item.title = otherTitle(node);
    QString named;
    if (const xmlNode *link = ownChild(node, "link")) {
        named = linkReference(link);
        item.link = webAddress(named, baseOf(doc, link, address));
    }
    const xmlNode *guid = ownChild(node, "guid");
    item.id = textOf(guid, 4096).trimmed();
    if (item.link.isEmpty() && guid && attribute(guid, "isPermaLink").trimmed().toLower() != u"false")
        item.link = webAddress(item.id, baseOf(doc, guid, address));
    read.linkRefused = item.link.isEmpty() && !named.isEmpty();
    if (item.id.isEmpty())
        item.id = attribute(node, "about"); // RSS 1.0: rdf:about
    item.published = firstDate({ownChild(node, "pubDate"),
                                child(node, [](const xmlNode *n) { return isDublinCore(n, "date"); }),
                                anyChild(node, "published"), anyChild(node, "updated")});
    QString summary = htmlToText(textOf(ownChild(node, "description"), MaxSummarySource));
    if (summary.isEmpty())
        summary = htmlToText(textOf(anyChild(node, "encoded"), MaxSummarySource));
    item.summary = summary;
    return read;
}

// The address of an Atom element's alternate link, one for HTML first; named: whether it names one.
QString atomAlternate(xmlDoc *doc, const xmlNode *owner, const QUrl &address, bool *named = nullptr) {
    QString alternate;
    for (const xmlNode *link = owner->children; link; link = link->next) {
        if (!isOwnElement(link, owner, "link"))
            continue;
        const QString rel = attribute(link, "rel").trimmed().toLower();
        if (!rel.isEmpty() && rel != u"alternate" &&
            rel != u"http://www.iana.org/assignments/relation/alternate")
            continue;
        const QString reference = linkReference(link);
        if (reference.isEmpty())
            continue;
        if (named)
            *named = true;
        const QString href = webAddress(reference, baseOf(doc, link, address));
        if (href.isEmpty())
            continue;
        const bool isHtml = attribute(link, "type").toLower().contains(u"html");
        if (alternate.isEmpty() || isHtml) {
            alternate = href;
            if (isHtml)
                break;
        }
    }
    return alternate;
}

ReadItem atomEntry(xmlDoc *doc, const xmlNode *node, const QUrl &address) {
    ReadItem read;
    FeedItem &item = read.item;
    item.title = atomText(ownChild(node, "title"), 8 * 1024);
    if (item.title.isEmpty())
        item.title = otherTitle(node);
    item.id = textOf(ownChild(node, "id"), 4096).trimmed();
    bool named = false;
    item.link = atomAlternate(doc, node, address, &named);
    if (item.link.isEmpty())
        item.link = webAddress(item.id, baseOf(doc, node, address));
    read.linkRefused = item.link.isEmpty() && named;
    item.published = firstDate({anyChild(node, "published"), anyChild(node, "updated"),
                                anyChild(node, "issued"), anyChild(node, "modified")});
    QString summary = atomText(ownChild(node, "summary"), MaxSummarySource);
    if (summary.isEmpty())
        summary = atomText(ownChild(node, "content"), MaxSummarySource);
    item.summary = summary;
    return read;
}

struct Reading {
    xmlDoc *doc;
    QUrl address;
    QString siteLink;
    bool atom;
};

// Every item in document order, wherever an unclosed tag has put it.
void readItems(const Reading &reading, const xmlNode *parent, QByteArrayView name, ParsedFeed &feed,
               int depth = 0) {
    for (const xmlNode *node = parent->children; node && feed.items.size() < MaxItemsPerFeed;
         node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (isElement(node, name)) {
            finishItem(reading.atom ? atomEntry(reading.doc, node, reading.address)
                                    : rssItem(reading.doc, node, reading.address),
                       reading.siteLink, feed.items);
        }
        if (depth < 64)
            readItems(reading, node, name, feed, depth + 1);
    }
}

} // namespace

ParsedFeed parseFeed(const QByteArray &bytes, const QUrl &address, const QByteArray &httpCharset) {
    ParsedFeed feed;
    const DecodedText decoded = decodeFeedBytes(bytes, httpCharset);
    feed.encoding = decoded.encoding;
    const QByteArray text = repairXml(decoded.utf8);
    if (text.size() > INT_MAX / 2)
        return feed;

    static const bool initialised = [] {
        xmlInitParser();
        return true;
    }();
    Q_UNUSED(initialised);
    const QByteArray url = address.toEncoded();
    const int options = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                        XML_PARSE_NOCDATA | XML_PARSE_IGNORE_ENC | XML_PARSE_COMPACT;
    const std::unique_ptr<xmlDoc, DocumentDeleter> doc(xmlReadMemory(
        text.constData(), int(text.size()), url.isEmpty() ? nullptr : url.constData(), "UTF-8", options));
    const xmlNode *root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root)
        return feed;
    feed.rootElement = QString::fromUtf8(reinterpret_cast<const char *>(root->name));

    Reading reading{doc.get(), address, {}, false};
    const QString feedAddress = webAddress(address.toString(QUrl::FullyEncoded), {});
    if (isElement(root, "rss") || isElement(root, "RDF")) {
        feed.isFeed = true;
        if (const xmlNode *channel = anyChild(root, "channel")) {
            feed.title = htmlToText(textOf(ownChild(channel, "title"), 1024));
            if (feed.title.isEmpty())
                feed.title = otherTitle(channel);
            if (const xmlNode *link = ownChild(channel, "link"))
                reading.siteLink = webAddress(linkReference(link), baseOf(doc.get(), link, address));
        }
        reading.siteLink = reading.siteLink.isEmpty() ? feedAddress : reading.siteLink;
        // In the channel (RSS 2.0) or beside it (RSS 1.0, some RSS 0.9x documents).
        readItems(reading, root, "item", feed);
    } else if (isElement(root, "feed")) {
        feed.isFeed = true;
        feed.title = atomText(ownChild(root, "title"), 1024);
        reading.atom = true;
        reading.siteLink = atomAlternate(doc.get(), root, address);
        reading.siteLink = reading.siteLink.isEmpty() ? feedAddress : reading.siteLink;
        readItems(reading, root, "entry", feed);
    }
    feed.title = shortened(feed.title, 40);
    return feed;
}
