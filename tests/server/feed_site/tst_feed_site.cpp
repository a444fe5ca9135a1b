// The pages kept up to date from feeds served by a scripted server: the first request waits for
// its category's first fetches, a failing feed keeps its last good headlines, across restarts
// too, and an edit of the feeds file is taken up.
#include "feed_site/feed_site.h"
#include "scripted_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray fixture(const QString &name) {
    QFile file(QStringLiteral(FIXTURES_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray FirstHeadline = QStringLiteral("女排联赛：澄川队三比零取胜").toUtf8();

} // namespace

class TestFeedSite : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstRequestWaitsForItsFeeds();
    void waitIsBounded();
    void failingFeedKeepsItsHeadlinesAcrossRestarts();
    void neverHadHeadlinesSaysWhy_data();
    void neverHadHeadlinesSaysWhy();
    void editOfTheFeedsFileIsTakenUp();
    void statusPageListsEveryFeed();

private:
    void writeFeeds(const QByteArray &lines);
    std::unique_ptr<FeedSite> startSite(int refreshMs = 60000, int holdMs = 5000);
    // The page as answered, waiting for the answer; sets waited to how long it took.
    QByteArray ask(FeedSite &site, const QByteArray &path, qint64 *waited = nullptr);
    QByteArray feedAddress(const QByteArray &path) const {
        return m_feeds.baseUrl().toLatin1() + path.mid(1);
    }

    ScriptedServer m_feeds;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFeedSite::init() {
    m_feeds.close();
    QVERIFY(m_feeds.listenAny() != 0);
    m_feeds.setRoute("/sports.xml",
                     ScriptedServer::Route::fixed(200, "application/rss+xml", fixture("rss2-utf8.xml")));
    m_feeds.setRoute("/atom.xml",
                     ScriptedServer::Route::fixed(200, "application/atom+xml", fixture("atom.xml")));
    m_feeds.setRoute("/gb.xml",
                     ScriptedServer::Route::fixed(200, "text/xml", fixture("gb2312-declared.xml")));
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestFeedSite::cleanup() {
    for (const QByteArray path : {"/sports.xml", "/atom.xml", "/gb.xml", "/broken.xml"}) {
        m_feeds.removeRoute(path);
        m_feeds.setDelay(path, 0);
    }
    m_feeds.clearRequests();
}

void TestFeedSite::writeFeeds(const QByteArray &lines) {
    // Replaced as an editor replaces it: a new file renamed over the old one.
    QSaveFile file(m_dir->filePath("feeds.conf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines);
    QVERIFY(file.commit());
}

std::unique_ptr<FeedSite> TestFeedSite::startSite(int refreshMs, int holdMs) {
    FeedSite::Settings settings;
    settings.feedsFile = m_dir->filePath("feeds.conf");
    settings.stateFolder = m_dir->filePath("state");
    settings.plan.refreshMs = refreshMs;
    settings.limits.timeoutMs = 2000;
    settings.holdMs = holdMs;
    settings.freshDays = 0; // the fixtures' items are from 2024
    auto site = std::make_unique<FeedSite>(settings);
    if (!site->start())
        qWarning("%s", qPrintable(site->errorString()));
    return site;
}

QByteArray TestFeedSite::ask(FeedSite &site, const QByteArray &path, qint64 *waited) {
    QByteArray body;
    bool answered = false;
    QElapsedTimer timer;
    timer.start();
    if (!site.page(path, [&](const ServedPage &page) {
            body = page.body;
            answered = true;
        }))
        return "no such page";
    if (!QTest::qWaitFor([&] { return answered; }, 15000))
        return "no answer";
    if (waited)
        *waited = timer.elapsed();
    return body;
}

void TestFeedSite::firstRequestWaitsForItsFeeds() {
    writeFeeds("sports.htm " + feedAddress("/sports.xml") + "\nsports.htm " + feedAddress("/atom.xml") +
               "\n");
    m_feeds.setDelay("/sports.xml", 400);
    const auto site = startSite();
    qint64 waited = 0;
    const QByteArray page = ask(*site, "/sports.htm", &waited);
    QVERIFY2(page.contains(FirstHeadline), page.constData());
    QVERIFY(page.contains(QStringLiteral("量子计算").toUtf8()));
    QVERIFY2(waited >= 350, qPrintable(QString::number(waited)));
    // Answered at once from then on.
    ask(*site, "/sports.htm", &waited);
    QVERIFY2(waited < 100, qPrintable(QString::number(waited)));
}

void TestFeedSite::waitIsBounded() {
    writeFeeds("sports.htm " + feedAddress("/sports.xml") + "\n");
    m_feeds.setRoute("/sports.xml", ScriptedServer::Route::hang());
    const auto site = startSite(60000, 600);
    qint64 waited = 0;
    const QByteArray page = ask(*site, "/sports.htm", &waited);
    QVERIFY2(waited >= 550 && waited < 1900,
             qPrintable(QString::number(waited))); // before the fetch's time-out
    QVERIFY(page.contains("<title>vorn</title>"));
    QVERIFY2(page.contains(QStringLiteral("正在从订阅源取得新闻").toUtf8()), page.constData());
}

void TestFeedSite::failingFeedKeepsItsHeadlinesAcrossRestarts() {
    writeFeeds("sports.htm " + feedAddress("/sports.xml") + "\n");
    {
        const auto site = startSite(300);
        QVERIFY(ask(*site, "/sports.htm").contains(FirstHeadline));
        m_feeds.setRoute("/sports.xml", ScriptedServer::Route::fixed(500, "text/html", "down"));
        m_feeds.clearRequests();
        QVERIFY(QTest::qWaitFor([&] { return site->pageNow("status.htm").body.contains("HTTP 500"); }, 5000));
        QVERIFY(site->pageNow("sports.htm").body.contains(FirstHeadline));
    }
    // A new server process, the feed not answering: the kept headlines are answered at once.
    m_feeds.setRoute("/sports.xml", ScriptedServer::Route::hang());
    const auto site = startSite();
    qint64 waited = 0;
    QVERIFY(ask(*site, "/sports.htm", &waited).contains(FirstHeadline));
    QVERIFY2(waited < 100, qPrintable(QString::number(waited)));
}

void TestFeedSite::neverHadHeadlinesSaysWhy_data() {
    QTest::addColumn<QByteArray>("route");
    QTest::addColumn<QString>("why");
    QTest::newRow("no feed listed") << QByteArray() << QStringLiteral("没有为本栏目（games.htm）列出订阅源");
    QTest::newRow("server error") << QByteArray("500") << QStringLiteral("服务器回答 HTTP 500");
    QTest::newRow("not a feed") << QByteArray("html")
                                << QStringLiteral("回答不是 RSS 或 Atom 订阅源（text/html, &lt;html&gt;）");
    QTest::newRow("no item") << QByteArray("empty") << QStringLiteral("订阅源中没有可以显示的新闻");
}

void TestFeedSite::neverHadHeadlinesSaysWhy() {
    QFETCH(QByteArray, route);
    QFETCH(QString, why);
    if (route == "500")
        m_feeds.setRoute("/broken.xml", ScriptedServer::Route::fixed(500, "text/html", "down"));
    else if (route == "html")
        m_feeds.setRoute("/broken.xml",
                         ScriptedServer::Route::fixed(200, "text/html", fixture("not-a-feed.html")));
    else if (route == "empty")
        m_feeds.setRoute("/broken.xml",
                         ScriptedServer::Route::fixed(200, "text/xml", "<rss><channel/></rss>"));
    writeFeeds(route.isEmpty() ? QByteArray("# nothing\n")
                               : "games.htm " + feedAddress("/broken.xml") + "\n");
    const auto site = startSite();
    const QByteArray page = ask(*site, "/games.htm");
    QVERIFY(page.contains("<title>vorn</title>"));
    QVERIFY(page.contains(QStringLiteral("<h1>游戏</h1>").toUtf8()));
    QVERIFY2(page.contains(why.toUtf8()), page.constData());
}

void TestFeedSite::editOfTheFeedsFileIsTakenUp() {
    writeFeeds("sports.htm " + feedAddress("/sports.xml") + "\n");
    const auto site = startSite();
    QVERIFY(ask(*site, "/sports.htm").contains(FirstHeadline));
    writeFeeds("# moved\njingji.htm " + feedAddress("/sports.xml") + "\njingji.htm " +
               feedAddress("/gb.xml") + "\n");
    QVERIFY(QTest::qWaitFor(
        [&] { return site->pageNow("jingji.htm").body.contains(QStringLiteral("一季度").toUtf8()); }, 5000));
    QVERIFY(site->pageNow("jingji.htm").body.contains(FirstHeadline));
    QVERIFY(!site->pageNow("sports.htm").body.contains(FirstHeadline));
}

void TestFeedSite::statusPageListsEveryFeed() {
    m_feeds.setRoute("/broken.xml", ScriptedServer::Route::fixed(503, "text/html", "busy"));
    writeFeeds("sports.htm " + feedAddress("/sports.xml") + "\nnews.htm " + feedAddress("/broken.xml") +
               "\nnot-a-page.htm http://x/\n");
    const auto site = startSite();
    ask(*site, "/sports.htm");
    ask(*site, "/news.htm");
    const QString status = QString::fromUtf8(ask(*site, "/status.htm"));
    QVERIFY(status.contains(QLatin1String(feedAddress("/sports.xml"))));
    QVERIFY(status.contains(QLatin1String(feedAddress("/broken.xml"))));
    QVERIFY2(status.contains(QStringLiteral("服务器回答 HTTP 503")), qPrintable(status));
    QVERIFY(status.contains(QStringLiteral("从未"))); // the broken feed's last success
    QVERIFY(status.contains(QStringLiteral("<td class=\"n\">3</td>")));
    QVERIFY(status.contains(QStringLiteral("line 3:")));
    QVERIFY(!status.contains(QLatin1String("<title>vorn</title>")));
}

QTEST_GUILESS_MAIN(TestFeedSite)
#include "tst_feed_site.moc"
