// Feeds of every shape and encoding the server meets, each fixture showing one way real feeds
// are written or broken: what comes out is the headlines a reader can read.
#include "feeds/feed_parser.h"

#include <QFile>
#include <QTest>

namespace {

QByteArray fixture(const QString &name) {
    QFile file(QStringLiteral(FIXTURES_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(name));
    return file.readAll();
}

QStringList titlesOf(const ParsedFeed &feed) {
    QStringList titles;
    for (const FeedItem &item : feed.items)
        titles << item.title;
    return titles;
}

QStringList linksOf(const ParsedFeed &feed) {
    QStringList links;
    for (const FeedItem &item : feed.items)
        links << item.link;
    return links;
}

} // namespace

class TestFeedParser : public QObject {
    Q_OBJECT

private slots:
    void readsFeed_data();
    void readsFeed();
    void datesAndSummaries();
    void itemWithoutALink_data();
    void itemWithoutALink();
    void notAFeed_data();
    void notAFeed();
    void nothingOutsideTheDocumentIsRead();
};

void TestFeedParser::readsFeed_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("httpCharset");
    QTest::addColumn<QString>("feedTitle");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("links");

    const QStringList gbTitle{QStringLiteral("一季度经济运行总体平稳")};
    const QStringList gbLink{QStringLiteral("http://finance.example.cn/n1.html")};
    QTest::newRow("RSS 2.0, UTF-8, CDATA with a script")
        << "rss2-utf8.xml" << QByteArray() << QStringLiteral("澄川日报 体育")
        << QStringList{QStringLiteral("女排联赛：澄川队三比零取胜"), QStringLiteral("马拉松报名人数创新高"),
                       QStringLiteral("青少年足球夏令营开营")}
        << QStringList{QStringLiteral("https://news.example.org/sports/a1.htm"),
                       QStringLiteral("https://news.example.org/sports/a2.htm"),
                       QStringLiteral("https://news.example.org/sports/a3.htm")};
    QTest::newRow("RSS 1.0 (RDF)") << "rss1-rdf.xml" << QByteArray() << QStringLiteral("德语之声 中文")
                                   << QStringList{QStringLiteral("欧洲议会选举开始投票"),
                                                  QStringLiteral("柏林举行科技展")}
                                   << QStringList{QStringLiteral("https://rdf.example.org/b1"),
                                                  QStringLiteral("https://rdf.example.org/b2")};
    QTest::newRow("Atom: html and xhtml titles, xml:base, an entry without a link goes to the feed")
        << "atom.xml" << QByteArray() << QStringLiteral("科技前沿")
        << QStringList{QStringLiteral("量子计算 取得突破 & 新进展"), QStringLiteral("新型电池问世"),
                       QStringLiteral("没有链接的条目")}
        << QStringList{QStringLiteral("https://atom.example.org/news/2024/quantum.htm"),
                       QStringLiteral("https://other.example.org/base/battery.htm"),
                       QStringLiteral("https://feeds.example.org/feed.xml")};
    QTest::newRow("Atom: titles in base64 or named by a media type")
        << "atom-text-kinds.xml" << QByteArray() << QStringLiteral("文本种类")
        << QStringList{QStringLiteral("二进制标题"), QStringLiteral("<不是标签> 标题"),
                       QStringLiteral("尖括号 <b> 是文字"), QStringLiteral("类型为空"),
                       QStringLiteral("这不是 base64!")}
        << QStringList{
               QStringLiteral("https://kinds.example.org/1"), QStringLiteral("https://kinds.example.org/2"),
               QStringLiteral("https://kinds.example.org/3"), QStringLiteral("https://kinds.example.org/4"),
               QStringLiteral("https://kinds.example.org/5")};
    QTest::newRow("Atom: a link in its text, enclosure before alternate, only a license, a script link")
        << "atom-links.xml" << QByteArray() << QStringLiteral("Atom 链接")
        << QStringList{QStringLiteral("链接写在文字里"), QStringLiteral("附件在前"),
                       QStringLiteral("只有许可"), QStringLiteral("XHTML 的链接")}
        << QStringList{QStringLiteral("https://atomlinks.example.org/1"),
                       QStringLiteral("https://atomlinks.example.org/2"),
                       QStringLiteral("https://atomsite.example.org/"),
                       QStringLiteral("https://atomlinks.example.org/4")};
    QTest::newRow("RSS: titles only in dc:title or media:title")
        << "other-titles.xml" << QByteArray() << QStringLiteral("别处的标题")
        << QStringList{QStringLiteral("只有都柏林核心的标题"), QStringLiteral("只有媒体标题"),
                       QStringLiteral("条目自己的标题")}
        << QStringList{QStringLiteral("https://titles.example.org/1"),
                       QStringLiteral("https://titles.example.org/2"),
                       QStringLiteral("https://titles.example.org/3")};
    QTest::newRow("RSS: every element prefixed, no default namespace")
        << "prefixed-rss.xml" << QByteArray() << QStringLiteral("全带前缀")
        << QStringList{QStringLiteral("带前缀的条目"), QStringLiteral("第二条")}
        << QStringList{QStringLiteral("https://prefixed.example.org/1"),
                       QStringLiteral("https://prefixed.example.org/2")};
    QTest::newRow("RSS: no link, only a link, guid, xml:base, an item with neither")
        << "rss-links.xml" << QByteArray() << QStringLiteral("链接")
        << QStringList{QStringLiteral("没有链接，去网站"), QStringLiteral("links.example.org/2024/新闻"),
                       QStringLiteral("固定链接的 guid"),  QStringLiteral("guid 不是链接"),
                       QStringLiteral("图片的链接不算"),   QStringLiteral("相对于 xml:base")}
        << QStringList{QStringLiteral("https://site.example.org/news/"),
                       QStringLiteral("https://links.example.org/2024/%E6%96%B0%E9%97%BB/"),
                       QStringLiteral("https://links.example.org/guid"),
                       QStringLiteral("https://links.example.org/4"),
                       QStringLiteral("https://links.example.org/5"),
                       QStringLiteral("https://base.example.org/dir/a.htm")};
    QTest::newRow("GB2312 declared") << "gb2312-declared.xml" << QByteArray()
                                     << QStringLiteral("人民网－经济频道") << gbTitle << gbLink;
    QTest::newRow("GBK declared, with characters outside GB2312")
        << "gbk-declared.xml" << QByteArray() << QStringLiteral("人民网－经济频道")
        << QStringList{QStringLiteral("一季度經濟运行总体平稳")} << gbLink;
    QTest::newRow("GB18030 declared, a four-byte character")
        << "gb18030-declared.xml" << QByteArray() << QStringLiteral("人民网－经济频道")
        << QStringList{QStringLiteral("一季度经济运行总体平稳") + QString::fromUcs4(U"\U00020000", 1)}
        << gbLink;
    QTest::newRow("Big5 declared") << "big5-declared.xml" << QByteArray() << QStringLiteral("中央通訊社")
                                   << QStringList{QStringLiteral("臺北股市收盤上漲")}
                                   << QStringList{QStringLiteral("https://big5.example.tw/n1")};
    QTest::newRow("GBK named only in the HTTP header")
        << "gbk-http-header-only.xml" << QByteArray("gbk") << QStringLiteral("新华网")
        << QStringList{QStringLiteral("国务院常务会议召开")}
        << QStringList{QStringLiteral("http://header.example.cn/1")};
    QTest::newRow("GBK named nowhere")
        << "gbk-http-header-only.xml" << QByteArray() << QStringLiteral("新华网")
        << QStringList{QStringLiteral("国务院常务会议召开")}
        << QStringList{QStringLiteral("http://header.example.cn/1")};
    QTest::newRow("HTML entities, a stray &, an invalid character reference")
        << "entities.xml" << QByteArray() << QStringLiteral("Entities & Co")
        << QStringList{QStringLiteral("Tom & Jerry — 重映 ©2024 &bogus; 5 < 6"),
                       QStringLiteral("Stray & ampersand and 中文")}
        << QStringList{QStringLiteral("https://ent.example.org/1?a=1&b=2"),
                       QStringLiteral("https://ent.example.org/2")};
    QTest::newRow("bytes invalid in the declared UTF-8")
        << "invalid-bytes.xml" << QByteArray() << QStringLiteral("坏\uFFFD\uFFFD 字节")
        << QStringList{QStringLiteral("标题\uFFFD(有错"), QStringLiteral("正常的标题")}
        << QStringList{QStringLiteral("https://bad.example.org/1"),
                       QStringLiteral("https://bad.example.org/2")};
    QTest::newRow("unclosed tags, a declared entity, javascript: and data: links, a relative link")
        << "ill-formed.xml" << QByteArray() << QStringLiteral("Broken")
        << QStringList{QStringLiteral("未闭合的条目 &xxe; &boom;"), QStringLiteral("第二条加粗"),
                       QStringLiteral("相对链接")}
        << QStringList{QStringLiteral("https://broken.example.org/1"),
                       QStringLiteral("https://broken.example.org/2"),
                       QStringLiteral("https://feeds.example.org/rel/3.htm")};
    QTest::newRow("no dates") << "no-dates.xml" << QByteArray() << QStringLiteral("无日期")
                              << QStringList{QStringLiteral("没有日期的第一条"),
                                             QStringLiteral("没有日期的第二条")}
                              << QStringList{QStringLiteral("https://nodate.example.org/1"),
                                             QStringLiteral("https://nodate.example.org/2")};
}

void TestFeedParser::readsFeed() {
    QFETCH(QString, file);
    QFETCH(QByteArray, httpCharset);
    QFETCH(QString, feedTitle);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, links);
    const ParsedFeed feed =
        parseFeed(fixture(file), QUrl(QStringLiteral("https://feeds.example.org/feed.xml")), httpCharset);
    QVERIFY(feed.isFeed);
    QCOMPARE(feed.title, feedTitle);
    QCOMPARE(titlesOf(feed), titles);
    QCOMPARE(linksOf(feed), links);
}

void TestFeedParser::datesAndSummaries() {
    const ParsedFeed rss = parseFeed(fixture(QStringLiteral("rss2-utf8.xml")), QUrl());
    QCOMPARE(rss.items.size(), 3);
    QCOMPARE(rss.items[0].published, QDateTime(QDate(2024, 6, 1), QTime(2, 30), Qt::UTC));
    QCOMPARE(rss.items[2].published, QDateTime(QDate(2024, 5, 31), QTime(10, 0), Qt::UTC)); // dc:date
    QCOMPARE(rss.items[0].summary, QStringLiteral("澄川队在主场三比零战胜对手。"));
    // content:encoded with a script: the script's text is no part of the summary.
    QCOMPARE(rss.items[2].summary, QStringLiteral("夏令营共有两百名学员。"));
    QCOMPARE(rss.items[0].id, QStringLiteral("https://news.example.org/sports/a1.htm"));

    const ParsedFeed atom = parseFeed(fixture(QStringLiteral("atom.xml")), QUrl());
    QCOMPARE(atom.items[0].published, QDateTime(QDate(2024, 5, 31), QTime(23, 0), Qt::UTC));
    QCOMPARE(atom.items[1].published, QDateTime(QDate(2024, 5, 31), QTime(12, 0), Qt::UTC)); // updated
    QCOMPARE(atom.items[0].summary, QStringLiteral("研究团队发表论文。"));
    QCOMPARE(atom.items[1].summary, QStringLiteral("续航提升一倍。"));
    QCOMPARE(atom.items[0].id, QStringLiteral("tag:atom.example.org,2024:1"));

    const ParsedFeed undated = parseFeed(fixture(QStringLiteral("no-dates.xml")), QUrl());
    for (const FeedItem &item : undated.items)
        QVERIFY(!item.published.isValid());
}

void TestFeedParser::itemWithoutALink_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QUrl>("address");
    QTest::addColumn<QString>("link");
    const QByteArray noSite = "<rss><channel><item><title>t</title></item></channel></rss>";
    const QUrl feed(QStringLiteral("https://feeds.example.org/feed.xml"));
    QTest::newRow("no site: the feed itself") << noSite << feed << feed.toString();
    QTest::newRow("the site's link is a script: the feed itself")
        << QByteArray(
               "<rss><channel><link>javascript:alert(1)</link><item><title>t</title></item></channel></rss>")
        << feed << feed.toString();
    // Only --dump-feed reads a feed that has no web address.
    QTest::newRow("read from a file: no link")
        << noSite << QUrl(QStringLiteral("file:///tmp/feed.xml")) << QString();
}

void TestFeedParser::itemWithoutALink() {
    QFETCH(QByteArray, bytes);
    QFETCH(QUrl, address);
    QFETCH(QString, link);
    const ParsedFeed feed = parseFeed(bytes, address);
    QCOMPARE(titlesOf(feed), QStringList{QStringLiteral("t")});
    QCOMPARE(feed.items[0].link, link);
}

void TestFeedParser::notAFeed_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("root");
    QTest::newRow("an HTML page") << fixture(QStringLiteral("not-a-feed.html")) << QStringLiteral("html");
    QTest::newRow("garbage") << QByteArray("\x16\x03\x01\x00\xff\xfe garbage", 13) << QString();
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("gzip bytes") << fixture(QStringLiteral("rss2-utf8.xml.gz")) << QString();
}

void TestFeedParser::notAFeed() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, root);
    const ParsedFeed feed = parseFeed(bytes, QUrl());
    QVERIFY(!feed.isFeed);
    QVERIFY(feed.items.isEmpty());
    QCOMPARE(feed.rootElement, root);
}

void TestFeedParser::nothingOutsideTheDocumentIsRead() {
    // An external entity and an entity that would grow a billion-fold: neither is ever expanded.
    const QByteArray bytes =
        "<?xml version='1.0'?><!DOCTYPE rss [<!ENTITY a 'aaaaaaaaaa'>"
        "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'><!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>"
        "<!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'><!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'>"
        "<!ENTITY file SYSTEM '/etc/passwd'>]><rss><channel><item><title>&e;&file;</title>"
        "<link>https://x.example.org/</link></item></channel></rss>";
    const ParsedFeed feed = parseFeed(bytes, QUrl());
    QCOMPARE(feed.items.size(), 1);
    QCOMPARE(feed.items[0].title, QStringLiteral("&e;&file;"));
}

QTEST_APPLESS_MAIN(TestFeedParser)
#include "tst_feed_parser.moc"
