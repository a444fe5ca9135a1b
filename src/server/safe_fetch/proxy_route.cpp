#include "safe_fetch/proxy_route.h"

#include "safe_fetch/web_host.h"

ProxyRoute ProxyRoute::fromEnvironment() {
    const auto variable = [](const char *lower, const char *upper) {
        QString value = qEnvironmentVariable(lower);
        if (value.isEmpty() && upper)
            value = qEnvironmentVariable(upper);
        return value;
    };
    // Upper-case HTTP_PROXY is not read: in CGI it can come from a request's "Proxy:" header.
    return fromVariables(variable("http_proxy", nullptr), variable("https_proxy", "HTTPS_PROXY"),
                         variable("no_proxy", "NO_PROXY"));
}

ProxyRoute ProxyRoute::fromVariables(const QString &httpProxy, const QString &httpsProxy,
                                     const QString &noProxy) {
    ProxyRoute route;
    route.m_http = readProxy(httpProxy);
    route.m_https = readProxy(httpsProxy);
    for (const QString &entry : noProxy.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString host = entry.trimmed().toLower();
        if (host.startsWith(u'.'))
            host.remove(0, 1);
        if (host != u"*")
            host = canonicalHost(host);
        if (!host.isEmpty())
            route.m_noProxy.append(host);
    }
    return route;
}

QNetworkProxy ProxyRoute::readProxy(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QNetworkProxy::NoProxy;
    const QUrl url(trimmed.contains(u"://") ? trimmed : QStringLiteral("http://") + trimmed);
    if (!url.isValid() || url.host().isEmpty() || url.scheme().toLower() != u"http") {
        qWarning("Proxy %s not understood (only http:// proxies are): fetching directly",
                 qPrintable(trimmed));
        return QNetworkProxy::NoProxy;
    }
    return QNetworkProxy(QNetworkProxy::HttpProxy, url.host(), quint16(url.port(80)), url.userName(),
                         url.password());
}

bool ProxyRoute::bypasses(const QString &host) const {
    for (const QString &entry : m_noProxy) {
        if (entry == u"*" || host == entry || host.endsWith(u'.' + entry))
            return true;
    }
    return false;
}

QNetworkProxy ProxyRoute::proxyFor(const QUrl &url) const {
    const WebHost host = readWebHost(url);
    if (!host.isValid() || bypasses(host.name))
        return QNetworkProxy::NoProxy;
    return url.scheme().toLower() == u"https" ? m_https : m_http;
}
