// One fetch against a scripted server that answers as real servers do, and as broken ones do.
#include "feed_fetch/feed_fetch.h"
#include "safe_fetch/safe_fetcher.h"
#include "scripted_server.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

using Kind = FetchFailure::Kind;
using Outcome = FetchResult::Outcome;

QByteArray fixture(const QString &name) {
    QFile file(QStringLiteral(FIXTURES_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Limits small enough for a test to reach them quickly.
FetchLimits testLimits() {
    FetchLimits limits;
    limits.timeoutMs = 1500;
    limits.maxBytes = 256 * 1024;
    return limits;
}

} // namespace

class TestFeedFetch : public QObject {
    Q_OBJECT

private slots:
    void init();
    void answers_data();
    void answers();
    void conditionalRequests_data();
    void conditionalRequests();
    void gzipIsDecompressed();
    void redirectsAreFollowedToFive();
    void redirectInsideIsRefused();

private:
    FetchResult fetch(const QByteArray &path, const QByteArray &etag = {},
                      const QByteArray &lastModified = {});

    std::unique_ptr<ScriptedServer> m_server;
    SafeFetcher m_network{feedUserAgent()};
};

void TestFeedFetch::init() {
    m_server = std::make_unique<ScriptedServer>();
    QVERIFY(m_server->listenAny() != 0);
}

FetchResult TestFeedFetch::fetch(const QByteArray &path, const QByteArray &etag,
                                 const QByteArray &lastModified) {
    const QUrl url(m_server->baseUrl() + QString::fromLatin1(path.mid(1)));
    auto *fetch = new FeedFetch(&m_network, url, etag, lastModified, testLimits());
    QSignalSpy finished(fetch, &FeedFetch::finished);
    if (!finished.wait(10000))
        return {};
    return finished.first().first().value<FetchResult>();
}

void TestFeedFetch::answers_data() {
    QTest::addColumn<ScriptedServer::Route>("route");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("detail");
    const QByteArray feed = fixture(QStringLiteral("rss2-utf8.xml"));
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    row("200") << ScriptedServer::Route::fixed(200, "application/rss+xml", feed) << 0 << int(Outcome::Fetched)
               << int(Kind::None) << QString();
    row("wrong type is still read") << ScriptedServer::Route::fixed(200, "image/png", feed) << 0
                                    << int(Outcome::Fetched) << int(Kind::None) << QString();
    row("500") << ScriptedServer::Route::fixed(500, "text/html", "oops") << 0 << int(Outcome::Failed)
               << int(Kind::HttpStatus) << QStringLiteral("500");
    row("404") << ScriptedServer::Route::fixed(404, "text/html", "gone") << 0 << int(Outcome::Failed)
               << int(Kind::HttpStatus) << QStringLiteral("404");
    row("slow") << ScriptedServer::Route::fixed(200, "application/rss+xml", feed) << 3000
                << int(Outcome::Failed) << int(Kind::TimedOut) << QString();
    row("no answer") << ScriptedServer::Route::hang() << 0 << int(Outcome::Failed) << int(Kind::TimedOut)
                     << QString();
    row("endless, slowly") << ScriptedServer::Route::endless("application/rss+xml", "<item>", 50) << 0
                           << int(Outcome::Failed) << int(Kind::TimedOut) << QString();
    row("endless, fast") << ScriptedServer::Route::endless("application/rss+xml", QByteArray(8192, 'x'), 0)
                         << 0 << int(Outcome::Failed) << int(Kind::TooLarge) << QStringLiteral("> 256 KiB");
    row("too large, said in advance")
        << ScriptedServer::Route::fixed(200, "application/rss+xml", QByteArray(300 * 1024, ' ')) << 0
        << int(Outcome::Failed) << int(Kind::TooLarge) << QStringLiteral("300 KiB");
    row("redirect loop") << ScriptedServer::Route::redirect("/case") << 0 << int(Outcome::Failed)
                         << int(Kind::TooManyRedirects) << QString();
    row("redirect to ftp") << ScriptedServer::Route::redirect("ftp://127.0.0.1/feed.xml") << 0
                           << int(Outcome::Failed) << int(Kind::NotWebAddress) << QString();
    row("redirect to a file") << ScriptedServer::Route::redirect("file:///etc/passwd") << 0
                              << int(Outcome::Failed) << int(Kind::NotWebAddress) << QString();
    row("garbage") << ScriptedServer::Route::garbage() << 0 << int(Outcome::Failed) << int(Kind::Network)
                   << QString();
    row("closed without an answer") << ScriptedServer::Route::closeImmediately() << 0 << int(Outcome::Failed)
                                    << int(Kind::Network) << QString();
}

void TestFeedFetch::answers() {
    QFETCH(ScriptedServer::Route, route);
    QFETCH(int, delayMs);
    QFETCH(int, outcome);
    QFETCH(int, failure);
    QFETCH(QString, detail);
    m_server->setRoute("/case", route);
    m_server->setDelay("/case", delayMs);
    const FetchResult result = fetch("/case");
    QCOMPARE(int(result.failure.kind), failure);
    QCOMPARE(int(result.outcome), outcome);
    if (!detail.isEmpty())
        QCOMPARE(result.failure.detail, detail);
    if (outcome == int(Outcome::Fetched))
        QCOMPARE(result.body, fixture(QStringLiteral("rss2-utf8.xml")));
    // One request: no retry, no burst. (Where a connection closed without an answer, Qt itself
    // connects again a few times; the redirect limit is counted in redirectsAreFollowedToFive.)
    if (failure != int(Kind::Network) && failure != int(Kind::TooManyRedirects))
        QCOMPARE(m_server->requests().size(), 1);
    for (const ScriptedServer::Request &request : m_server->requests())
        QVERIFY(request.header("User-Agent").startsWith("Lumora-newsd/"));
}

void TestFeedFetch::conditionalRequests_data() {
    QTest::addColumn<QByteArray>("validator");
    QTest::newRow("ETag") << QByteArray("ETag");
    QTest::newRow("Last-Modified") << QByteArray("Last-Modified");
}

void TestFeedFetch::conditionalRequests() {
    QFETCH(QByteArray, validator);
    const QByteArray value =
        validator == "ETag" ? QByteArray("\"v1\"") : QByteArray("Sat, 01 Jun 2024 08:00:00 GMT");
    m_server->setRoute("/feed.xml", ScriptedServer::Route::fixed(200, "application/rss+xml", "<rss/>",
                                                                 {{validator, value}}));
    const FetchResult first = fetch("/feed.xml");
    QCOMPARE(int(first.outcome), int(Outcome::Fetched));
    QCOMPARE(validator == "ETag" ? first.etag : first.lastModified, value);

    const FetchResult second =
        validator == "ETag" ? fetch("/feed.xml", first.etag) : fetch("/feed.xml", {}, first.lastModified);
    QCOMPARE(int(second.outcome), int(Outcome::NotModified));
    const ScriptedServer::Request request = m_server->requests().last();
    QCOMPARE(request.header(validator == "ETag" ? "If-None-Match" : "If-Modified-Since"), value);
}

void TestFeedFetch::gzipIsDecompressed() {
    m_server->setRoute("/feed.xml", ScriptedServer::Route::fixed(200, "application/rss+xml",
                                                                 fixture(QStringLiteral("rss2-utf8.xml.gz")),
                                                                 {{"Content-Encoding", "gzip"}}));
    const FetchResult result = fetch("/feed.xml");
    QCOMPARE(int(result.outcome), int(Outcome::Fetched));
    QCOMPARE(result.body, fixture(QStringLiteral("rss2-utf8.xml")));
    QVERIFY(m_server->requests().first().header("Accept-Encoding").contains("gzip"));
}

void TestFeedFetch::redirectsAreFollowedToFive() {
    for (int i = 0; i < 6; ++i)
        m_server->setRoute("/r" + QByteArray::number(i),
                           ScriptedServer::Route::redirect("/r" + QByteArray::number(i + 1)));
    m_server->setRoute("/r6", ScriptedServer::Route::fixed(200, "application/rss+xml", "<rss/>"));
    FetchResult result = fetch("/r1"); // five redirects
    QCOMPARE(int(result.outcome), int(Outcome::Fetched));
    QVERIFY(result.finalAddress.toString().endsWith(QLatin1String("/r6")));
    result = fetch("/r0"); // six
    QCOMPARE(int(result.failure.kind), int(Kind::TooManyRedirects));
}

// The feeds file trusts the feed's own host, not where its redirects lead.
void TestFeedFetch::redirectInsideIsRefused() {
    ScriptedServer inside;
    QVERIFY(inside.listenAny(QHostAddress(QStringLiteral("127.0.0.2"))) != 0);
    m_server->setRoute("/feed.xml",
                       ScriptedServer::Route::redirect(inside.baseUrl().toLatin1() + "feed.xml"));
    const FetchResult result = fetch("/feed.xml");
    QCOMPARE(int(result.failure.kind), int(FetchFailure::Kind::InsideAddress));
    QVERIFY(result.failure.detail.contains(QStringLiteral("127.0.0.2")));
    QVERIFY(inside.requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestFeedFetch)
#include "tst_feed_fetch.moc"
