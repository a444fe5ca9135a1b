#pragma once
// Which proxy, if any, a fetch goes through: http_proxy, https_proxy and no_proxy as the service's
// environment sets them. The proxy itself may be inside; what it is asked for is still checked.
#include <QNetworkProxy>
#include <QString>
#include <QStringList>
#include <QUrl>

class ProxyRoute {
public:
    // Direct: no proxy.
    ProxyRoute() = default;
    static ProxyRoute fromEnvironment();
    // Each proxy as "http://host:port" or "host:port" (empty for none); noProxy as the
    // environment writes it: names and domains parted by commas, "*" for every host.
    static ProxyRoute fromVariables(const QString &httpProxy, const QString &httpsProxy,
                                    const QString &noProxy);

    // The proxy for url, QNetworkProxy::NoProxy when it goes direct.
    QNetworkProxy proxyFor(const QUrl &url) const;

private:
    static QNetworkProxy readProxy(const QString &text);
    bool bypasses(const QString &host) const;

    QNetworkProxy m_http = QNetworkProxy::NoProxy;
    QNetworkProxy m_https = QNetworkProxy::NoProxy;
    QStringList m_noProxy;
};
