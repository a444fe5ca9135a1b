// newsd run as a program, seen from outside: the pages it writes to a folder, what --dump-feed
// prints, and the server started by its first request through socket activation.
#include "scripted_server.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray fixture(const QString &name) {
    QFile file(QStringLiteral(FIXTURES_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray FirstHeadline = QStringLiteral("女排联赛：澄川队三比零取胜").toUtf8();

quint16 freePort() {
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

QString commandOf(qint64 pid) {
    return QString::fromLatin1(readFile(QStringLiteral("/proc/%1/comm").arg(pid))).trimmed();
}

} // namespace

class TestNewsdFeeds : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void outOnceWritesEveryPageAtomically();
    void dumpFeedPrintsItems_data();
    void dumpFeedPrintsItems();
    void firstRequestStartsTheServer();

private:
    void writeFeeds(const QByteArray &lines) const;
    int runNewsd(const QStringList &arguments, QByteArray *out = nullptr, QByteArray *err = nullptr) const;
    QByteArray feedAddress(const QByteArray &path) const {
        return m_feeds.baseUrl().toLatin1() + path.mid(1);
    }
    QString path(const QString &name) const { return m_dir->filePath(name); }

    ScriptedServer m_feeds;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestNewsdFeeds::initTestCase() {
    QVERIFY(m_feeds.listenAny() != 0);
    m_feeds.setRoute("/sports.xml",
                     ScriptedServer::Route::fixed(200, "application/rss+xml", fixture("rss2-utf8.xml")));
    m_feeds.setRoute("/gb.xml",
                     ScriptedServer::Route::fixed(200, "text/xml", fixture("gbk-http-header-only.xml")));
    m_feeds.setRoute("/gb-charset.xml", ScriptedServer::Route::fixed(200, "text/xml; charset=GBK",
                                                                     fixture("gbk-http-header-only.xml")));
}

void TestNewsdFeeds::init() {
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestNewsdFeeds::writeFeeds(const QByteArray &lines) const {
    QFile file(path("feeds.conf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines);
}

// Runs newsd to its end while this process's event loop serves the feeds.
int TestNewsdFeeds::runNewsd(const QStringList &arguments, QByteArray *out, QByteArray *err) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Shanghai"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(NEWSD_BINARY), arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (out)
        *out = process.readAllStandardOutput();
    if (err)
        *err = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void TestNewsdFeeds::outOnceWritesEveryPageAtomically() {
    writeFeeds("# 澄川日报\nsports.htm " + feedAddress("/sports.xml") + "\nnot-a-page.htm " +
               feedAddress("/x") + "\n\njingji.htm gopher://x/\njingji.htm " +
               feedAddress("/gb-charset.xml") + "\n");
    QByteArray err;
    QCOMPARE(runNewsd({"--feeds", path("feeds.conf"), "--links", "original", "--fresh-days", "0", "--out",
                       path("out"), "--once"},
                      nullptr, &err),
             0);
    QVERIFY2(err.contains("feeds.conf: line 3: \"not-a-page.htm\""), err.constData());
    QVERIFY2(err.contains("feeds.conf: line 5: \"gopher://x/\""), err.constData());
    QStringList expected{"status.htm"};
    for (const char *page : {"news.htm", "sports.htm", "yule.htm", "games.htm", "tech.htm", "edu.htm",
                             "jingji.htm", "house.htm", "travel.htm", "auto.htm", "lady.htm"})
        expected << QString::fromLatin1(page);
    expected.sort();
    QCOMPARE(QDir(path("out")).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    QVERIFY(readFile(path("out/sports.htm")).contains(FirstHeadline));
    QVERIFY(readFile(path("out/jingji.htm")).contains(QStringLiteral("国务院常务会议召开").toUtf8()));
    QVERIFY(readFile(path("out/news.htm")).contains("<title>vorn</title>"));

    // A reader that has the old page open reads it whole, while the new one takes its name.
    const int old = ::open(QFile::encodeName(path("out/sports.htm")).constData(), O_RDONLY);
    QVERIFY(old >= 0);
    m_feeds.setRoute("/sports.xml",
                     ScriptedServer::Route::fixed(200, "application/rss+xml", fixture("atom.xml")));
    QCOMPARE(runNewsd({"--feeds", path("feeds.conf"), "--links", "original", "--fresh-days", "0", "--out",
                       path("out"), "--once"}),
             0);
    m_feeds.setRoute("/sports.xml",
                     ScriptedServer::Route::fixed(200, "application/rss+xml", fixture("rss2-utf8.xml")));
    QByteArray before(64 * 1024, '\0');
    const ssize_t size = ::read(old, before.data(), before.size());
    ::close(old);
    before.truncate(qMax<ssize_t>(0, size));
    QVERIFY(before.contains(FirstHeadline) && before.endsWith("</html>\n"));
    const QByteArray after = readFile(path("out/sports.htm"));
    QVERIFY(after.contains(QStringLiteral("量子计算").toUtf8()) && !after.contains(FirstHeadline));
    QCOMPARE(QDir(path("out")).entryList(QDir::Files | QDir::Hidden).size(), expected.size());
}

void TestNewsdFeeds::dumpFeedPrintsItems_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("firstLine");
    QTest::addColumn<int>("lines");
    const QByteArray first =
        QStringLiteral("{\"link\":\"https://news.example.org/sports/a1.htm\",\"published\":"
                       "\"2024-06-01T10:30:00+08:00\",\"summary\":\"澄川队在主场三比零战胜对手。\","
                       "\"title\":\"女排联赛：澄川队三比零取胜\"}")
            .toUtf8();
    QTest::newRow("file") << QStringLiteral(FIXTURES_DIR "/rss2-utf8.xml") << first << 3;
    QTest::newRow("address") << QString::fromLatin1(feedAddress("/sports.xml")) << first << 3;
    QTest::newRow("charset only in the HTTP header")
        << QString::fromLatin1(feedAddress("/gb-charset.xml"))
        << QStringLiteral("{\"link\":\"http://header.example.cn/1\",\"published\":null,\"summary\":\"\","
                          "\"title\":\"国务院常务会议召开\"}")
               .toUtf8()
        << 1;
}

void TestNewsdFeeds::dumpFeedPrintsItems() {
    QFETCH(QString, source);
    QFETCH(QByteArray, firstLine);
    QFETCH(int, lines);
    QByteArray out;
    QCOMPARE(runNewsd({"--dump-feed", source}, &out), 0);
    const QList<QByteArray> printed = out.trimmed().split('\n');
    QCOMPARE(printed.size(), lines);
    QCOMPARE(printed.first(), firstLine);
    for (const QByteArray &line : printed)
        QVERIFY(QJsonDocument::fromJson(line).isObject());
    QByteArray err;
    QCOMPARE(runNewsd({"--dump-feed", QStringLiteral(FIXTURES_DIR "/not-a-feed.html")}, nullptr, &err), 1);
    QVERIFY(err.contains("not an RSS or Atom feed"));
}

void TestNewsdFeeds::firstRequestStartsTheServer() {
    const QString activate = QStandardPaths::findExecutable(QStringLiteral("systemd-socket-activate"));
    if (activate.isEmpty())
        QSKIP("systemd-socket-activate is not installed (Debian package systemd)");
    writeFeeds("sports.htm " + feedAddress("/sports.xml") + "\n");
    m_feeds.setDelay("/sports.xml", 300);
    m_feeds.clearRequests();
    const quint16 primary = freePort();
    const quint16 mirror = freePort();
    QProcess service;
    service.start(activate,
                  {"-l", QStringLiteral("127.0.0.1:%1").arg(primary), "-l",
                   QStringLiteral("127.0.0.1:%1").arg(mirror), QStringLiteral(NEWSD_BINARY), "--feeds",
                   path("feeds.conf"), "--links", "original", "--fresh-days", "0", "--state", path("state")});
    QVERIFY(service.waitForStarted());
    auto cleanup = qScopeGuard([&] {
        service.kill();
        service.waitForFinished();
        m_feeds.setDelay("/sports.xml", 0);
    });
    // Listening on both, but nothing started and nothing fetched until a request comes.
    QByteArray said;
    QVERIFY(QTest::qWaitFor(
        [&] {
            said += service.readAllStandardError();
            return said.count("Listening on") == 2;
        },
        5000));
    QTest::qWait(300);
    QCOMPARE(commandOf(service.processId()), QStringLiteral("systemd-socket-"));
    QVERIFY(m_feeds.requests().isEmpty());
    QNetworkAccessManager network;

    for (const quint16 port : {mirror, primary}) {
        std::unique_ptr<QNetworkReply> reply(
            network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/sports.htm").arg(port)))));
        QVERIFY(QTest::qWaitFor([&] { return reply->isFinished(); }, 15000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        const QByteArray page = reply->readAll();
        QVERIFY2(page.contains(FirstHeadline), page.constData());
        QVERIFY(reply->rawHeader("Content-Security-Policy").startsWith("default-src 'none'"));
    }
    QCOMPARE(commandOf(service.processId()), QStringLiteral("newsd"));
    QCOMPARE(m_feeds.requests().size(), 1);
}

QTEST_GUILESS_MAIN(TestNewsdFeeds)
#include "tst_newsd_feeds.moc"
