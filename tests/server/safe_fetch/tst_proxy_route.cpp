// Which proxy a fetch goes through, as the service's environment says.
#include "safe_fetch/proxy_route.h"

#include <QRegularExpression>
#include <QTest>

class TestProxyRoute : public QObject {
    Q_OBJECT

private slots:
    void routes_data();
    void routes();
    void readsTheEnvironment();
};

void TestProxyRoute::routes_data() {
    QTest::addColumn<QString>("httpProxy");
    QTest::addColumn<QString>("httpsProxy");
    QTest::addColumn<QString>("noProxy");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("proxy"); // "host:port", or empty for direct
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    row("none") << ""
                << ""
                << ""
                << "http://example.com/"
                << "";
    row("http proxy") << "http://10.0.0.8:3128"
                      << ""
                      << ""
                      << "http://example.com/"
                      << "10.0.0.8:3128";
    row("http proxy without scheme") << "proxy.lan:8080"
                                     << ""
                                     << ""
                                     << "http://example.com/"
                                     << "proxy.lan:8080";
    row("http proxy without port") << "http://proxy.lan"
                                   << ""
                                   << ""
                                   << "http://example.com/"
                                   << "proxy.lan:80";
    row("http proxy is not for https") << "http://10.0.0.8:3128"
                                       << ""
                                       << ""
                                       << "https://example.com/"
                                       << "";
    row("https proxy") << ""
                       << "http://10.0.0.9:3129/"
                       << ""
                       << "https://example.com/"
                       << "10.0.0.9:3129";
    row("not understood") << "socks5://10.0.0.8:1080"
                          << ""
                          << ""
                          << "http://example.com/"
                          << "";
    row("no_proxy names the host") << "http://p:1"
                                   << ""
                                   << "example.com"
                                   << "http://EXAMPLE.com./"
                                   << "";
    row("no_proxy names the domain") << "http://p:1"
                                     << ""
                                     << ".example.com"
                                     << "http://a.example.com/"
                                     << "";
    row("no_proxy, another domain") << "http://p:1"
                                    << ""
                                    << "example.com"
                                    << "http://notexample.com/"
                                    << "p:1";
    row("no_proxy, in a list") << "http://p:1"
                               << ""
                               << "a.lan, example.com ,b.lan"
                               << "http://example.com/"
                               << "";
    row("no_proxy, an address as written oddly") << "http://p:1"
                                                 << ""
                                                 << "127.0.0.1"
                                                 << "http://2130706433/"
                                                 << "";
    row("no_proxy, everything") << "http://p:1"
                                << ""
                                << "*"
                                << "http://example.com/"
                                << "";
}

void TestProxyRoute::routes() {
    QFETCH(QString, httpProxy);
    QFETCH(QString, httpsProxy);
    QFETCH(QString, noProxy);
    QFETCH(QString, url);
    QFETCH(QString, proxy);
    if (httpProxy.startsWith(u"socks"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not understood")));
    const QNetworkProxy chosen =
        ProxyRoute::fromVariables(httpProxy, httpsProxy, noProxy).proxyFor(QUrl(url));
    if (proxy.isEmpty()) {
        QCOMPARE(chosen.type(), QNetworkProxy::NoProxy);
        return;
    }
    QCOMPARE(chosen.type(), QNetworkProxy::HttpProxy);
    QCOMPARE(QStringLiteral("%1:%2").arg(chosen.hostName()).arg(chosen.port()), proxy);
}

void TestProxyRoute::readsTheEnvironment() {
    qputenv("http_proxy", "http://10.0.0.8:3128");
    qputenv("HTTP_PROXY", "http://10.6.6.6:1");
    qputenv("HTTPS_PROXY", "http://10.0.0.9:3129");
    qputenv("no_proxy", "intranet.lan");
    const ProxyRoute route = ProxyRoute::fromEnvironment();
    QCOMPARE(route.proxyFor(QUrl(QStringLiteral("http://example.com/"))).hostName(),
             QStringLiteral("10.0.0.8"));
    QCOMPARE(route.proxyFor(QUrl(QStringLiteral("https://example.com/"))).hostName(),
             QStringLiteral("10.0.0.9"));
    QCOMPARE(route.proxyFor(QUrl(QStringLiteral("http://intranet.lan/"))).type(), QNetworkProxy::NoProxy);
    // Upper-case HTTP_PROXY alone is not read.
    qunsetenv("http_proxy");
    QCOMPARE(ProxyRoute::fromEnvironment().proxyFor(QUrl(QStringLiteral("http://example.com/"))).type(),
             QNetworkProxy::NoProxy);
}

QTEST_APPLESS_MAIN(TestProxyRoute)
#include "tst_proxy_route.moc"
