// A feed, as any server may send it, read and built into a category page. Whatever the input, the
// page's markup is the builder's own: every tag is one the builder writes, every link is an http or
// https address with nothing that could end its attribute, and the page carries the agreed title
// and a policy that allows no script.
// Input: an optional first line "charset=NAME" (the HTTP header's), then the feed's bytes.
#include "feeds/feed_parser.h"
#include "fuzz_check.h"
#include "headline_pages/headline_merge.h"
#include "headline_pages/headline_page.h"

#include <QSet>
#include <QUrl>

#include <cstdint>

namespace {

const QSet<QByteArray> OwnTags{"!DOCTYPE", "html",   "/html", "head",  "/head",  "meta",    "title", "/title",
                               "style",    "/style", "body",  "/body", "header", "/header", "h1",    "/h1",
                               "p",        "/p",     "ol",    "/ol",   "li",     "/li",     "a",     "/a",
                               "span",     "/span",  "div",   "/div",  "ul",     "/ul"};

bool isPageAddress(const QByteArray &href) {
    if (!href.startsWith("http://") && !href.startsWith("https://"))
        return false;
    for (const char c : href) {
        const auto u = uchar(c);
        if (u <= 0x20 || u >= 0x7f || c == '"' || c == '\'' || c == '<' || c == '>')
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray charset;
    if (input.startsWith("charset=")) {
        const qsizetype end = input.indexOf('\n');
        charset = input.mid(8, end < 0 ? -1 : end - 8);
        input = end < 0 ? QByteArray() : input.mid(end + 1);
    }
    const ParsedFeed feed =
        parseFeed(input, QUrl(QStringLiteral("https://feeds.example.org/a/feed.xml")), charset);
    for (const FeedItem &item : feed.items)
        FUZZ_CHECK(!item.title.isEmpty() && isPageAddress(item.link.toUtf8()),
                   "link: " + escaped(item.link.toUtf8()));

    const QList<Headline> headlines = mergeHeadlines({{feed.title, feed.items}});
    const ServedPage served = headlinePage(feed.title, headlines, QDateTime::currentDateTimeUtc());
    const QByteArray &page = served.body;
    const QByteArray shown = "input: " + escaped(input.left(400));

    int links = 0;
    for (qsizetype at = page.indexOf('<'); at >= 0; at = page.indexOf('<', at + 1)) {
        qsizetype end = at + 1;
        while (end < page.size() && page[end] != ' ' && page[end] != '>')
            ++end;
        const QByteArray tag = page.mid(at + 1, end - at - 1);
        FUZZ_CHECK(OwnTags.contains(tag), shown + "\ntag: " + escaped(tag));
        if (tag == "a") {
            ++links;
            static const QByteArray open = "<a href=\"";
            FUZZ_CHECK(page.mid(at, open.size()) == open, shown);
            const qsizetype hrefEnd = page.indexOf('"', at + open.size());
            const QByteArray href = page.mid(at + open.size(), hrefEnd - at - open.size());
            FUZZ_CHECK(isPageAddress(href), shown + "\nhref: " + escaped(href));
            static const QByteArray close = "\" target=\"_blank\">";
            FUZZ_CHECK(page.mid(hrefEnd, close.size()) == close, shown);
        }
    }
    FUZZ_CHECK(links == headlines.size(), shown);
    FUZZ_CHECK(page.count("<title>vorn</title>") == 1, shown);
    FUZZ_CHECK(page.contains("content=\"default-src 'none'; style-src 'sha256-"), shown);
    FUZZ_CHECK(!page.contains("script-src"), shown);
    FUZZ_CHECK(served.contentSecurityPolicy.startsWith("default-src 'none'; style-src 'sha256-") &&
                   page.contains("content=\"" + served.contentSecurityPolicy + "\""),
               shown);
    return 0;
}
