// The one rule for addresses: every range on both sides of its edges, IPv4 carried in IPv6, the
// odd ways a URL may write an address, and what trust allows.
#include "safe_fetch/address_rule.h"
#include "safe_fetch/web_host.h"

#include <QTest>

Q_DECLARE_METATYPE(AddressClass)
Q_DECLARE_METATYPE(WebHost::Problem)

class TestAddressRule : public QObject {
    Q_OBJECT

private slots:
    void classifies_data();
    void classifies();
    void readsHosts_data();
    void readsHosts();
    void trustDecides_data();
    void trustDecides();
};

void TestAddressRule::classifies_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<AddressClass>("expected");
    const auto row = [](const char *address, AddressClass expected) {
        QTest::newRow(address) << QString::fromLatin1(address) << expected;
    };
    using C = AddressClass;
    // IPv4, each range with its neighbours outside.
    row("0.0.0.0", C::Unspecified);
    row("0.255.255.255", C::Unspecified);
    row("1.0.0.0", C::Global);
    row("9.255.255.255", C::Global);
    row("10.0.0.0", C::Private);
    row("10.255.255.255", C::Private);
    row("11.0.0.0", C::Global);
    row("100.63.255.255", C::Global);
    row("100.64.0.0", C::Private);
    row("100.127.255.255", C::Private);
    row("100.128.0.0", C::Global);
    row("126.255.255.255", C::Global);
    row("127.0.0.0", C::Loopback);
    row("127.255.255.255", C::Loopback);
    row("128.0.0.0", C::Global);
    row("169.253.255.255", C::Global);
    row("169.254.0.0", C::LinkLocal);
    row("169.254.169.254", C::LinkLocal);
    row("169.254.255.255", C::LinkLocal);
    row("169.255.0.0", C::Global);
    row("172.15.255.255", C::Global);
    row("172.16.0.0", C::Private);
    row("172.31.255.255", C::Private);
    row("172.32.0.0", C::Global);
    row("191.255.255.255", C::Global);
    row("192.0.0.0", C::Reserved);
    row("192.0.0.255", C::Reserved);
    row("192.0.1.0", C::Global);
    row("192.0.2.0", C::Reserved);
    row("192.0.2.255", C::Reserved);
    row("192.0.3.0", C::Global);
    row("192.88.98.255", C::Global);
    row("192.88.99.0", C::Reserved);
    row("192.88.100.0", C::Global);
    row("192.167.255.255", C::Global);
    row("192.168.0.0", C::Private);
    row("192.168.1.1", C::Private);
    row("192.168.255.255", C::Private);
    row("192.169.0.0", C::Global);
    row("198.17.255.255", C::Global);
    row("198.18.0.0", C::Reserved);
    row("198.19.255.255", C::Reserved);
    row("198.20.0.0", C::Global);
    row("198.51.99.255", C::Global);
    row("198.51.100.0", C::Reserved);
    row("198.51.100.255", C::Reserved);
    row("198.51.101.0", C::Global);
    row("203.0.112.255", C::Global);
    row("203.0.113.0", C::Reserved);
    row("203.0.113.255", C::Reserved);
    row("203.0.114.0", C::Global);
    row("223.255.255.255", C::Global);
    row("224.0.0.0", C::Reserved);
    row("239.255.255.255", C::Reserved);
    row("240.0.0.0", C::Reserved);
    row("255.255.255.255", C::Reserved);
    // IPv6.
    row("::", C::Unspecified);
    row("::1", C::Loopback);
    row("::2", C::Reserved);
    row("::127.0.0.1", C::Reserved); // IPv4-compatible, long withdrawn
    row("100::", C::Reserved);
    row("1fff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", C::Reserved);
    row("2000::", C::Global);
    row("2001:4860:4860::8888", C::Global);
    row("2001:200::", C::Global);
    row("2001:1ff::", C::Reserved);
    row("2001:2::1", C::Reserved);
    row("2001:db7:ffff::", C::Global);
    row("2001:db8::", C::Reserved);
    row("2001:db8:ffff:ffff:ffff:ffff:ffff:ffff", C::Reserved);
    row("2001:db9::", C::Global);
    row("2a00:1450::1", C::Global);
    row("3ffe:ffff::", C::Global);
    row("3fff::", C::Reserved);
    row("3fff:fff::", C::Reserved);
    row("3fff:1000::", C::Global);
    row("5f00::1", C::Reserved);
    row("4000::", C::Reserved);
    row("fbff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", C::Reserved);
    row("fc00::", C::Private);
    row("fdff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", C::Private);
    row("fe7f:ffff:ffff:ffff:ffff:ffff:ffff:ffff", C::Reserved);
    row("fe80::", C::LinkLocal);
    row("fe80::1%lo", C::LinkLocal);
    row("febf:ffff:ffff:ffff:ffff:ffff:ffff:ffff", C::LinkLocal);
    row("fec0::", C::Private);
    row("ff02::1", C::Reserved);
    // IPv4 inside IPv6 is judged by the IPv4.
    row("::ffff:127.0.0.1", C::Loopback);
    row("::ffff:7f00:2", C::Loopback);
    row("::ffff:10.1.2.3", C::Private);
    row("::ffff:169.254.169.254", C::LinkLocal);
    row("::ffff:0.0.0.0", C::Unspecified);
    row("::ffff:8.8.8.8", C::Global);
    row("::fffe:8.8.8.8", C::Reserved);
    row("64:ff9b::127.0.0.1", C::Loopback);
    row("64:ff9b::192.168.0.1", C::Private);
    row("64:ff9b::8.8.8.8", C::Global);
    row("64:ff9b::1:8.8.8.8", C::Reserved); // outside the /96: not NAT64, not global unicast
    row("64:ff9b:1::10.0.0.1", C::Private);
    row("64:ff9b:1::127.0.0.1", C::Loopback);
    row("64:ff9b:1::8.8.8.8", C::Private); // local-use NAT64 never counts as global
    row("64:ff9b:1:ffff:ffff:ffff:808:808", C::Private);
    row("2002:7f00:1::", C::Loopback);
    row("2002:c0a8:101:1::1", C::Private);
    row("2002:a9fe:a9fe::", C::LinkLocal);
    row("2002:808:808::1", C::Global);
    row("2001:0:4136:e378:8000:63bf:80ff:fffe", C::Loopback); // Teredo client ~80.ff.ff.fe = 127.0.0.1
    row("2001:0:4136:e378:8000:63bf:f5ff:fffe", C::Private);  // 10.0.0.1
    row("2001:0:4136:e378:8000:63bf:3fff:fdd2", C::Reserved); // 192.0.2.45
    row("2001:0:4136:e378:8000:63bf:f7f7:f7f7", C::Global);   // 8.8.8.8
}

void TestAddressRule::classifies() {
    QFETCH(QString, address);
    QFETCH(AddressClass, expected);
    const QHostAddress parsed(address);
    QVERIFY2(!parsed.isNull(), qPrintable(address));
    QCOMPARE(addressClassName(classifyAddress(parsed)), addressClassName(expected));
}

void TestAddressRule::readsHosts_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<WebHost::Problem>("problem");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isAddress");
    using P = WebHost::Problem;
    const auto row = [](const char *url, P problem, const char *name, bool isAddress) {
        QTest::newRow(url) << QString::fromUtf8(url) << problem << QString::fromLatin1(name) << isAddress;
    };
    row("http://127.0.0.2/", P::None, "127.0.0.2", true);
    row("http://2130706434/", P::None, "127.0.0.2", true);
    row("http://0x7f000002/", P::None, "127.0.0.2", true);
    row("http://017700000002/", P::None, "127.0.0.2", true);
    row("http://0x7f.0.0.2/", P::None, "127.0.0.2", true);
    row("http://0177.0.0.1/", P::None, "127.0.0.1", true);
    row("http://0177.0.0.02/", P::None, "127.0.0.2", true);
    row("http://127.000.000.002/", P::None, "127.0.0.2", true);
    row("http://127.1/", P::None, "127.0.0.1", true);
    row("http://127.0.2/", P::None, "127.0.0.2", true);
    row("http://0x7f.2/", P::None, "127.0.0.2", true);
    row("http://127.0.0.2./", P::None, "127.0.0.2", true);
    row("http://0x7f.1./", P::None, "127.0.0.1", true);
    row("http://%31%32%37.0.0.2/", P::None, "127.0.0.2", true);
    row("http://１２７.0.0.2/", P::None, "127.0.0.2", true);
    row("http://127。0。0。2/", P::None, "127.0.0.2", true);
    row("http://0/", P::None, "0.0.0.0", true);
    row("http://[::ffff:7f00:2]/", P::None, "127.0.0.2", true);
    row("http://[::ffff:127.0.0.2]/", P::None, "127.0.0.2", true);
    row("http://[0:0:0:0:0:ffff:7f00:2]:8080/", P::None, "127.0.0.2", true);
    row("https://[::1]/", P::None, "::1", true);
    row("http://[2001:DB8::1]/", P::None, "2001:db8::1", true);
    row("http://[fe80::1%25lo]/", P::ScopedAddress, "", false);
    row("http://Example.COM/a", P::None, "example.com", false);
    row("http://example.com./", P::None, "example.com", false);
    row("HTTPS://example.com/", P::None, "example.com", false);
    row("http://bücher.example/", P::None, "xn--bcher-kva.example", false);
    row("http://1e100.net/", P::None, "1e100.net", false);
    row("http://0x7f.example/", P::None, "0x7f.example", false);
    row("http://256.1.1.1/", P::NumberNotAddress, "", false);
    row("http://1.2.3.4.5/", P::NumberNotAddress, "", false);
    row("http://4294967296/", P::NumberNotAddress, "", false);
    row("http://08.0.0.1/", P::NumberNotAddress, "", false);
    row("http://example.0x10/", P::NumberNotAddress, "", false);
    row("http://example.123./", P::NumberNotAddress, "", false);
    row("ftp://127.0.0.1/", P::NotWebScheme, "", false);
    row("file:///etc/passwd", P::NotWebScheme, "", false);
    row("gopher://127.0.0.1:6379/", P::NotWebScheme, "", false);
    row("/relative/path", P::NotWebScheme, "", false);
    row("http:///path", P::NoHost, "", false);
}

void TestAddressRule::readsHosts() {
    QFETCH(QString, url);
    QFETCH(WebHost::Problem, problem);
    QFETCH(QString, name);
    QFETCH(bool, isAddress);
    const WebHost host = readWebHost(QUrl(url));
    QCOMPARE(int(host.problem), int(problem));
    QCOMPARE(host.name, name);
    QCOMPARE(host.isAddress(), isAddress);
    if (isAddress)
        QCOMPARE(host.address, QHostAddress(name));
}

void TestAddressRule::trustDecides_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QStringList>("trustedHosts");
    QTest::addColumn<QStringList>("trustedAddresses");
    QTest::addColumn<bool>("allowPrivate");
    QTest::addColumn<bool>("allowed");
    const QStringList none;
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    row("global, no trust") << "93.184.216.34"
                            << "example.com" << none << none << false << true;
    row("global IPv6, no trust") << "2a00:1450::1"
                                 << "example.com" << none << none << false << true;
    row("loopback, no trust") << "127.0.0.1"
                              << "localhost" << none << none << false << false;
    row("private, no trust") << "192.168.1.1"
                             << "router.example" << none << none << false << false;
    row("metadata service") << "169.254.169.254"
                            << "169.254.169.254" << none << none << false << false;
    row("mapped loopback") << "::ffff:127.0.0.1"
                           << "evil.example" << none << none << false << false;
    row("documentation range") << "192.0.2.1"
                               << "example.com" << none << none << false << false;
    // The feeds file's host may be inside, whatever it resolves to.
    row("trusted name, loopback") << "127.0.0.1"
                                  << "feeds.lan" << QStringList{"feeds.lan"} << none << false << true;
    row("trusted name, other case and dot")
        << "10.0.0.5"
        << "FEEDS.lan." << QStringList{"Feeds.LAN"} << none << false << true;
    row("trusted address written oddly") << "127.0.0.1"
                                         << "2130706433" << QStringList{"127.0.0.1"} << none << false << true;
    row("trusted address, mapped form")
        << "::ffff:127.0.0.1"
        << "::ffff:127.0.0.1" << QStringList{"127.0.0.1"} << none << false << true;
    row("another inside name") << "127.0.0.1"
                               << "localhost" << QStringList{"127.0.0.2"} << none << false << false;
    row("another inside address") << "127.0.0.2"
                                  << "127.0.0.2" << QStringList{"127.0.0.1"} << none << false << false;
    row("subdomain of a trusted name") << "10.0.0.5"
                                       << "a.feeds.lan" << QStringList{"feeds.lan"} << none << false << false;
    row("unspecified, even trusted") << "0.0.0.0"
                                     << "0.0.0.0" << QStringList{"0.0.0.0"} << none << false << false;
    // The addresses the feed came from.
    row("feed's own address") << "10.0.0.5"
                              << "cdn.lan" << none << QStringList{"10.0.0.5"} << false << true;
    row("feed's own address, mapped") << "::ffff:10.0.0.5"
                                      << "cdn.lan" << none << QStringList{"10.0.0.5"} << false << true;
    row("next to the feed's address") << "10.0.0.6"
                                      << "cdn.lan" << none << QStringList{"10.0.0.5"} << false << false;
    // The administrator's option opens private networks, and only those.
    row("allowPrivate, 10/8") << "10.1.2.3"
                              << "nas.lan" << none << none << true << true;
    row("allowPrivate, 100.64/10") << "100.64.0.1"
                                   << "cgn.example" << none << none << true << true;
    row("allowPrivate, fc00::/7") << "fd12::1"
                                  << "nas.lan" << none << none << true << true;
    row("allowPrivate, 6to4 private") << "2002:c0a8:101::1"
                                      << "nas.lan" << none << none << true << true;
    row("allowPrivate, loopback") << "127.0.0.1"
                                  << "localhost" << none << none << true << false;
    row("allowPrivate, ::1") << "::1"
                             << "localhost" << none << none << true << false;
    row("allowPrivate, link-local") << "169.254.169.254"
                                    << "meta" << none << none << true << false;
    row("allowPrivate, fe80::/10") << "fe80::1"
                                   << "meta" << none << none << true << false;
    row("allowPrivate, unspecified") << "0.0.0.0"
                                     << "zero" << none << none << true << false;
    row("allowPrivate, reserved") << "198.18.0.1"
                                  << "bench" << none << none << true << false;
}

void TestAddressRule::trustDecides() {
    QFETCH(QString, address);
    QFETCH(QString, host);
    QFETCH(QStringList, trustedHosts);
    QFETCH(QStringList, trustedAddresses);
    QFETCH(bool, allowPrivate);
    QFETCH(bool, allowed);
    FetchTrust trust;
    trust.trustedHosts = QSet<QString>(trustedHosts.begin(), trustedHosts.end());
    for (const QString &trusted : trustedAddresses)
        trust.trustedAddresses.append(QHostAddress(trusted));
    trust.allowPrivate = allowPrivate;
    QCOMPARE(mayConnect(QHostAddress(address), host, trust), allowed);
}

QTEST_APPLESS_MAIN(TestAddressRule)
#include "tst_address_rule.moc"
