// The real reader on pages that newsd builds from feeds: a category shows the feed's headlines
// newest first, a headline opens its article in the article pane, and a feed that starts failing
// leaves the last good headlines in place. Under a dark skin the news pages show their dark look,
// and the publishers' pages their own.
#include "pane_input.h"
#include "quiet_period.h"
#include "reader_fixture.h"
#include "test_main.h"
#include "wait_for.h"

#include "article_store/stored_article.h"
#include "html_view/web_browser.h"
#include "main_window/run_state.h"
#include "news_service/news_service.h"
#include "scripted_server.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Where the headlines are in the pane: two columns under a 22-pixel header, 42 pixels a row.
const QPoint FirstHeadline(100, 34);
const QPoint SecondHeadline(470, 34);
const QPoint ThirdHeadline(100, 76);

// A publisher's article: a menu, then paragraphs enough to be an article.
QByteArray article(const QByteArray &name) {
    QByteArray paragraphs;
    for (int i = 0; i < 5; ++i)
        paragraphs +=
            "<p>" + name +
            QStringLiteral("：澄川市春季植树活动在城东湿地公园举行，来自全市各区的三千多名志愿者参加，"
                           "共种下树苗一万两千余株。")
                .toUtf8() +
            "</p>";
    return "<html><head><meta charset='utf-8'><title>" + name +
           "</title></head><body><div class='nav'>"
           "<a href='/'>首页</a> <a href='/b'>体育</a></div><article><h1>" +
           name + "</h1>" + paragraphs + "</article></body></html>";
}

// The share of a pane's pixels, as the X server shows them, that are dark (or light).
double shareOfPane(QWidget *pane, bool dark) {
    const QPoint at = pane->mapToGlobal(QPoint(0, 0));
    const QImage shot =
        pane->screen()->grabWindow(0, at.x(), at.y(), pane->width(), pane->height()).toImage();
    if (shot.isNull())
        return 0;
    qsizetype count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const int gray = qGray(shot.pixel(x, y));
            count += dark ? gray < 64 : gray > 192;
        }
    return double(count) / (qsizetype(shot.width()) * shot.height());
}

bool showsMostly(QWidget *pane, bool dark) {
    return waitFor([&] { return shareOfPane(pane, dark) > 0.7; }, 10000);
}

} // namespace

class FeedReaderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void headlinesNewestFirstOpenTheirArticles();
    void failingFeedKeepsTheLastGoodHeadlines();
    void darkSkinDarkensOnlyTheNewsPages();

private:
    QString linkAt(const QPoint &position);
    void showSports(int selectorFirst);
    QString articleAddress(const char *file) const { return m_feeds.baseUrl() + QLatin1String(file); }
    // The news server's clean page of that article, where the headlines lead.
    QString cleanAddress(const char *file) const {
        return QStringLiteral("http://127.0.0.1:%1/read/%2.htm")
            .arg(LUMORA_TEST_PRIMARY_PORT)
            .arg(articleKey(articleAddress(file)));
    }

    QTemporaryDir m_dir;
    ScriptedServer m_feeds;
    QProcess m_newsd;
    QByteArray m_newsdErrors;
    std::unique_ptr<ReaderFixture> m_reader;
};

void FeedReaderTest::initTestCase() {
    QVERIFY(m_feeds.listenAny() != 0);
    m_feeds.setRoot(m_dir.filePath("articles"));
    QDir().mkpath(m_dir.filePath("articles"));
    for (const char *name : {"a1", "a2", "a3"}) {
        QFile file(m_dir.filePath(QStringLiteral("articles/%1.htm").arg(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(article(name));
    }
    // In the feed's own order the oldest comes first.
    QByteArray feed =
        "<?xml version='1.0' encoding='utf-8'?><rss version='2.0'><channel><title>澄川日报</title>";
    int hoursAgo = 3;
    for (const char *name : {"a1", "a2", "a3"})
        feed +=
            "<item><title>标题 " + QByteArray(name) + "</title><link>" +
            articleAddress((QByteArray(name) + ".htm").constData()).toLatin1() + "</link><pubDate>" +
            QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursAgo--).toString(Qt::RFC2822Date).toLatin1() +
            "</pubDate><description>摘要</description></item>";
    m_feeds.setRoute("/sports.xml",
                     ScriptedServer::Route::fixed(200, "application/rss+xml", feed + "</channel></rss>"));

    QFile feeds(m_dir.filePath("feeds.conf"));
    QVERIFY(feeds.open(QIODevice::WriteOnly));
    feeds.write("sports.htm " + m_feeds.baseUrl().toLatin1() + "sports.xml\n");
    feeds.close();
    m_newsd.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&m_newsd, &QProcess::readyReadStandardError, this,
            [this] { m_newsdErrors += m_newsd.readAllStandardError(); });
    m_newsd.start(QStringLiteral(NEWSD_BINARY),
                  {"--feeds", feeds.fileName(), "--state", m_dir.filePath("state"), "--refresh", "1",
                   "--port", QString::number(LUMORA_TEST_PRIMARY_PORT), "--port",
                   QString::number(LUMORA_TEST_MIRROR_PORT)});
    QVERIFY2(waitFor([&] { return m_newsdErrors.count("newsd: serving") == 2; }, 10000),
             m_newsdErrors.constData());

    m_reader = std::make_unique<ReaderFixture>();
    m_reader->start();
    QVERIFY(m_reader->waitForBothPanes());
}

void FeedReaderTest::cleanupTestCase() {
    m_reader.reset();
    m_newsd.terminate();
    m_newsd.waitForFinished();
}

QString FeedReaderTest::linkAt(const QPoint &position) {
    QApplication::clipboard()->clear();
    QMenu *menu = openContextMenu(m_reader->web1(), position);
    if (!menu)
        return QStringLiteral("no menu");
    if (!clickMenuItem(menu, QStringLiteral("复制链接地址"))) {
        menu->close();
        return QStringLiteral("no link: ") + menuTexts(menu).join(u',');
    }
    if (!waitFor([] { return !QApplication::clipboard()->text().isEmpty(); }, 10000))
        return QStringLiteral("nothing copied");
    return QApplication::clipboard()->text();
}

// Chooses another category, then 体育, as a user does to see it again.
void FeedReaderTest::showSports(int selectorFirst) {
    QTest::mouseClick(m_reader->selector(selectorFirst), Qt::LeftButton);
    QVERIFY(m_reader->waitForHeadline(QStringLiteral("/news.htm")));
    QTest::mouseClick(m_reader->selector(2), Qt::LeftButton);
    QVERIFY(m_reader->waitForHeadline(QStringLiteral("/sports.htm")));
    QCOMPARE(runState().LastTitle, SentinelTitle);
    QCOMPARE(runState().FailoverCount, 0);
    QuietPeriod::watch(QuietPeriod::kRendererTakesInput);
}

void FeedReaderTest::headlinesNewestFirstOpenTheirArticles() {
    showSports(1);
    QCOMPARE(linkAt(FirstHeadline), cleanAddress("a3.htm"));
    QCOMPARE(linkAt(SecondHeadline), cleanAddress("a2.htm"));
    QCOMPARE(linkAt(ThirdHeadline), cleanAddress("a1.htm"));

    // A click shows the clean page in the article pane, titled with the article's title.
    QSignalSpy titles(m_reader->web2(), &TWebBrowser::OnTitleChange);
    QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, FirstHeadline);
    QSignalSpy &articles = m_reader->web2Completions();
    QVERIFY(waitFor(
        [&] { return !articles.isEmpty() && articles.last().at(0).toString() == cleanAddress("a3.htm"); }));
    QVERIFY(
        waitFor([&] { return !titles.isEmpty() && titles.last().at(0).toString() == QStringLiteral("a3"); }));
    // The headline pane stays on its page.
    QVERIFY(m_reader->web1Completions().last().at(0).toString().endsWith(QLatin1String("/sports.htm")));
    // The built-in skin is light, and so are the pages.
    QVERIFY(showsMostly(m_reader->web1(), false));
    QVERIFY(showsMostly(m_reader->web2(), false));
}

void FeedReaderTest::failingFeedKeepsTheLastGoodHeadlines() {
    m_feeds.setRoute("/sports.xml", ScriptedServer::Route::fixed(500, "text/html", "down"));
    m_newsdErrors.clear();
    QVERIFY(waitFor([&] { return m_newsdErrors.contains("sports.xml: failed: HTTP status 500"); }, 10000));
    showSports(1);
    QCOMPARE(linkAt(FirstHeadline), cleanAddress("a3.htm"));
    QCOMPARE(linkAt(ThirdHeadline), cleanAddress("a1.htm"));
}

void FeedReaderTest::darkSkinDarkensOnlyTheNewsPages() {
    QFile night(QStringLiteral(":/skins/Night.sui"));
    QVERIFY(night.open(QIODevice::ReadOnly));
    m_reader->writeFile(QStringLiteral("skin.sui"), night.readAll());
    m_reader->restart();
    QVERIFY(m_reader->waitForBothPanes());
    showSports(1);
    QVERIFY(showsMostly(m_reader->web1(), true));

    QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, FirstHeadline);
    QSignalSpy &articles = m_reader->web2Completions();
    QVERIFY(waitFor(
        [&] { return !articles.isEmpty() && articles.last().at(0).toString() == cleanAddress("a3.htm"); }));
    QVERIFY(showsMostly(m_reader->web2(), true));
    // So does the next article, followed in the page shown.
    QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, SecondHeadline);
    QVERIFY(waitFor(
        [&] { return !articles.isEmpty() && articles.last().at(0).toString() == cleanAddress("a2.htm"); }));
    QVERIFY(showsMostly(m_reader->web2(), true));

    // The publisher's own page keeps its own (here the engine's white).
    m_reader->web2()->Navigate(articleAddress("a3.htm"));
    QVERIFY(waitFor(
        [&] { return !articles.isEmpty() && articles.last().at(0).toString() == articleAddress("a3.htm"); }));
    QVERIFY(showsMostly(m_reader->web2(), false));
}

LUMORA_TEST_MAIN(FeedReaderTest)
#include "tst_feed_reader.moc"
