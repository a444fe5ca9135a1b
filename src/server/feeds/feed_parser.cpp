#include "feeds/feed_parser.h"

#include "feeds/feed_dates.h"
#include "feeds/feed_decoding.h"
#include "feeds/html_text.h"
#include "feeds/web_address.h"
#include "feeds/xml_repair.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

namespace {

constexpr qsizetype MaxTitleCharacters = 200;
constexpr qsizetype MaxSummaryCharacters = 140;
// Only this much of a summary's markup is read: the page shows one short line of it.
constexpr qsizetype MaxSummarySource = 16 * 1024;

const char *const DublinCoreNamespace = "http://purl.org/dc/elements/1.1/";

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

// An element without a namespace prefix: RSS's own, not another vocabulary's of the same name.
bool isPlainElement(const xmlNode *node, QByteArrayView name) {
    return isElement(node, name) && prefixOf(node).isEmpty();
}

bool isDublinCore(const xmlNode *node, QByteArrayView name) {
    return isElement(node, name) && (namespaceOf(node) == DublinCoreNamespace || prefixOf(node) == "dc");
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

const xmlNode *plainChild(const xmlNode *parent, QByteArrayView name) {
    return child(parent, [&](const xmlNode *node) { return isPlainElement(node, name); });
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
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(value));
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

// Atom's text constructs: type="text" (the default), "html" or "xhtml".
QString atomText(const xmlNode *node, qsizetype limit = 64 * 1024) {
    if (!node)
        return {};
    const QString type = attribute(node, "type").toLower();
    if (type == u"xhtml" || type.endsWith(u"xhtml+xml"))
        return plainLine(textOf(node, limit));
    if (type.contains(u"html") || attribute(node, "mode") == u"escaped")
        return htmlToText(textOf(node, limit));
    return plainLine(textOf(node, limit));
}

QDateTime firstDate(std::initializer_list<const xmlNode *> nodes) {
    for (const xmlNode *node : nodes) {
        if (!node)
            continue;
        const QDateTime date = parseFeedDate(textOf(node, 256));
        if (date.isValid())
            return date;
    }
    return {};
}

void finishItem(FeedItem &item, QList<FeedItem> &items) {
    item.title = shortened(item.title, MaxTitleCharacters);
    item.summary = shortened(item.summary, MaxSummaryCharacters);
    if (item.title.isEmpty())
        item.title = shortened(item.summary, 40);
    if (item.link.isEmpty() || item.title.isEmpty())
        return;
    if (item.id.isEmpty())
        item.id = item.link;
    items.append(item);
}

FeedItem rssItem(xmlDoc *doc, const xmlNode *node, const QUrl &address) {
    FeedItem item;
    item.title = htmlToText(textOf(plainChild(node, "title"), 8 * 1024));
    const QUrl base = baseOf(doc, node, address);
    if (const xmlNode *link = plainChild(node, "link")) {
        const QString text = textOf(link, 4096).trimmed();
        item.link = webAddress(text.isEmpty() ? attribute(link, "href") : text, base);
    }
    const xmlNode *guid = plainChild(node, "guid");
    item.id = textOf(guid, 4096).trimmed();
    if (item.link.isEmpty() && guid && attribute(guid, "isPermaLink").toLower() != u"false")
        item.link = webAddress(item.id, base);
    if (item.id.isEmpty())
        item.id = attribute(node, "about"); // RSS 1.0: rdf:about
    item.published = firstDate({plainChild(node, "pubDate"),
                                child(node, [](const xmlNode *n) { return isDublinCore(n, "date"); }),
                                anyChild(node, "published"), anyChild(node, "updated")});
    QString summary = htmlToText(textOf(plainChild(node, "description"), MaxSummarySource));
    if (summary.isEmpty())
        summary = htmlToText(textOf(anyChild(node, "encoded"), MaxSummarySource));
    item.summary = summary;
    return item;
}

FeedItem atomEntry(xmlDoc *doc, const xmlNode *node, const QUrl &address) {
    FeedItem item;
    item.title = atomText(anyChild(node, "title"), 8 * 1024);
    item.id = textOf(anyChild(node, "id"), 4096).trimmed();
    QString alternate;
    for (const xmlNode *link = node->children; link; link = link->next) {
        if (!isElement(link, "link"))
            continue;
        const QString rel = attribute(link, "rel").trimmed().toLower();
        if (!rel.isEmpty() && rel != u"alternate")
            continue;
        const QString href = webAddress(attribute(link, "href"), baseOf(doc, link, address));
        if (href.isEmpty())
            continue;
        const QString type = attribute(link, "type").toLower();
        if (alternate.isEmpty() || type.contains(u"html")) {
            alternate = href;
            if (type.contains(u"html"))
                break;
        }
    }
    item.link = alternate.isEmpty() ? webAddress(item.id, baseOf(doc, node, address)) : alternate;
    item.published = firstDate({anyChild(node, "published"), anyChild(node, "updated"),
                                anyChild(node, "issued"), anyChild(node, "modified")});
    QString summary = atomText(anyChild(node, "summary"), MaxSummarySource);
    if (summary.isEmpty())
        summary = atomText(anyChild(node, "content"), MaxSummarySource);
    item.summary = summary;
    return item;
}

// Every item in document order, wherever an unclosed tag has put it.
void readItems(xmlDoc *doc, const xmlNode *parent, QByteArrayView name, const QUrl &address, bool atom,
               ParsedFeed &feed, int depth = 0) {
    for (const xmlNode *node = parent->children; node && feed.items.size() < MaxItemsPerFeed;
         node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (isElement(node, name)) {
            FeedItem item = atom ? atomEntry(doc, node, address) : rssItem(doc, node, address);
            finishItem(item, feed.items);
        }
        if (depth < 64)
            readItems(doc, node, name, address, atom, feed, depth + 1);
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

    if (isElement(root, "rss") || isElement(root, "RDF")) {
        feed.isFeed = true;
        if (const xmlNode *channel = anyChild(root, "channel"))
            feed.title = htmlToText(textOf(plainChild(channel, "title"), 1024));
        // In the channel (RSS 2.0) or beside it (RSS 1.0, some RSS 0.9x documents).
        readItems(doc.get(), root, "item", address, false, feed);
    } else if (isElement(root, "feed")) {
        feed.isFeed = true;
        feed.title = atomText(anyChild(root, "title"), 1024);
        readItems(doc.get(), root, "entry", address, true, feed);
    }
    feed.title = shortened(feed.title, 40);
    return feed;
}
