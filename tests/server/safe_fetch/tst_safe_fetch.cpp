// Fetches against real servers on loopback addresses. A fetch that must be refused is refused
// before any connection: the server it names, watched on its own address, sees no connection.
#include "quiet_period.h"
#include "recording_server.h"
#include "safe_fetch/safe_fetch.h"
#include "safe_fetch/safe_fetcher.h"
#include "wait_for.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTest>

#include <memory>

namespace {

using Kind = SafeFetchFailure::Kind;
using Reason = SafeFetchFailure::Reason;

const QByteArray kUserAgent = "newsd/1.21 (+news reader; article fetcher)";
const QHostAddress kTrustedAddress(QStringLiteral("127.0.0.1"));
const QHostAddress kInsideAddress(QStringLiteral("127.0.0.2"));
const QHostAddress kProxyAddress(QStringLiteral("127.0.0.3"));

FetchTrust trustHost(const QString &host) {
    FetchTrust trust;
    trust.trustedHosts.insert(host);
    return trust;
}

QByteArray fixture(const QString &name) {
    QFile file(QStringLiteral(FIXTURES_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

SafeFetchLimits testLimits() {
    SafeFetchLimits limits;
    limits.timeoutMs = 5000;
    limits.maxBytes = 64 * 1024;
    return limits;
}

} // namespace

class TestSafeFetch : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fetchesWhatTrustAllows_data();
    void fetchesWhatTrustAllows();
    void sendsAndReturnsHeaders();
    void tlsIsCheckedAgainstTheName_data();
    void tlsIsCheckedAgainstTheName();
    void connectsOnlyToCheckedAddresses_data();
    void connectsOnlyToCheckedAddresses();
    void refusedBeforeAnyConnection_data();
    void refusedBeforeAnyConnection();
    void redirectsAreCheckedLikeRequests_data();
    void redirectsAreCheckedLikeRequests();
    void redirectsStopAfterFive_data();
    void redirectsStopAfterFive();
    void bodyOverTheCapFails_data();
    void bodyOverTheCapFails();
    void slowServerTimesOut();
    void fetcherGoneMidFetch();
    void answersOtherThanSuccess_data();
    void answersOtherThanSuccess();
    void proxyIsAskedOnlyForAllowedTargets_data();
    void proxyIsAskedOnlyForAllowedTargets();

private:
    SafeFetchResult fetch(const QString &url, const FetchTrust &trust,
                          const SafeFetchLimits &limits = testLimits(), const RawHeaders &headers = {},
                          const ProxyRoute &proxies = {});
    // url with %1 as the trusted server's port and %2 as the inside server's.
    QString withPorts(QString url) const;

    QHash<QString, QList<QHostAddress>> m_resolved; // the fetcher's resolve overrides
    std::unique_ptr<RecordingServer> m_trusted;     // on 127.0.0.1
    std::unique_ptr<RecordingServer> m_inside;      // on 127.0.0.2
};

void TestSafeFetch::init() {
    m_trusted = std::make_unique<RecordingServer>(kTrustedAddress);
    m_inside = std::make_unique<RecordingServer>(kInsideAddress);
    QVERIFY(m_trusted->isListening());
    QVERIFY(m_inside->isListening());
    m_trusted->setAnswer("/page", RecordingServer::page("trusted page"));
    m_inside->setAnswer("/page", RecordingServer::page("inside page"));
}

void TestSafeFetch::cleanup() {
    m_resolved.clear();
    m_trusted.reset();
    m_inside.reset();
}

QString TestSafeFetch::withPorts(QString url) const {
    url.replace(QLatin1String("%1"), QString::number(m_trusted->port()));
    url.replace(QLatin1String("%2"), QString::number(m_inside->port()));
    return url;
}

SafeFetchResult TestSafeFetch::fetch(const QString &url, const FetchTrust &trust,
                                     const SafeFetchLimits &limits, const RawHeaders &headers,
                                     const ProxyRoute &proxies) {
    SafeFetcher fetcher(kUserAgent, proxies);
    for (auto it = m_resolved.cbegin(); it != m_resolved.cend(); ++it)
        fetcher.setResolveOverride(it.key(), it.value());
    SafeFetch *fetch = fetcher.fetch({QUrl(withPorts(url)), trust, headers, limits});
    QSignalSpy finished(fetch, &SafeFetch::finished);
    if (!finished.wait(limits.timeoutMs + 5000)) {
        SafeFetchResult never;
        never.failure.detail = QStringLiteral("never finished");
        return never;
    }
    return finished.first().first().value<SafeFetchResult>();
}

void TestSafeFetch::fetchesWhatTrustAllows_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("trustedHost");
    QTest::addColumn<QString>("trustedAddress");
    QTest::addColumn<QString>("hostHeader");
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    row("trusted address") << "http://127.0.0.1:%1/page"
                           << "127.0.0.1"
                           << ""
                           << "127.0.0.1:%1";
    row("trusted address in octal") << "http://0177.0.0.1:%1/page"
                                    << "127.0.0.1"
                                    << ""
                                    << "127.0.0.1:%1";
    row("trusted address in two parts") << "http://127.1:%1/page"
                                        << "127.0.0.1"
                                        << ""
                                        << "127.0.0.1:%1";
    row("trusted address, IPv4-mapped") << "http://[::ffff:7f00:1]:%1/page"
                                        << "127.0.0.1"
                                        << ""
                                        << "127.0.0.1:%1";
    row("trusted name") << "http://localhost:%1/page"
                        << "localhost"
                        << ""
                        << "localhost:%1";
    row("the feed's own address") << "http://localhost:%1/page"
                                  << ""
                                  << "127.0.0.1"
                                  << "localhost:%1";
}

void TestSafeFetch::fetchesWhatTrustAllows() {
    QFETCH(QString, url);
    QFETCH(QString, trustedHost);
    QFETCH(QString, trustedAddress);
    QFETCH(QString, hostHeader);
    FetchTrust trust;
    if (!trustedHost.isEmpty())
        trust.trustedHosts.insert(trustedHost);
    if (!trustedAddress.isEmpty())
        trust.trustedAddresses.append(QHostAddress(trustedAddress));
    const SafeFetchResult result = fetch(url, trust);
    QVERIFY2(result.ok(), qPrintable(result.failure.describe()));
    QCOMPARE(result.body, QByteArray("trusted page"));
    QCOMPARE(result.peerAddress, kTrustedAddress);
    QCOMPARE(result.finalUrl, QUrl(withPorts(url)));
    QCOMPARE(m_trusted->requests().size(), 1);
    // Connected to the address, asked for the name.
    QCOMPARE(m_trusted->requests().first().header("Host"), withPorts(hostHeader).toLatin1());
    QCOMPARE(m_trusted->requests().first().target, QByteArray("/page"));
    QCOMPARE(m_inside->connections(), 0);
}

void TestSafeFetch::sendsAndReturnsHeaders() {
    RecordingServer::Answer answer = RecordingServer::page("<p>新闻</p>", "text/html; Charset=\"GB2312\"");
    answer.headers.append(qMakePair(QByteArray("ETag"), QByteArray("\"v2\"")));
    m_trusted->setAnswer("/article", answer);
    const RawHeaders headers = {
        {"If-None-Match", "\"v1\""}, {"Host", "evil.example"}, {"User-Agent", "other"}};
    const SafeFetchResult result =
        fetch(QStringLiteral("http://127.0.0.1:%1/article"), trustHost("127.0.0.1"), testLimits(), headers);
    QVERIFY2(result.ok(), qPrintable(result.failure.describe()));
    QCOMPARE(result.status, 200);
    QCOMPARE(result.contentType, QByteArray("text/html; Charset=\"GB2312\""));
    QCOMPARE(result.charset, QByteArray("gb2312"));
    QCOMPARE(result.header("etag"), QByteArray("\"v2\""));
    QCOMPARE(result.body, QByteArray("<p>新闻</p>"));
    const RecordingServer::Request request = m_trusted->requests().value(0);
    QCOMPARE(request.header("If-None-Match"), QByteArray("\"v1\""));
    QCOMPARE(request.header("User-Agent"), kUserAgent);
    QCOMPARE(request.header("Host"), "127.0.0.1:" + QByteArray::number(m_trusted->port()));
}

void TestSafeFetch::tlsIsCheckedAgainstTheName_data() {
    QTest::addColumn<QString>("certifiedName");
    QTest::addColumn<bool>("fetched");
    QTest::newRow("certificate for the name") << "localhost" << true;
    QTest::newRow("certificate for another name") << "other.example" << false;
}

void TestSafeFetch::tlsIsCheckedAgainstTheName() {
    QFETCH(QString, certifiedName);
    QFETCH(bool, fetched);
    const QSslCertificate localhost(fixture(QStringLiteral("localhost.pem")));
    const QSslCertificate other(fixture(QStringLiteral("other.example.pem")));
    QVERIFY(!localhost.isNull() && !other.isNull());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certifiedName == u"localhost" ? localhost : other);
    tls.setPrivateKey(QSslKey(fixture(certifiedName + QStringLiteral(".key")), QSsl::Ec));
    QVERIFY(!tls.privateKey().isNull());
    // Were HTTP/2 offered, the server would pick it, and its HTTP/1.1 answer would not be read.
    tls.setAllowedNextProtocols({"h2", "http/1.1"});
    RecordingServer server(kTrustedAddress, 0, tls);
    QVERIFY(server.isListening());
    server.setAnswer("/page", RecordingServer::page("over TLS"));
    // Both certificates are trusted: only the name they are for decides.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    const auto restore = qScopeGuard([&saved] { QSslConfiguration::setDefaultConfiguration(saved); });
    QSslConfiguration client = saved;
    client.addCaCertificates({localhost, other});
    QSslConfiguration::setDefaultConfiguration(client);

    const SafeFetchResult result =
        fetch(QStringLiteral("https://localhost:%1/page").arg(server.port()), trustHost("localhost"));
    QVERIFY2(result.ok() == fetched, qPrintable(result.failure.describe()));
    if (fetched) {
        QCOMPARE(result.body, QByteArray("over TLS"));
        QCOMPARE(result.peerAddress, kTrustedAddress);
        QCOMPARE(server.requests().value(0).header("Host"), "localhost:" + QByteArray::number(server.port()));
    } else {
        QCOMPARE(int(result.failure.kind), int(Kind::NetworkError));
        QVERIFY(server.requests().isEmpty());
    }
}

void TestSafeFetch::connectsOnlyToCheckedAddresses_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QStringList>("resolvesTo");
    QTest::addColumn<QString>("trustedHost");
    QTest::addColumn<QString>("trustedAddress");
    QTest::addColumn<QByteArray>("body"); // empty: refused
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    // The names are overridden; were the name looked up again when connecting, the hosts file's
    // answer, 127.0.0.1, would serve it.
    row("the address checked, not a new lookup") << "localhost" << QStringList{"127.0.0.2"} << "localhost"
                                                 << "" << QByteArray("other page");
    row("allowed address second") << "localhost" << QStringList{"127.0.0.2", "127.0.0.1"} << ""
                                  << "127.0.0.1" << QByteArray("trusted page");
    row("allowed address first") << "localhost" << QStringList{"127.0.0.1", "127.0.0.2"} << ""
                                 << "127.0.0.1" << QByteArray("trusted page");
    row("no allowed address") << "localhost" << QStringList{"127.0.0.2", "::1"} << ""
                              << "127.0.0.1" << QByteArray();
    // Nothing listens on 127.0.0.4: the next allowed address is tried.
    row("first allowed address refuses")
        << "localhost" << QStringList{"127.0.0.4", "127.0.0.1"} << "localhost"
        << "" << QByteArray("trusted page");
}

void TestSafeFetch::connectsOnlyToCheckedAddresses() {
    QFETCH(QString, host);
    QFETCH(QStringList, resolvesTo);
    QFETCH(QString, trustedHost);
    QFETCH(QString, trustedAddress);
    QFETCH(QByteArray, body);
    // On the trusted server's port, so that a connection to the wrong address would reach it.
    RecordingServer other(kInsideAddress, m_trusted->port());
    QVERIFY(other.isListening());
    other.setAnswer("/page", RecordingServer::page("other page"));
    for (const QString &address : resolvesTo)
        m_resolved[host].append(QHostAddress(address));
    FetchTrust trust = trustedHost.isEmpty() ? FetchTrust() : trustHost(trustedHost);
    if (!trustedAddress.isEmpty())
        trust.trustedAddresses.append(QHostAddress(trustedAddress));
    const SafeFetchResult result = fetch("http://" + host + ":%1/page", trust);
    QCOMPARE(result.body, body);
    if (body.isEmpty()) {
        QCOMPARE(int(result.failure.reason), int(Reason::InsideAddress));
        QuietPeriod::watch(QuietPeriod::kNoRequest);
    }
    const bool fromOther = body == "other page";
    QCOMPARE(other.connections(), fromOther ? 1 : 0);
    QCOMPARE(m_trusted->connections(), body == "trusted page" ? 1 : 0);
    if (!body.isEmpty()) {
        const RecordingServer::Request request = (fromOther ? other : *m_trusted).requests().value(0);
        QCOMPARE(request.header("Host"), host.toLatin1() + ':' + QByteArray::number(m_trusted->port()));
    }
}

void TestSafeFetch::refusedBeforeAnyConnection_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("trustedHost");
    QTest::addColumn<bool>("allowPrivate");
    QTest::addColumn<QString>("refusedAddress");
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    // Each a way to write 127.0.0.2, the inside server, while only 127.0.0.1 is trusted.
    row("127.0.0.2") << "http://127.0.0.2:%2/page"
                     << "127.0.0.1" << false << "127.0.0.2";
    row("one number") << "http://2130706434:%2/page"
                      << "127.0.0.1" << false << "127.0.0.2";
    row("one hex number") << "http://0x7f000002:%2/page"
                          << "127.0.0.1" << false << "127.0.0.2";
    row("hex parts") << "http://0x7f.0.0.2:%2/page"
                     << "127.0.0.1" << false << "127.0.0.2";
    row("octal parts") << "http://0177.0.0.02:%2/page"
                       << "127.0.0.1" << false << "127.0.0.2";
    row("three parts") << "http://127.0.2:%2/page"
                       << "127.0.0.1" << false << "127.0.0.2";
    row("trailing dot") << "http://127.0.0.2.:%2/page"
                        << "127.0.0.1" << false << "127.0.0.2";
    row("IPv4-mapped, hex") << "http://[::ffff:7f00:2]:%2/page"
                            << "127.0.0.1" << false << "127.0.0.2";
    row("IPv4-mapped, dotted") << "https://[::ffff:127.0.0.2]:%2/page"
                               << "127.0.0.1" << false << "127.0.0.2";
    // The name of a loopback address, while another one is trusted. Whether the hosts file also
    // gives it ::1 (and which comes first) depends on the machine: either is refused.
    row("localhost") << "http://localhost:%1/page"
                     << "127.0.0.2" << false << "loopback";
    row("no trust") << "http://127.0.0.1:%1/page"
                    << "" << false << "127.0.0.1";
    row("private allowed, loopback not") << "http://127.0.0.1:%1/page"
                                         << "" << true << "127.0.0.1";
}

void TestSafeFetch::refusedBeforeAnyConnection() {
    QFETCH(QString, url);
    QFETCH(QString, trustedHost);
    QFETCH(bool, allowPrivate);
    QFETCH(QString, refusedAddress);
    FetchTrust trust = trustedHost.isEmpty() ? FetchTrust() : trustHost(trustedHost);
    trust.allowPrivate = allowPrivate;
    const SafeFetchResult result = fetch(url, trust);
    QCOMPARE(int(result.failure.kind), int(Kind::Refused));
    QCOMPARE(int(result.failure.reason), int(Reason::InsideAddress));
    if (refusedAddress == u"loopback")
        QVERIFY2(unmappedAddress(result.failure.address).isLoopback(),
                 qPrintable(result.failure.address.toString()));
    else
        QCOMPARE(unmappedAddress(result.failure.address), QHostAddress(refusedAddress));
    QVERIFY(result.body.isEmpty());
    QuietPeriod::watch(QuietPeriod::kNoRequest);
    QCOMPARE(m_inside->connections(), 0);
    QCOMPARE(m_trusted->connections(), 0);
}

void TestSafeFetch::redirectsAreCheckedLikeRequests_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("finalUrl");
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    row("a path on the trusted host")
        << "/page" << int(Kind::None) << int(Reason::None) << "http://127.0.0.1:%1/page";
    row("the trusted host, written as a number")
        << "http://2130706433:%1/page" << int(Kind::None) << int(Reason::None) << "http://127.0.0.1:%1/page";
    row("another inside address") << "http://127.0.0.2:%2/page" << int(Kind::Refused)
                                  << int(Reason::InsideAddress) << "http://127.0.0.2:%2/page";
    row("another inside address, as a number") << "http://2130706434:%2/page" << int(Kind::Refused)
                                               << int(Reason::InsideAddress) << "http://127.0.0.2:%2/page";
    row("another name for the trusted address") << "http://localhost:%1/page" << int(Kind::Refused)
                                                << int(Reason::InsideAddress) << "http://localhost:%1/page";
    row("not http") << "ftp://127.0.0.1:%1/page" << int(Kind::Refused) << int(Reason::NotWebAddress)
                    << "ftp://127.0.0.1:%1/page";
    row("no host") << "http://:%1/page" << int(Kind::Refused) << int(Reason::NoHost) << "http://:%1/page";
}

void TestSafeFetch::redirectsAreCheckedLikeRequests() {
    QFETCH(QString, location);
    QFETCH(int, failure);
    QFETCH(int, reason);
    QFETCH(QString, finalUrl);
    m_trusted->setAnswer("/go", RecordingServer::redirect(withPorts(location).toLatin1()));
    const SafeFetchResult result = fetch(QStringLiteral("http://127.0.0.1:%1/go"), trustHost("127.0.0.1"));
    QCOMPARE(int(result.failure.kind), failure);
    QCOMPARE(int(result.failure.reason), reason);
    QCOMPARE(result.finalUrl, QUrl(withPorts(finalUrl)));
    if (failure == int(Kind::None)) {
        QCOMPARE(result.body, QByteArray("trusted page"));
        QCOMPARE(m_trusted->requests().size(), 2);
        QCOMPARE(m_trusted->requests().last().header("Host"),
                 "127.0.0.1:" + QByteArray::number(m_trusted->port()));
    } else {
        QuietPeriod::watch(QuietPeriod::kNoRequest);
        QCOMPARE(m_trusted->requests().size(), 1);
    }
    QCOMPARE(m_inside->connections(), 0);
}

void TestSafeFetch::redirectsStopAfterFive_data() {
    QTest::addColumn<int>("redirects");
    QTest::addColumn<bool>("fetched");
    QTest::newRow("five") << 5 << true;
    QTest::newRow("six") << 6 << false;
    QTest::newRow("a loop") << -1 << false;
}

void TestSafeFetch::redirectsStopAfterFive() {
    QFETCH(int, redirects);
    QFETCH(bool, fetched);
    for (int i = 1; i <= 6; ++i)
        m_trusted->setAnswer("/r" + QByteArray::number(i),
                             RecordingServer::redirect("/r" + QByteArray::number(i - 1)));
    m_trusted->setAnswer("/r0", RecordingServer::page("trusted page"));
    m_trusted->setAnswer("/loop", RecordingServer::redirect("/loop"));
    const QString path = redirects < 0 ? QStringLiteral("/loop") : QStringLiteral("/r%1").arg(redirects);
    const SafeFetchResult result =
        fetch(QStringLiteral("http://127.0.0.1:%1") + path, trustHost("127.0.0.1"));
    QCOMPARE(result.ok(), fetched);
    if (fetched) {
        QCOMPARE(result.body, QByteArray("trusted page"));
        QCOMPARE(result.finalUrl.path(), QStringLiteral("/r0"));
    } else {
        QCOMPARE(int(result.failure.kind), int(Kind::TooManyRedirects));
    }
    // The first request and at most five more.
    QCOMPARE(m_trusted->requests().size(), fetched ? redirects + 1 : 6);
}

void TestSafeFetch::bodyOverTheCapFails_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("sized");
    QTest::addColumn<bool>("fetched");
    const int cap = int(testLimits().maxBytes);
    QTest::newRow("at the cap, announced") << cap << true << true;
    QTest::newRow("at the cap, not announced") << cap << false << true;
    QTest::newRow("a byte over, announced") << cap + 1 << true << false;
    QTest::newRow("a byte over, not announced") << cap + 1 << false << false;
    QTest::newRow("far over, not announced") << 40 * cap << false << false;
}

void TestSafeFetch::bodyOverTheCapFails() {
    QFETCH(int, size);
    QFETCH(bool, sized);
    QFETCH(bool, fetched);
    RecordingServer::Answer answer = RecordingServer::page(QByteArray(size, 'x'));
    answer.sized = sized;
    m_trusted->setAnswer("/big", answer);
    const SafeFetchResult result = fetch(QStringLiteral("http://127.0.0.1:%1/big"), trustHost("127.0.0.1"));
    if (fetched) {
        QVERIFY2(result.ok(), qPrintable(result.failure.describe()));
        QCOMPARE(result.body.size(), size);
    } else {
        QCOMPARE(int(result.failure.kind), int(Kind::TooLarge));
        QVERIFY(result.body.isEmpty());
    }
}

void TestSafeFetch::slowServerTimesOut() {
    RecordingServer::Answer hang;
    hang.hang = true;
    m_trusted->setAnswer("/slow", hang);
    SafeFetchLimits limits = testLimits();
    limits.timeoutMs = 400;
    QElapsedTimer elapsed;
    elapsed.start();
    const SafeFetchResult result =
        fetch(QStringLiteral("http://127.0.0.1:%1/slow"), trustHost("127.0.0.1"), limits);
    QCOMPARE(int(result.failure.kind), int(Kind::Timeout));
    QVERIFY(elapsed.elapsed() >= limits.timeoutMs);
    QCOMPARE(m_trusted->requests().size(), 1);
}

void TestSafeFetch::fetcherGoneMidFetch() {
    RecordingServer::Answer hang;
    hang.hang = true;
    m_trusted->setAnswer("/slow", hang);
    auto *fetcher = new SafeFetcher(kUserAgent);
    fetcher->fetch(
        {QUrl(withPorts(QStringLiteral("http://127.0.0.1:%1/page"))), trustHost("127.0.0.1"), {}, {}});
    SafeFetch *fetch = fetcher->fetch({QUrl(withPorts(QStringLiteral("http://127.0.0.1:%1/slow"))),
                                       trustHost("127.0.0.1"),
                                       {},
                                       testLimits()});
    QSignalSpy finished(fetch, &SafeFetch::finished);
    QVERIFY(waitFor([this] { return m_trusted->requests().size() == 2; }));
    delete fetcher;
    QuietPeriod::watch(QuietPeriod::kNoRequest);
    QCOMPARE(finished.size(), 0);
}

void TestSafeFetch::answersOtherThanSuccess_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("ok");
    QTest::newRow("not modified") << 304 << true;
    QTest::newRow("not found") << 404 << false;
    QTest::newRow("server error") << 503 << false;
    QTest::newRow("redirect without a location") << 302 << false;
}

void TestSafeFetch::answersOtherThanSuccess() {
    QFETCH(int, status);
    QFETCH(bool, ok);
    RecordingServer::Answer answer;
    answer.status = status;
    answer.headers = {{"Retry-After", "120"}};
    m_trusted->setAnswer("/status", answer);
    const SafeFetchResult result =
        fetch(QStringLiteral("http://127.0.0.1:%1/status"), trustHost("127.0.0.1"));
    QCOMPARE(result.ok(), ok);
    QCOMPARE(int(result.failure.kind), int(ok ? Kind::None : Kind::HttpStatus));
    QCOMPARE(result.status, status);
    QCOMPARE(result.header("Retry-After"), QByteArray("120"));
}

void TestSafeFetch::proxyIsAskedOnlyForAllowedTargets_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("noProxy");
    QTest::addColumn<QString>("trustedAddress");
    QTest::addColumn<QStringList>("localhostIs");
    QTest::addColumn<bool>("fetched");
    QTest::addColumn<bool>("throughProxy");
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    const QStringList hostsFile;
    row("trusted target") << "http://127.0.0.1:%1/page"
                          << ""
                          << "" << hostsFile << true << true;
    row("trusted target, proxy bypassed") << "http://127.0.0.1:%1/page"
                                          << "127.0.0.1"
                                          << "" << hostsFile << true << false;
    row("inside target") << "http://127.0.0.2:%2/page"
                         << ""
                         << "" << hostsFile << false << false;
    row("inside target as a number") << "http://2130706434:%2/page"
                                     << ""
                                     << "" << hostsFile << false << false;
    row("a name that resolves inside") << "http://localhost:%1/page"
                                       << ""
                                       << "" << hostsFile << false << false;
    // Pinned: a hosts file that also gives localhost ::1 would make it a name with an inside address.
    row("a name whose addresses are all allowed") << "http://localhost:%1/page"
                                                  << ""
                                                  << "127.0.0.1" << QStringList{"127.0.0.1"} << true << true;
    // The proxy would pick among the addresses itself.
    row("a name with an inside address among others")
        << "http://localhost:%1/page"
        << ""
        << "127.0.0.1" << QStringList{"127.0.0.1", "127.0.0.2"} << false << false;
}

void TestSafeFetch::proxyIsAskedOnlyForAllowedTargets() {
    QFETCH(QString, url);
    QFETCH(QString, noProxy);
    QFETCH(QString, trustedAddress);
    QFETCH(QStringList, localhostIs);
    QFETCH(bool, fetched);
    QFETCH(bool, throughProxy);
    for (const QString &address : localhostIs)
        m_resolved[QStringLiteral("localhost")].append(QHostAddress(address));
    FetchTrust trust = trustHost("127.0.0.1");
    if (!trustedAddress.isEmpty())
        trust.trustedAddresses.append(QHostAddress(trustedAddress));
    RecordingServer proxy(kProxyAddress);
    QVERIFY(proxy.isListening());
    proxy.setAnswer("/page", RecordingServer::page("from the proxy"));
    const ProxyRoute route = ProxyRoute::fromVariables(
        QStringLiteral("http://127.0.0.3:%1").arg(proxy.port()), QString(), noProxy);
    const SafeFetchResult result = fetch(url, trust, testLimits(), {}, route);
    QCOMPARE(result.ok(), fetched);
    if (throughProxy) {
        QCOMPARE(result.body, QByteArray("from the proxy"));
        QVERIFY(result.peerAddress.isNull());
        // The proxy is handed the name, and connects itself.
        QCOMPARE(proxy.requests().size(), 1);
        QCOMPARE(proxy.requests().first().target, withPorts(url).toLatin1());
        QCOMPARE(m_trusted->connections(), 0);
        return;
    }
    if (fetched)
        QCOMPARE(result.body, QByteArray("trusted page"));
    else
        QCOMPARE(int(result.failure.kind), int(Kind::Refused));
    QuietPeriod::watch(QuietPeriod::kNoRequest);
    QCOMPARE(proxy.connections(), 0);
    QCOMPARE(m_inside->connections(), 0);
}

QTEST_GUILESS_MAIN(TestSafeFetch)
#include "tst_safe_fetch.moc"
