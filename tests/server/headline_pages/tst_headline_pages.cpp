// The category pages: which headlines, in which order, and that nothing a feed says becomes markup.
#include "headline_pages/headline_merge.h"
#include "headline_pages/headline_page.h"
#include "headline_pages/page_markup.h"
#include "headline_pages/status_page.h"
#include "news_service/news_service.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>

#include <ctime>

namespace {

const QDateTime Noon(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);

FeedItem item(const QString &title, const QString &link, int minutesBeforeNoon, const QString &id = {}) {
    FeedItem result;
    result.title = title;
    result.link = link;
    result.id = id.isEmpty() ? link : id;
    if (minutesBeforeNoon >= 0)
        result.published = Noon.addSecs(-60 * minutesBeforeNoon);
    result.seen = Noon.addSecs(3600);
    return result;
}

QStringList titlesOf(const QList<Headline> &headlines) {
    QStringList titles;
    for (const Headline &headline : headlines)
        titles << headline.title;
    return titles;
}

QStringList captures(const QByteArray &html, const QString &pattern) {
    QStringList result;
    const QRegularExpression re(pattern);
    for (auto it = re.globalMatch(QString::fromUtf8(html)); it.hasNext();)
        result << it.next().captured(1);
    return result;
}

} // namespace

class TestHeadlinePages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void mergesNewestFirst();
    void eachArticleOnce();
    void undatedAndFutureItemsByWhenSeen();
    void capsTheNumber();
    void oldNewsLeaves_data();
    void oldNewsLeaves();
    void statusMarksStoppedFeeds();
    void pageShowsHeadlines();
    void nothingFromAFeedBecomesMarkup_data();
    void nothingFromAFeedBecomesMarkup();
    void noticePageKeepsTheAgreedTitle();
};

void TestHeadlinePages::initTestCase() {
    // The pages show times in the server's time zone.
    qputenv("TZ", "Asia/Shanghai");
    tzset();
}

void TestHeadlinePages::mergesNewestFirst() {
    const QList<FeedItems> feeds{
        {"A", {item("a1", "https://a/1", 10), item("a2", "https://a/2", 30), item("a3", "https://a/3", 50)}},
        {"B", {item("b1", "https://b/1", 20), item("b2", "https://b/2", 40)}}};
    const QList<Headline> headlines = mergeHeadlines(feeds);
    QCOMPARE(titlesOf(headlines), (QStringList{"a1", "b1", "a2", "b2", "a3"}));
    QCOMPARE(headlines[1].source, QStringLiteral("B"));
}

void TestHeadlinePages::eachArticleOnce() {
    const QList<FeedItems> feeds{
        {"A", {item("same link", "https://x/1", 10), item("id as link", "https://a/2", 20, "https://x/3")}},
        {"B",
         {item("same link again", "https://x/1#comments", 5),
          item("same id", "https://b/2", 30, "https://a/2"), item("link is A's id", "https://x/3", 40),
          item("unique", "https://b/4", 50)}}};
    QCOMPARE(titlesOf(mergeHeadlines(feeds)), (QStringList{"same link again", "id as link", "unique"}));
}

void TestHeadlinePages::undatedAndFutureItemsByWhenSeen() {
    FeedItem undated = item("undated", "https://a/1", -1);
    undated.seen = Noon.addSecs(-60 * 25);
    FeedItem future = item("future", "https://a/2", -120 * 60); // claims a day ahead
    future.seen = Noon.addSecs(-60 * 35);
    const QList<FeedItems> feeds{{"A", {undated, future}}, {"B", {item("b", "https://b/1", 30)}}};
    QCOMPARE(titlesOf(mergeHeadlines(feeds)), (QStringList{"undated", "b", "future"}));
}

void TestHeadlinePages::oldNewsLeaves_data() {
    QTest::addColumn<int>("publishedDaysAgo"); // -1: no date
    QTest::addColumn<int>("seenDaysAgo");
    QTest::addColumn<bool>("shown");
    QTest::newRow("dated 13 days ago") << 13 << 0 << true;
    QTest::newRow("dated 15 days ago") << 15 << 0 << false;
    QTest::newRow("undated, first seen yesterday") << -1 << 1 << true;
    QTest::newRow("undated, first seen 15 days ago") << -1 << 15 << false;
    // A date in the future counts for nothing: the item is as old as when it was first seen.
    QTest::newRow("dated two days ahead, first seen 20 days ago") << -2 << 20 << false;
}

void TestHeadlinePages::oldNewsLeaves() {
    QFETCH(int, publishedDaysAgo);
    QFETCH(int, seenDaysAgo);
    QFETCH(bool, shown);
    FeedItem old = item("old", "https://a/1", -1);
    if (publishedDaysAgo != -1)
        old.published = Noon.addDays(-publishedDaysAgo);
    old.seen = Noon.addDays(-seenDaysAgo);
    const QList<FeedItems> feeds{{"A", {old, item("fresh", "https://a/2", 10)}}};
    const QStringList titles = titlesOf(mergeHeadlines(feeds, DefaultMaxHeadlines, Noon.addDays(-FreshDays)));
    QCOMPARE(titles.contains("old"), shown);
    QVERIFY(titles.contains("fresh"));
}

void TestHeadlinePages::statusMarksStoppedFeeds() {
    FeedStatus stopped{"games", "https://a.example.org/feed", Noon, {}, {}, 0, 3, Noon.addDays(-8), Noon};
    FeedStatus alive{"tech", "https://b.example.org/feed", Noon, {}, {}, 0, 3, Noon.addDays(-6), Noon};
    const QString html = QString::fromUtf8(statusPage("feeds.conf", {stopped, alive}, {}, Noon).body);
    QCOMPARE(html.count(QStringLiteral("停止更新")), 1);
    QVERIFY(html.contains(QStringLiteral("停止更新（最新 2024-05-24）")));
}

void TestHeadlinePages::capsTheNumber() {
    FeedItems feed{"A", {}};
    for (int i = 0; i < 100; ++i)
        feed.items << item(QString::number(i), QStringLiteral("https://a/%1").arg(i), i);
    QCOMPARE(mergeHeadlines({feed}).size(), DefaultMaxHeadlines);
    QCOMPARE(mergeHeadlines({feed}, 7).last().title, QStringLiteral("6"));
}

void TestHeadlinePages::pageShowsHeadlines() {
    Headline first{"第一条", "https://a.example.org/1", "澄川日报", "摘要一", Noon};
    Headline second{"第二条", "https://a.example.org/2", "澄川日报", QString(), QDateTime()};
    const ServedPage page = headlinePage(QStringLiteral("体育"), {first, second}, Noon);
    const QByteArray html = page.body;
    QCOMPARE(captures(html, "<title>(.*?)</title>"), QStringList{QString::fromLatin1(SentinelTitle)});
    QCOMPARE(captures(html, "<a href=\"([^\"]*)\" target=\"_blank\">"),
             (QStringList{"https://a.example.org/1", "https://a.example.org/2"}));
    QCOMPARE(captures(html, "target=\"_blank\">([^<]*)</a>"), (QStringList{"第一条", "第二条"}));
    // Noon UTC is 20:00 in Shanghai.
    QCOMPARE(captures(html, "<span>([^<]*)</span>"), (QStringList{"澄川日报 06-01 20:00", "澄川日报"}));
    QVERIFY(html.contains("</span>摘要一</p>"));
    QVERIFY(html.contains("<h1>体育</h1>"));
    QVERIFY(html.contains("WenQuanYi Zen Hei"));
}

void TestHeadlinePages::nothingFromAFeedBecomesMarkup_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("script") << "<script>alert(1)</script>";
    QTest::newRow("attribute breakout") << "\"><img src=x onerror=alert(1)>";
    QTest::newRow("single quote breakout") << "'><style>*{display:none}</style>";
    QTest::newRow("comment and CDATA") << "<!-- x --><![CDATA[y]]>";
    QTest::newRow("entity") << "&lt;b&gt;&amp;";
}

void TestHeadlinePages::nothingFromAFeedBecomesMarkup() {
    QFETCH(QString, text);
    const Headline headline{text, "https://a.example.org/?q=%22%3E", text, text, Noon};
    const ServedPage page = headlinePage(text, {headline}, Noon);
    const QByteArray html = page.body;
    // The text comes back only escaped, and every tag on the page is the builder's own.
    QVERIFY(!html.contains(text.toUtf8()));
    QVERIFY(html.contains(escapedHtml(text)));
    const QStringList tags = captures(html, "<([A-Za-z!/][A-Za-z0-9]*)");
    const QStringList own{"!DOCTYPE", "html",    "head", "meta",   "title", "/title", "style",
                          "/style",   "/head",   "body", "header", "h1",    "/h1",    "p",
                          "/p",       "/header", "ol",   "li",     "a",     "/a",     "span",
                          "/span",    "/li",     "/ol",  "/body",  "/html"};
    for (const QString &tag : tags)
        QVERIFY2(own.contains(tag), qPrintable(tag));
    QCOMPARE(tags.count("a"), 1);

    // The policy allows no script and only the page's own stylesheet.
    const QStringList policies =
        captures(html, "http-equiv=\"Content-Security-Policy\" content=\"([^\"]*)\"");
    QCOMPARE(policies.size(), 1);
    // The page record carries the policy its markup declares, to be sent as a header.
    QCOMPARE(policies[0].toUtf8(), page.contentSecurityPolicy);
    QVERIFY(policies[0].startsWith("default-src 'none';"));
    QVERIFY(!policies[0].contains("script"));
    const QString style = captures(html, "<style>(.*?)</style>").value(0);
    const QByteArray hash = QCryptographicHash::hash(style.toUtf8(), QCryptographicHash::Sha256).toBase64();
    QVERIFY(policies[0].contains("style-src 'sha256-" + QString::fromLatin1(hash) + "'"));
}

void TestHeadlinePages::noticePageKeepsTheAgreedTitle() {
    const QByteArray html = noticePage(QStringLiteral("游戏"), QStringLiteral("本栏目还没有新闻：<原因>"),
                                       {QStringLiteral("a.example.org：超时")})
                                .body;
    QCOMPARE(captures(html, "<title>(.*?)</title>"), QStringList{QString::fromLatin1(SentinelTitle)});
    QVERIFY(html.contains("本栏目还没有新闻：&lt;原因&gt;"));
    QVERIFY(html.contains("<li>a.example.org：超时</li>"));
    QVERIFY(!html.contains("<a "));
}

QTEST_APPLESS_MAIN(TestHeadlinePages)
#include "tst_headline_pages.moc"
