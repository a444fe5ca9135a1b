// The article extractor: what it finds on small pages of our own, in English and Chinese, in GBK,
// Big5 and UTF-8, with and without structured data; what it does with hostile markup; its JSON;
// and newsd --dump-article's output and exit codes.
#include "article_extraction/article_extractor.h"
#include "article_extraction/article_json.h"
#include "article_extraction/dom_tree.h"
#include "article_extraction/markup_limits.h"
#include "article_extraction/page_decoding.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QByteArray fixture(const QString &name) {
    QFile file(QStringLiteral(FIXTURES_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// A page of our own in UTF-8: its title, its body, and what else its head holds.
QByteArray ownPage(const QString &title, const QString &body, const QString &head = {}) {
    return (u"<html><head><meta charset=utf-8><title>"_s + title + u"</title>"_s + head + u"</head><body>"_s +
            body + u"</body></html>"_s)
        .toUtf8();
}

// What the parser makes of a page, as a reader would see it: its elements in order and their text,
// each run of whitespace one space (a line break when the run held one) outside preformatted
// text; scripts other than JSON-LD, styles, drawings and links left out.
QString parsedOutline(const QByteArray &utf8) {
    const DomTree tree = parseDom(utf8, QUrl(u"https://example.org/"_s));
    QString outline;
    std::vector<int> preEnds;
    bool space = false, lineBreak = false;
    const auto flushSpace = [&] {
        if (space)
            outline += lineBreak ? u'\n' : u' ';
        space = lineBreak = false;
    };
    for (int i = 1; i < int(tree.nodes.size()); ++i) {
        const DomNode &node = tree.nodes[size_t(i)];
        while (!preEnds.empty() && i >= preEnds.back())
            preEnds.pop_back();
        if (node.kind == DomNode::Element) {
            if (node.tag == GUMBO_TAG_STYLE || node.tag == GUMBO_TAG_SVG || node.tag == GUMBO_TAG_LINK ||
                (node.tag == GUMBO_TAG_SCRIPT && !node.attribute(u"type").contains(u"ld+json"_s))) {
                i = node.end - 1;
                continue;
            }
            flushSpace();
            outline += u'<' + QString::fromLatin1(gumbo_normalized_tagname(node.tag)) + u'>';
            if (node.tag == GUMBO_TAG_PRE || node.tag == GUMBO_TAG_LISTING)
                preEnds.push_back(node.end);
            continue;
        }
        for (const QChar c : node.text) {
            const bool isSpace = c == u' ' || c == u'\n' || c == u'\t' || c == u'\r' || c == u'\f';
            if (isSpace && preEnds.empty()) {
                space = true;
                lineBreak = lineBreak || c == u'\n' || c == u'\r';
                continue;
            }
            flushSpace();
            outline += c;
        }
    }
    flushSpace();
    return outline;
}

} // namespace

class TestArticleExtraction : public QObject {
    Q_OBJECT

private slots:
    void extraction_data();
    void extraction();
    void chineseCharsets_data();
    void chineseCharsets();
    void hardWrappedLines_data();
    void hardWrappedLines();
    void headerCharsetWins();
    void relativeAddressesAndBase();
    void hostileMarkup_data();
    void hostileMarkup();
    void pageWithoutArticle();
    void htmlShape();
    void limitsAreKept();
    void trimmingKeepsWhatIsParsed_data();
    void trimmingKeepsWhatIsParsed();
    void concurrentExtraction();
    void jsonRoundTrip();
    void dumpArticleCommand();
};

void TestArticleExtraction::extraction_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("published");
    QTest::addColumn<QString>("mustHave");
    QTest::addColumn<QStringList>("mustNotHave");
    QTest::addColumn<QString>("leadImage");

    QTest::newRow("english news") << fixture(u"english_news.html"_s)
                                  << u"Council approves the river footbridge"_s << u"Jane Smith"_s
                                  << u"2024-05-01T08:30:00+08:00"_s << u"should open in the spring of 2026"_s
                                  << QStringList{u"Subscribe to our newsletter"_s,
                                                 u"Share on Twitter"_s,
                                                 u"Storm closes the coast road"_s,
                                                 u"Copyright 2024"_s,
                                                 u"do not show"_s,
                                                 u"By Jane"_s}
                                  << u"https://news.example.org/images/bridge.jpg"_s;
    QTest::newRow("json-ld") << fixture(u"jsonld_news.html"_s) << u"Harbour reopens after the storm"_s
                             << u"Ana Lima, Bo Chen"_s << u"2023-09-14T17:05:00+00:00"_s
                             << u"divers had cleared the channel overnight"_s
                             << QStringList{u"Great news for the town"_s}
                             << u"https://cdn.example.org/harbour.jpg"_s;
    QTest::newRow("chinese utf-8") << fixture(u"utf8_zh.html"_s) << u"江南小城油菜花开迎来赏花客"_s
                                   << u"李明"_s << u"2024-05-01T08:30:00"_s
                                   << u"镇里专门招募了二十多名志愿者"_s
                                   << QStringList{u"热门排行"_s, u"版权所有"_s, u"体育"_s,
                                                  u"春季旅游市场全面回暖"_s}
                                   << QString();
    // A site name after two bare hyphens leaves the title; the page has no heading to go by.
    const QString paragraph =
        u"<p>城东湿地公园的春季植树活动今天上午举行，三千多名志愿者参加，共种下树苗一万两千余株。</p>"_s;
    QTest::newRow("site name after --")
        << ownPage(u"城东湿地公园春季植树活动举行--澄川网"_s,
                   u"<div class=nav><a href=/>首页</a></div><div>"_s + paragraph.repeated(4) + u"</div>"_s)
        << u"城东湿地公园春季植树活动举行"_s << QString() << QString() << u"三千多名志愿者参加"_s
        << QStringList{u"首页"_s} << QString();
    // A bare hyphen between Chinese words parts the headline from the site's name.
    QTest::newRow("site name after a bare hyphen")
        << ownPage(u"城东湿地公园春季植树活动举行-澄川网"_s,
                   u"<h1>城东湿地公园春季植树活动举行</h1><div>"_s + paragraph.repeated(4) + u"</div>"_s)
        << u"城东湿地公园春季植树活动举行"_s << QString() << QString() << u"三千多名志愿者参加"_s
        << QStringList{u"澄川网"_s} << QString();
    // The site's name in the logo's heading is in the title too: the article's heading, the
    // longer, is the title.
    QTest::newRow("site name in a heading")
        << ownPage(u"城东湿地公园春季植树活动举行 | 澄川新闻网"_s,
                   u"<h1>澄川新闻网</h1><div><h2>城东湿地公园春季植树活动举行</h2>"_s +
                       paragraph.repeated(4) + u"</div>"_s)
        << u"城东湿地公园春季植树活动举行"_s << QString() << QString() << u"三千多名志愿者参加"_s
        << QStringList{u"澄川新闻网"_s} << QString();
    // An old page without headings: a title that says nothing, or nothing of the article (the
    // site's greeting on every page), gives way to the article's first line, a headline in bold,
    // which then leaves the text.
    for (const QString &siteTitle : {u"显示"_s, u"欢迎访问澄川在线"_s})
        QTest::newRow(qPrintable(u"title "_s + siteTitle))
            << ownPage(siteTitle, u"<table><tr><td><b><font size=3>春天的植树节</font></b><br>"_s +
                                      paragraph.repeated(4) + u"</td></tr></table>"_s)
            << u"春天的植树节"_s << QString() << QString() << u"三千多名志愿者参加"_s
            << QStringList{u"春天的植树节"_s} << QString();
    // Structured data whose "headline" is a description the page shows nowhere: the page's
    // heading, which its title names, is the title.
    QTest::newRow("heading over a structured description")
        << ownPage(u"城东湿地公园 - 澄川百科"_s,
                   u"<h1>城东湿地公园</h1><div>"_s + paragraph.repeated(4) + u"</div>"_s,
                   u"<script "
                   u"type=application/ld+json>{\"@type\":\"Article\",\"headline\":\"澄川市东部的一座公园\"}"
                   u"</script>"_s)
        << u"城东湿地公园"_s << QString() << QString() << u"三千多名志愿者参加"_s << QStringList{}
        << QString();
    // Chinese text wrapped by hand in the source runs on; a site's private character is left out
    // of the text and the title.
    QTest::newRow("chinese wrapped by hand")
        << ownPage(u"湿地公园植树\uE004"_s,
                   u"<div>"_s + paragraph.repeated(3) +
                       u"<p>湿地里的白鹭\n今年比去年多了一倍，观鸟的\r\n市民也多了起来，本报记者\n"
                       u"<a href=/w/li>李青山</a>报道。\uE004</p></div>"_s)
        << u"湿地公园植树"_s << u"李青山"_s << QString() << u"湿地里的白鹭今年比去年多了一倍，观鸟的市民"_s
        << QStringList{u"记者 李青山"_s, u"\uE004"_s} << QString();
    // The page's structured article body, when its markup holds little: a paragraph a line, trimmed,
    // blank lines and private characters left out.
    QTest::newRow("article body from structured data")
        << ownPage(u"湿地公园植树"_s, u"<div><p>湿地公园植树。</p></div>"_s,
                   u"<script type=application/ld+json>{\"@type\":\"NewsArticle\",\"articleBody\":\""_s +
                       paragraph.mid(3, 43).repeated(2) +
                       u"\\r\\n   \\r\\n  湿地里的白鹭今年比去年多了一倍，\uE004"_s +
                       paragraph.mid(3, 43).repeated(2) + u"\"}</script>"_s)
        << u"湿地公园植树"_s << QString() << QString() << u"湿地里的白鹭今年比去年多了一倍，"_s
        << QStringList{u"\uE004"_s, u"\n\n "_s, u" \n"_s} << QString();
    // A time out of range leaves the date, without the zone that only a time can carry.
    QTest::newRow("time out of range")
        << ownPage(u"湿地公园植树"_s, u"<div>"_s + paragraph.repeated(4) + u"</div>"_s,
                   u"<meta property=article:published_time content=2024-05-01T88:30:00+08:00>"_s)
        << u"湿地公园植树"_s << QString() << u"2024-05-01"_s << u"三千多名志愿者参加"_s << QStringList{}
        << QString();
    // A date as some servers print it: month first, a twelve-hour clock.
    QTest::newRow("date with a twelve-hour clock")
        << ownPage(u"湿地公园植树"_s,
                   u"<div>"_s + paragraph.repeated(4) + u"</div><p>9/17/2004 5:54:13 PM</p>"_s)
        << u"湿地公园植树"_s << QString() << u"2004-09-17T17:54:13"_s << u"三千多名志愿者参加"_s
        << QStringList{} << QString();
    // A name linked in a sentence, inside a span of its own, is the sentence's, not a row of links.
    QTest::newRow("linked name in a sentence")
        << ownPage(u"湿地公园植树"_s, u"<div>"_s + paragraph.repeated(3) +
                                          u"<p>活动由园艺师<span class=person><a href=/w/li>李青山</a></span>"
                                          u"指导，他向志愿者讲解了树苗的栽种方法和浇水的时间。</p></div>"_s)
        << u"湿地公园植树"_s << QString() << QString() << u"李青山"_s << QStringList{} << QString();
    // The article's opening, then the rest behind a "read more" wrapper that holds little else.
    const QString opening =
        u"<p>开场的一段：湿地公园管理处说，今年的植树活动比往年提前了一周，是为了赶在雨季之前让树苗扎根。</p>"_s;
    QTest::newRow("rest behind read more")
        << ownPage(u"湿地公园植树"_s,
                   u"<div class=story>"_s + opening.repeated(3) +
                       u"<div class=more><div><a href=#>Read more</a></div><div class=ad></div><div>"_s +
                       paragraph.repeated(10) + u"</div></div></div>"_s)
        << u"湿地公园植树"_s << QString() << QString() << u"是为了赶在雨季之前"_s
        << QStringList{u"Read more"_s} << QString();
    // A block named for related posts is not the article, though "post" is in its name.
    QString related = u"<div class=relatedposts><h3>Related</h3>"_s;
    for (int i = 1; i <= 3; ++i)
        related +=
            u"<div><a href=/r%1>旧闻%1</a><p>去年的植树活动中，志愿者们在河边种下了柳树，今年，这些柳树"
            u"已经长到两米多高，公园打算在树下修一条步道。</p></div>"_s.arg(i);
    QTest::newRow("related posts") << ownPage(u"湿地公园植树"_s, u"<div>"_s + paragraph.repeated(6) +
                                                                     related + u"</div></div>"_s)
                                   << u"湿地公园植树"_s << QString() << QString() << u"三千多名志愿者参加"_s
                                   << QStringList{u"修一条步道"_s} << QString();
    // A table of data keeps its linked cells; a table of headlines beside the article is cut.
    QString data = u"<table><tr><th>城市</th><th>树苗（株）</th></tr>"_s;
    QString headlines = u"<table>"_s;
    for (int i = 1; i <= 6; ++i) {
        data += u"<tr><td><a href=/c%1>第%1区</a></td><td>%2</td></tr>"_s.arg(i).arg(i * 1000);
        headlines +=
            u"<tr><td><a href=/n%1>城东新闻第%1条标题</a></td><td><a href=/m%1>更多</a></td></tr>"_s.arg(i);
    }
    QTest::newRow("table of data") << ownPage(u"湿地公园植树"_s, u"<div>"_s + paragraph.repeated(4) + data +
                                                                     u"</table>"_s + headlines +
                                                                     u"</table></div>"_s)
                                   << u"湿地公园植树"_s << QString() << QString() << u"第3区"_s
                                   << QStringList{u"城东新闻第3条标题"_s} << QString();
    // A byline with its date beside it: the name, set apart in an element of its own.
    const QString englishParagraph =
        u"<p>The river path reopens this week after repairs to its old stone walls, the council "
        u"said on Monday, and the ferry will run again from the spring.</p>"_s;
    QTest::newRow("byline beside its date")
        << ownPage(u"River path reopens"_s,
                   u"<div class=FeatureByline>By <b>Nathan Hale</b><br>March 25, 2015</div><div>"_s +
                       englishParagraph.repeated(4) + u"</div>"_s)
        << u"River path reopens"_s << u"Nathan Hale"_s << u"2015-03-25"_s << u"the ferry will run again"_s
        << QStringList{u"By Nathan"_s} << QString();
    // Markup the parser is spared: indentation between words, a script that closes its own start
    // tag (its content still runs to "</script>"), one that writes a script (an end tag in a
    // comment, after a start tag, does not end it), style that cannot hide. A style that hides, in
    // any case, still hides; JSON-LD is still read.
    const QString sentence = u"The river path reopens this week after the repairs to its\n"
                             u"        old stone walls, the council said on Monday.\n"_s;
    QTest::newRow("markup the parser is spared")
        << ownPage(u"River path reopens"_s,
                   u"<div>\n    <p>\n        "_s + sentence.repeated(3) +
                       u"    </p>\n    <script src=/a.js />var note = 'Subscribe now';</script>"
                       u"<script><!--\ndocument.write('<script src=/b.js></script>');\n--></script>"
                       u"<p style=\"color: #333\">"_s +
                       sentence.repeated(2) +
                       u"</p><p style=\"DISPLAY: None\">Do not show this line.</p>\n</div>"_s,
                   u"<script type=application/ld+json>{\"@type\":\"NewsArticle\","
                   u"\"author\":{\"name\":\"Ana Lima\"}}</script>"_s)
        << u"River path reopens"_s << u"Ana Lima"_s << QString()
        << u"repairs to its old stone walls, the council said on Monday. The river"_s
        << QStringList{u"Subscribe now"_s, u"Do not show"_s, u"  old stone"_s, u"-->"_s} << QString();
}

void TestArticleExtraction::extraction() {
    QFETCH(QByteArray, page);
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(QString, published);
    QFETCH(QString, mustHave);
    QFETCH(QStringList, mustNotHave);
    QFETCH(QString, leadImage);
    const ExtractedArticle article =
        extractArticle(page, QUrl(u"https://news.example.org/2024/story/index.html"_s));
    QVERIFY(article.found());
    QCOMPARE(article.title, title);
    QCOMPARE(article.author, author);
    QCOMPARE(article.published, published);
    QVERIFY2(article.text.contains(mustHave), qPrintable(article.text));
    QVERIFY2(article.html.contains(mustHave), qPrintable(article.html));
    for (const QString &out : mustNotHave)
        QVERIFY2(!article.text.contains(out), qPrintable(out + u" in: "_s + article.text));
    QCOMPARE(article.leadImage.toString(), leadImage);
    QVERIFY(!article.html.contains(u"<script"_s));
    QVERIFY(article.text.contains(u"\n\n"_s));
}

void TestArticleExtraction::chineseCharsets_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("gbk, meta") << u"gbk_meta.html"_s << u"江南小城油菜花开迎来赏花客"_s << u"李明"_s
                               << u"2024-05-01"_s << u"当地农民王大伯告诉记者"_s;
    QTest::newRow("gbk, no meta") << u"gbk_nometa.html"_s << u"江南小城油菜花开迎来赏花客"_s << u"李明"_s
                                  << u"2024-05-01"_s << u"当地农民王大伯告诉记者"_s;
    QTest::newRow("big5, meta") << u"big5_meta.html"_s << u"台北老街茶館重新開張"_s << u"林志明"_s
                                << u"2023-11-20"_s << u"茶館第四代經營者陳先生表示"_s;
    QTest::newRow("big5, no meta") << u"big5_nometa.html"_s << u"台北老街茶館重新開張"_s << u"林志明"_s
                                   << u"2023-11-20"_s << u"茶館第四代經營者陳先生表示"_s;
}

void TestArticleExtraction::chineseCharsets() {
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(QString, date);
    QFETCH(QString, sentence);
    const QByteArray bytes = fixture(file);
    QVERIFY(decodePage(bytes).contains(sentence));
    const ExtractedArticle article = extractArticle(bytes, QUrl(u"http://news.example.cn/a.html"_s));
    QCOMPARE(article.title, title);
    QCOMPARE(article.author, author);
    QVERIFY2(article.published.startsWith(date), qPrintable(article.published));
    QVERIFY2(article.text.contains(sentence), qPrintable(article.text));
    for (const QString &out : {u"首页"_s, u"首頁"_s, u"版权所有"_s, u"版權所有"_s, u"热门排行"_s})
        QVERIFY2(!article.text.contains(out), qPrintable(article.text));
}

namespace {

// Text cut into one <p> a line of at most `columns` (a Chinese character takes two), breaking
// Latin text between words; an empty <p> between paragraphs, as pages made from plain text have.
QByteArray wrappedInLines(const QStringList &paragraphs, int columns) {
    QString page;
    for (const QString &paragraph : paragraphs) {
        QString line;
        int width = 0;
        const QStringList words =
            paragraph.contains(u' ') ? paragraph.split(u' ') : paragraph.split(QString());
        for (const QString &word : words) {
            if (word.isEmpty())
                continue;
            const bool latin = paragraph.contains(u' ');
            const int wordWidth = latin ? int(word.size()) + (line.isEmpty() ? 0 : 1) : 2;
            if (width + wordWidth > columns) {
                page += u"<p>"_s + line + u"</p>\n"_s;
                line.clear();
                width = 0;
            }
            line += (latin && !line.isEmpty() ? u" "_s : QString()) + word;
            width += latin ? int(word.size()) + (width ? 1 : 0) : 2;
        }
        page += u"<p>"_s + line + u"</p>\n<p></p>\n"_s;
    }
    return page.toUtf8();
}

} // namespace

void TestArticleExtraction::hardWrappedLines_data() {
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<QString>("joined");
    const QStringList chinese = {
        u"城东湿地公园的春季植树活动今天上午举行，三千多名志愿者参加，共种下树苗一万两千余株，"
        u"公园管理处说，这些树苗大多是本地的乡土树种，成活率高，三五年后就能成林。"_s,
        u"湿地里的白鹭今年比去年多了一倍，观鸟的市民也多了起来，管理处在湖边新修了两座观鸟台，"
        u"还请来了鸟类专家给孩子们讲解白鹭的习性和迁徙的路线，周末的讲座场场爆满。"_s,
        u"管理处提醒市民，进入湿地请走栈道，不要投喂野鸟，不要在湖边放生，共同守护这片城市里的绿色。"_s};
    QTest::newRow("chinese, 40 columns")
        << wrappedInLines(chinese, 40) << 3 << u"三千多名志愿者参加，共种下树苗一万两千余株，公园管理处说"_s;
    const QStringList english = {
        u"The council approved the river footbridge on Tuesday night after a long debate about its "
        u"cost, its place on the old ferry landing and the trees that would have to make way for it."_s,
        u"Work should start in the autumn and the bridge should open in the spring of 2026, the "
        u"council said, with the ferry running until the day the bridge opens to walkers and bikes."_s,
        u"Residents can see the plans at the library until the end of the month and send their "
        u"comments to the council by post or by mail, as the notice at the landing explains."_s};
    QTest::newRow("english, 64 columns")
        << wrappedInLines(english, 64) << 3 << u"a long debate about its cost, its place on the old ferry"_s;
    // Paragraphs of one length that each end a sentence are paragraphs, not lines.
    QByteArray like;
    for (int i = 1; i <= 7; ++i)
        like +=
            u"<p>城东湿地公园的第%1次植树活动今天上午举行，三千多名志愿者参加，共种下树苗一万两千余株。</p>"_s
                .arg(i)
                .toUtf8();
    QTest::newRow("like paragraphs") << like << 7 << QString();
}

void TestArticleExtraction::hardWrappedLines() {
    QFETCH(QByteArray, lines);
    QFETCH(int, paragraphs);
    QFETCH(QString, joined);
    const ExtractedArticle article =
        extractArticle(ownPage(u"t"_s, u"<div>"_s + QString::fromUtf8(lines) + u"</div>"_s),
                       QUrl(u"https://news.example.org/a.html"_s));
    QVERIFY(article.found());
    QCOMPARE(article.text.split(u"\n\n"_s, Qt::SkipEmptyParts).size(), paragraphs);
    QVERIFY2(article.text.contains(joined), qPrintable(article.text));
    QVERIFY2(article.html.contains(joined), qPrintable(article.html));
    QCOMPARE(article.html.count(u"<p>"_s) - article.html.count(u"<p></p>"_s), paragraphs);
}

void TestArticleExtraction::headerCharsetWins() {
    // The header says GBK; the page's <meta> says UTF-8 wrongly; the header wins.
    QByteArray bytes = fixture(u"gbk_meta.html"_s);
    bytes.replace("charset=gb2312", "charset=utf-8");
    QVERIFY(decodePage(bytes, "gbk").contains(u"当地农民王大伯告诉记者"_s));
    // A byte order mark beats everything.
    const QByteArray bom = "\xEF\xBB\xBF" + u"<p>中文</p>"_s.toUtf8();
    QCOMPARE(decodePage(bom, "big5"), u"<p>中文</p>"_s);
}

void TestArticleExtraction::relativeAddressesAndBase() {
    const QByteArray page = fixture(u"english_news.html"_s);
    ExtractedArticle article =
        extractArticle(page, QUrl(u"https://news.example.org/2024/story/index.html"_s));
    QVERIFY2(article.html.contains(u"href=\"https://news.example.org/2024/story/report.html\""_s),
             qPrintable(article.html));
    QVERIFY2(article.html.contains(u"src=\"https://news.example.org/2024/images/plan.png\""_s),
             qPrintable(article.html));
    QByteArray based = page;
    based.replace("<title>", "<base href=\"https://static.example.net/x/\"><title>");
    article = extractArticle(based, QUrl(u"https://news.example.org/2024/story/index.html"_s));
    QVERIFY2(article.html.contains(u"href=\"https://static.example.net/x/report.html\""_s),
             qPrintable(article.html));
    // A base that is not http(s) is ignored.
    based = page;
    based.replace("<title>", "<base href=\"javascript:alert(1)//\"><title>");
    article = extractArticle(based, QUrl(u"https://news.example.org/2024/story/index.html"_s));
    QVERIFY2(article.html.contains(u"href=\"https://news.example.org/2024/story/report.html\""_s),
             qPrintable(article.html));
}

void TestArticleExtraction::hostileMarkup_data() {
    QTest::addColumn<QByteArray>("page");
    const QByteArray prose =
        "<p>" + QByteArray("A sentence of honest prose, with a comma, and a full stop. ").repeated(8) +
        "</p>";
    QTest::newRow("20000 unclosed spans") << prose + QByteArray("<span>x").repeated(20000);
    QTest::newRow("100000-deep divs")
        << prose + QByteArray("<div>").repeated(100000) + "deep" + QByteArray("</div>").repeated(100000);
    QTest::newRow("unclosed formatting") << prose + QByteArray("<b><i><font color=red>").repeated(20000);
    QByteArray fonts = "<div>";
    for (int i = 0; i < 500; ++i)
        fonts += "<font color=c" + QByteArray::number(i) + ">";
    QTest::newRow("formatting reopened in every paragraph")
        << prose + fonts + "</div>" + QByteArray("<p>x</p>").repeated(20000);
    QTest::newRow("100000-deep tables") << QByteArray("<table><tr><td>").repeated(30000);
    QByteArray binary(300000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((uint(i) * 7919u + (uint(i) >> 5)) & 0xFFu);
    QTest::newRow("binary") << binary;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("many elements") << prose + QByteArray("<br><i>a</i>").repeated(400000);
}

void TestArticleExtraction::hostileMarkup() {
    QFETCH(QByteArray, page);
    QElapsedTimer timer;
    timer.start();
    const ExtractedArticle article = extractArticle(page, QUrl(u"https://example.org/"_s));
    // The bound tells linear work from a blow-up; AddressSanitizer's build runs a few times slower.
#ifdef __SANITIZE_ADDRESS__
    constexpr qint64 kBoundMs = 6000;
#else
    constexpr qint64 kBoundMs = 1500;
#endif
    QVERIFY2(timer.elapsed() < kBoundMs, qPrintable(QString::number(timer.elapsed()) + u" ms"_s));
    if (page.startsWith("<p>A sentence"))
        QVERIFY2(article.text.contains(u"honest prose"_s), qPrintable(article.text.left(200)));
}

void TestArticleExtraction::pageWithoutArticle() {
    const QByteArray menu =
        "<html><body><ul class=menu><li><a href=/a>Home</a></li><li><a href=/b>About</a></li></ul>"
        "</body></html>";
    const ExtractedArticle article = extractArticle(menu, QUrl(u"https://example.org/"_s));
    QVERIFY(!article.found());
}

void TestArticleExtraction::htmlShape() {
    // A layout table is not written as a table; a data table is; text in a <div> becomes a <p>;
    // items outside a list become paragraphs; preformatted text keeps its spaces; no script, no
    // style, no event attribute survives.
    const QByteArray prose =
        QByteArray("Words of the article, with commas, in a sentence that ends. ").repeated(4);
    const QByteArray page =
        "<html><body><table><tr><td><table width=600><tr><td class=content><div>" + prose + "<br>" + prose +
        "</div><p onclick=\"steal()\">" + prose +
        "<script>bad()</script><style>p{}</style></p>"
        "<table><tr><th>Harbour</th><th>Tonnes landed</th></tr><tr><td>Northport</td><td>41</td></tr>"
        "<tr><td>Southbay</td><td>17</td></tr></table>"
        "<pre>if (open)\n    walk(river);\n\n  done();</pre><p>" +
        prose + "</p></td></tr></table></td></tr></table></body></html>";
    const ExtractedArticle article = extractArticle(page, QUrl(u"https://example.org/"_s));
    QVERIFY2(article.html.startsWith(u"<p>Words of the article"_s), qPrintable(article.html));
    QCOMPARE(article.html.count(u"<table>"_s), 1);
    QVERIFY2(
        article.html.contains(
            u"<table><tr><th>Harbour</th><th>Tonnes landed</th></tr><tr><td>Northport</td><td>41</td></tr>"
            "<tr><td>Southbay</td><td>17</td></tr></table>"_s),
        qPrintable(article.html));
    QVERIFY(article.html.contains(u"ends.<br>Words"_s));
    QVERIFY(article.html.contains(u"<pre>if (open)\n    walk(river);\n\n  done();</pre>"_s));
    for (const QString &bad : {u"script"_s, u"bad()"_s, u"onclick"_s, u"style"_s, u"<div"_s})
        QVERIFY2(!article.html.contains(bad), qPrintable(article.html));
    const ExtractedArticle news =
        extractArticle(fixture(u"english_news.html"_s), QUrl(u"https://example.org/"_s));
    QVERIFY2(news.html.contains(
                 u"<figure><img src=\"https://example.org/images/plan.png\" alt=\"The plan\"><figcaption>"
                 u"The planned bridge, seen from the market.</figcaption></figure>"_s),
             qPrintable(news.html));
}

void TestArticleExtraction::trimmingKeepsWhatIsParsed_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("spared"); // whether the parser must be spared something
    QTest::newRow("markup that is easy to misread")
        << QByteArray("<!DOCTYPE html><html><head><title>A  title\n here</title>"
                      "<script>var a = '<!--';</script><script type=\"application/ld+json\">{\"a\": \"b  c\"}"
                      "</script>\n<link rel=stylesheet href=x.css><style>p { color: red }</style></head>\n"
                      "<body>\n  <div   class=\"a\"  style=\"color: red\">  Words   and\n     words "
                      "<!-- a comment --> more </div>\n  <pre>  kept\n     as it is </pre>\n"
                      "  <textarea>  as   typed </textarea><title/>\n  still   the title</title>\n"
                      "  <script><!-- document.write('<script>x</script>'); --></script><p>after it</p>\n"
                      "  <script src=a.js /><p>inside the script</p></script><scripts>a   tag</scripts>\n"
                      "  <svg><text>drawn</text></svg>\n  <table>  <tr>  <td> cell </td>  </tr> </table>\n"
                      "  <p>中文\n  文字</p><p>1 <</>b <<!-- x -->i> 2 </ <script>seen</script>> 3 <bé>a "
                      "name</bé> 4 "
                      "<script>x()</scripts> y</script> 5</p>\n</body></html>")
        << true;
    // Real pages of all kinds, where they are at hand.
    QStringList folders{QStringLiteral(FIXTURES_DIR)};
    for (const char *set : {"zh", "mixed"})
        folders << QStringLiteral(SOURCE_DIR "/../shared/extraction-dev/%1/pages").arg(QLatin1String(set));
    for (const QString &folder : std::as_const(folders)) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList({u"*.html"_s}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QTest::newRow(qPrintable(name)) << decodePageToUtf8(file.readAll()) << false;
        }
    }
}

void TestArticleExtraction::trimmingKeepsWhatIsParsed() {
    // What the parser is spared before parsing changes nothing a reader would see.
    QFETCH(QByteArray, page);
    QFETCH(bool, spared);
    QByteArray trimmed = page;
    QVERIFY(!cutMarkupToLimits(trimmed, 1000000, 100000));
    QVERIFY(spared ? trimmed.size() < page.size() : trimmed.size() <= page.size());
    QCOMPARE(parsedOutline(trimmed), parsedOutline(page));
}

void TestArticleExtraction::limitsAreKept() {
    const QByteArray page = fixture(u"english_news.html"_s);
    // Bytes past maxBytes are never read: the page cut before its article has none.
    ExtractionLimits limits;
    limits.maxBytes = page.indexOf("The town council");
    QVERIFY(!extractArticle(page, QUrl(u"https://example.org/"_s), {}, limits)
                 .text.contains(u"spring of 2026"_s));
    // The markup is cut before the element past maxElements and before one nested past maxDepth.
    limits = {};
    limits.maxElements = 12;
    QVERIFY(!extractArticle(page, QUrl(u"https://example.org/"_s), {}, limits)
                 .text.contains(u"spring of 2026"_s));
    limits = {};
    limits.maxDepth = 3;
    QVERIFY(!extractArticle(page, QUrl(u"https://example.org/"_s), {}, limits)
                 .text.contains(u"spring of 2026"_s));
    QVERIFY(extractArticle(page, QUrl(u"https://example.org/"_s)).text.contains(u"spring of 2026"_s));
}

void TestArticleExtraction::concurrentExtraction() {
    // Re-entrant: the same pages extracted on four threads at once give what one thread gives.
    const QStringList files = {u"english_news.html"_s, u"jsonld_news.html"_s, u"gbk_nometa.html"_s,
                               u"big5_meta.html"_s, u"utf8_zh.html"_s};
    QList<QByteArray> pages;
    QList<QByteArray> expected;
    for (const QString &file : files) {
        pages << fixture(file);
        expected << articleJson(extractArticle(pages.last(), QUrl(u"https://example.org/a/"_s)));
    }
    std::atomic<int> mismatches = 0;
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                const qsizetype k = (round + t) % pages.size();
                if (articleJson(extractArticle(pages[k], QUrl(u"https://example.org/a/"_s))) != expected[k])
                    ++mismatches;
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(mismatches.load(), 0);
}

void TestArticleExtraction::jsonRoundTrip() {
    ExtractedArticle article;
    article.title = u"标题 \"quoted\""_s;
    article.author = u"李明"_s;
    article.published = u"2024-05-01T08:30:00+08:00"_s;
    article.leadImage = QUrl(u"https://example.org/a%20b.jpg"_s);
    article.text = u"第一段。\n\n第二段 </script>"_s;
    article.html = u"<p>第一段。</p><p>第二段</p>"_s;
    const QByteArray json = articleJson(article);
    QVERIFY(!json.contains('\n'));
    const ExtractedArticle back = articleFromJson(json);
    QCOMPARE(back.title, article.title);
    QCOMPARE(back.author, article.author);
    QCOMPARE(back.published, article.published);
    QCOMPARE(back.leadImage, article.leadImage);
    QCOMPARE(back.text, article.text);
    QCOMPARE(back.html, article.html);
    QVERIFY(!articleFromJson("not json").found());
    QVERIFY(articleFromJson(articleJson({})).title.isEmpty());
}

void TestArticleExtraction::dumpArticleCommand() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString article = dir.filePath(u"article.html"_s);
    const QString empty = dir.filePath(u"menu.html"_s);
    {
        QFile a(article), m(empty);
        QVERIFY(a.open(QIODevice::WriteOnly) && m.open(QIODevice::WriteOnly));
        a.write(fixture(u"english_news.html"_s));
        m.write("<html><body><a href=/x>Home</a></body></html>");
    }
    const auto run = [](const QStringList &arguments, QByteArray *out = nullptr) {
        QProcess process;
        process.start(QStringLiteral(NEWSD_BINARY), arguments);
        if (!process.waitForFinished(30000))
            return -1;
        if (out)
            *out = process.readAllStandardOutput();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };
    QByteArray out;
    QCOMPARE(run({u"--dump-article"_s, article, u"--url"_s, u"https://news.example.org/2024/story/"_s}, &out),
             0);
    QVERIFY(out.endsWith('\n'));
    const ExtractedArticle parsed = articleFromJson(out);
    QCOMPARE(parsed.title, u"Council approves the river footbridge"_s);
    QVERIFY(parsed.html.contains(u"https://news.example.org/2024/story/report.html"_s));
    QCOMPARE(run({u"--dump-article"_s, QUrl::fromLocalFile(article).toString()}, &out), 0);
    QCOMPARE(run({u"--dump-article"_s, empty}, &out), 1);
    QVERIFY(out.startsWith("{"));
    QCOMPARE(run({u"--dump-article"_s, dir.filePath(u"missing.html"_s)}), 2);
    QCOMPARE(run({u"--dump-article"_s, dir.path()}), 2);
    QCOMPARE(run({u"--dump-article"_s, u"ftp://example.org/page.html"_s}), 2);
    QCOMPARE(run({u"--dump-article"_s, article, u"--url"_s, u"not an address"_s}), 2);
    QCOMPARE(run({u"--url"_s, u"https://example.org/"_s}), 2);
}

QTEST_GUILESS_MAIN(TestArticleExtraction)
#include "tst_article_extraction.moc"
