// newsd's article pages, seen from outside over loopback: a feed whose items lead to publishers'
// pages, the clean pages newsd makes of them, the addresses it refuses to reach, and articles that
// still open from its state folder once the publisher has gone.
#include "scripted_server.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray Sentence = QStringLiteral("澄川市今年的春季植树活动在城东湿地公园举行").toUtf8();
const QByteArray MenuText = QStringLiteral("网站导航首页").toUtf8();

// A publisher's page: navigation, a script, an ad, then the article with a picture.
QByteArray articlePage() {
    QByteArray paragraphs;
    for (int i = 0; i < 6; ++i)
        paragraphs += "<p>" + Sentence +
                      QStringLiteral("，来自全市各区的三千多名志愿者参加了活动，"
                                     "共种下树苗一万两千余株，第%1段。")
                          .arg(i)
                          .toUtf8() +
                      "</p>\n";
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>春季植树 - 澄川日报</title>"
           "<script>document.title='x'</script></head><body>"
           "<div class=\"nav\"><a href=\"/\">" +
           MenuText +
           "</a> <a href=\"/a\">新闻</a> <a href=\"/b\">体育</a></div>"
           "<div class=\"ad\"><iframe src=\"http://127.0.0.2/ad\"></iframe></div>"
           "<article><h1>春季植树</h1><p class=\"byline\">作者：李明</p>"
           "<img src=\"/pic.png\" alt=\"湿地\">" +
           paragraphs + "<script>track()</script></article></body></html>";
}

QByteArray onePixelPng() {
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
}

struct Reply {
    int status = 0;
    QByteArray body;
    QByteArray location;
    QByteArray policy;
    QByteArray type;
};

} // namespace

class TestNewsdArticles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void headlinesLeadToCleanPages();
    void insideAddressesAreNeverReached();
    void publishedPagesLeadToArticlesWrittenBeside();
    void articlesOpenWithThePublisherGone();
    void cleanup();

private:
    bool startNewsd();
    void stopNewsd();
    Reply get(const QString &path);
    QString readLinkOf(const QByteArray &title);

    QTemporaryDir m_dir;
    ScriptedServer m_publisher;
    ScriptedServer m_inside;     // on 127.0.0.2: nothing may reach it
    ScriptedServer m_insideFeed; // on 127.0.0.3: a feeds-file host inside, whose items name localhost
    QProcess m_newsd;
    QByteArray m_errors;
    QString m_base;
    QNetworkAccessManager m_network;
};

void TestNewsdArticles::initTestCase() {
    QVERIFY(m_publisher.listenAny(QHostAddress(QStringLiteral("127.0.0.1"))) != 0);
    QVERIFY(m_inside.listenAny(QHostAddress(QStringLiteral("127.0.0.2"))) != 0);
    QVERIFY(m_insideFeed.listenAny(QHostAddress(QStringLiteral("127.0.0.3"))) != 0);
    const QByteArray publisher = m_publisher.baseUrl().toLatin1();
    const QByteArray insidePort = QByteArray::number(m_inside.ports().constFirst());
    m_publisher.setRoute("/a1.htm",
                         ScriptedServer::Route::fixed(200, "text/html; charset=utf-8", articlePage()));
    m_publisher.setRoute("/pic.png", ScriptedServer::Route::fixed(200, "image/png", onePixelPng()));
    m_publisher.setRoute("/away.htm",
                         ScriptedServer::Route::redirect("http://127.0.0.2:" + insidePort + "/a.htm"));
    m_inside.setRoute("/a.htm", ScriptedServer::Route::fixed(200, "text/html", articlePage()));

    const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::RFC2822Date).toLatin1();
    QByteArray feed =
        "<?xml version='1.0' encoding='utf-8'?><rss version='2.0'><channel><title>澄川日报</title>";
    const QList<QPair<QByteArray, QByteArray>> items{
        {"春季植树", publisher + "a1.htm"},
        {"直接指向内部", "http://127.0.0.2:" + insidePort + "/a.htm"},
        {"数字写法", "http://2130706434:" + insidePort + "/b.htm"},
        {"十六进制写法", "http://0x7f.0.0.2:" + insidePort + "/c.htm"},
        {"映射写法", "http://[::ffff:7f00:2]:" + insidePort + "/d.htm"},
        {"转向内部", publisher + "away.htm"}};
    for (const auto &[title, link] : items)
        feed += "<item><title>" + title + "</title><link>" + link + "</link><pubDate>" + now +
                "</pubDate></item>";
    m_publisher.setRoute("/feed.xml",
                         ScriptedServer::Route::fixed(200, "application/rss+xml", feed + "</channel></rss>"));

    // The feeds file trusts 127.0.0.3, not what its items name: localhost is this machine.
    m_publisher.setRoute("/secret.htm", ScriptedServer::Route::fixed(200, "text/html", articlePage()));
    m_insideFeed.setRoute("/feed.xml",
                          ScriptedServer::Route::fixed(
                              200, "application/rss+xml",
                              "<?xml version='1.0' encoding='utf-8'?><rss version='2.0'><channel>"
                              "<title>内部</title><item><title>本机名字</title><link>http://localhost:" +
                                  QByteArray::number(m_publisher.ports().constFirst()) +
                                  "/secret.htm</link><pubDate>" + now + "</pubDate></item></channel></rss>"));

    QFile feeds(m_dir.filePath(QStringLiteral("feeds.conf")));
    QVERIFY(feeds.open(QIODevice::WriteOnly));
    feeds.write("sports.htm " + publisher + "feed.xml\n");
    feeds.write("news.htm " + m_insideFeed.baseUrl().toLatin1() + "feed.xml\n");
    QVERIFY(startNewsd());
}

bool TestNewsdArticles::startNewsd() {
    m_errors.clear();
    m_newsd.setProcessChannelMode(QProcess::SeparateChannels);
    disconnect(&m_newsd, nullptr, this, nullptr);
    connect(&m_newsd, &QProcess::readyReadStandardError, this,
            [this] { m_errors += m_newsd.readAllStandardError(); });
    m_newsd.start(QStringLiteral(NEWSD_BINARY),
                  {"--feeds", m_dir.filePath(QStringLiteral("feeds.conf")), "--state",
                   m_dir.filePath(QStringLiteral("state")), "--port", "0"});
    static const QRegularExpression serving(QStringLiteral("serving .* at (http://\\S+)"));
    if (!QTest::qWaitFor([&] { return serving.match(QString::fromUtf8(m_errors)).hasMatch(); }, 10000))
        return false;
    m_base = serving.match(QString::fromUtf8(m_errors)).captured(1);
    return true;
}

void TestNewsdArticles::stopNewsd() {
    m_newsd.terminate();
    if (!m_newsd.waitForFinished(5000))
        m_newsd.kill();
    m_newsd.waitForFinished();
}

void TestNewsdArticles::cleanup() {
    if (QTest::currentTestFailed())
        qWarning("newsd said:\n%s", m_errors.constData());
}

Reply TestNewsdArticles::get(const QString &path) {
    QNetworkRequest request(QUrl(m_base + path));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_network.get(request);
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 15000))
        reply->abort();
    Reply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                 reply->rawHeader("Location"), reply->rawHeader("Content-Security-Policy"),
                 reply->rawHeader("Content-Type")};
    reply->deleteLater();
    return result;
}

// The address the headline page gives for the headline with this title.
QString TestNewsdArticles::readLinkOf(const QByteArray &title) {
    const QString page = QString::fromUtf8(get(QStringLiteral("sports.htm")).body);
    const QRegularExpression link(QStringLiteral("<a href=\"([^\"]*)\"[^>]*>") + QString::fromUtf8(title) +
                                  u'<');
    return link.match(page).captured(1);
}

void TestNewsdArticles::headlinesLeadToCleanPages() {
    QString link;
    QVERIFY(QTest::qWaitFor([&] { return !(link = readLinkOf("春季植树")).isEmpty(); }, 15000));
    QVERIFY2(link.startsWith(QStringLiteral("read/")) && link.endsWith(QStringLiteral(".htm")),
             qPrintable(link));

    const Reply article = get(link);
    QCOMPARE(article.status, 200);
    QVERIFY(article.body.contains(Sentence));
    QVERIFY(article.body.contains(QStringLiteral("阅读原文").toUtf8()));
    QVERIFY(!article.body.contains(MenuText));
    QVERIFY(!article.body.contains("<script"));
    QVERIFY(!article.body.contains("<iframe"));
    QVERIFY2(article.policy.contains("img-src 'self'") && article.policy.startsWith("default-src 'none'") &&
                 !article.policy.contains("script"),
             article.policy.constData());

    // Its picture comes from newsd, checked to be one.
    static const QRegularExpression image(QStringLiteral("<img[^>]* src=\"([^\"]+)\""));
    const QString source = image.match(QString::fromUtf8(article.body)).captured(1);
    QVERIFY2(!source.isEmpty() && !source.contains(u':'), article.body.constData());
    const Reply picture = get(QStringLiteral("read/") + source);
    QCOMPARE(picture.status, 200);
    QCOMPARE(picture.body, onePixelPng());
    QCOMPARE(picture.type, QByteArray("image/png"));
}

void TestNewsdArticles::insideAddressesAreNeverReached() {
    for (const char *title : {"直接指向内部", "数字写法", "十六进制写法", "映射写法", "转向内部"}) {
        QString link;
        QVERIFY(QTest::qWaitFor([&] { return !(link = readLinkOf(title)).isEmpty(); }, 15000));
        const Reply answer = get(link);
        QVERIFY2(answer.location.isEmpty() || !answer.location.contains("127.0.0.2"), title);
        QVERIFY2(!answer.body.contains(Sentence), title);
        if (answer.status == 200)
            QVERIFY2(answer.body.contains(QStringLiteral("内部网络").toUtf8()), answer.body.constData());
    }
    QVERIFY(m_inside.requests().isEmpty());

    // A feed inside whose item names localhost: nothing reaches this machine's publisher for it.
    QString local;
    QVERIFY(QTest::qWaitFor(
        [&] {
            static const QRegularExpression link(QStringLiteral("<a href=\"([^\"]*)\"[^>]*>本机名字<"));
            local = link.match(QString::fromUtf8(get(QStringLiteral("news.htm")).body)).captured(1);
            return !local.isEmpty();
        },
        15000));
    const Reply answer = get(local);
    QCOMPARE(answer.status, 200);
    QVERIFY2(answer.body.contains(QStringLiteral("内部网络").toUtf8()) && answer.body.contains("localhost"),
             answer.body.constData());
    for (const auto &request : m_publisher.requests())
        QVERIFY2(!request.target.contains("secret"), request.target.constData());
    QVERIFY(m_errors.contains("refused to fetch articles from"));
    // The status page counts the refusals of the feed.
    QVERIFY(QString::fromUtf8(get(QStringLiteral("status.htm")).body)
                .contains(QStringLiteral("篇文章指向内部网络")));
}

void TestNewsdArticles::publishedPagesLeadToArticlesWrittenBeside() {
    // A state folder of its own: the articles are fetched during the round, and waited for.
    QProcess once;
    once.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString out = m_dir.filePath(QStringLiteral("out"));
    once.start(QStringLiteral(NEWSD_BINARY),
               {"--feeds", m_dir.filePath(QStringLiteral("feeds.conf")), "--state",
                m_dir.filePath(QStringLiteral("state-once")), "--out", out, "--once"});
    QVERIFY(QTest::qWaitFor([&] { return once.state() == QProcess::NotRunning; }, 60000));
    QCOMPARE(once.exitCode(), 0);

    QFile page(QDir(out).filePath(QStringLiteral("sports.htm")));
    QVERIFY(page.open(QIODevice::ReadOnly));
    static const QRegularExpression link(QStringLiteral("<a href=\"(read/[^\"]*)\"[^>]*>春季植树<"));
    const QString written = link.match(QString::fromUtf8(page.readAll())).captured(1);
    QVERIFY2(!written.isEmpty(), "the written headline leads to the publisher");
    QFile article(QDir(out).filePath(written));
    QVERIFY(article.open(QIODevice::ReadOnly));
    QVERIFY(article.readAll().contains(Sentence));
}

void TestNewsdArticles::articlesOpenWithThePublisherGone() {
    QString link;
    QVERIFY(QTest::qWaitFor([&] { return !(link = readLinkOf("春季植树")).isEmpty(); }, 15000));
    QVERIFY(get(link).body.contains(Sentence));
    stopNewsd();
    m_publisher.close();
    QVERIFY(startNewsd());
    const Reply article = get(link);
    QCOMPARE(article.status, 200);
    QVERIFY(article.body.contains(Sentence));
    stopNewsd();
}

QTEST_GUILESS_MAIN(TestNewsdArticles)
#include "tst_newsd_articles.moc"
