#include "safe_fetch/safe_fetcher.h"

#include "safe_fetch/safe_fetch.h"
#include "safe_fetch/web_host.h"

#include <QNetworkAccessManager>

SafeFetcher::SafeFetcher(const QByteArray &userAgent, const ProxyRoute &proxies, QObject *parent)
    : QObject(parent), m_userAgent(userAgent), m_proxies(proxies) {}

SafeFetcher::~SafeFetcher() {
    qDeleteAll(findChildren<SafeFetch *>(Qt::FindDirectChildrenOnly));
}

SafeFetch *SafeFetcher::fetch(const SafeFetchRequest &request) {
    return new SafeFetch(this, request);
}

void SafeFetcher::setResolveOverride(const QString &host, const QList<QHostAddress> &addresses) {
    m_overrides.insert(canonicalHost(host), addresses);
}

QNetworkAccessManager *SafeFetcher::networkFor(const QNetworkProxy &proxy) {
    const QString key =
        proxy.type() == QNetworkProxy::NoProxy
            ? QString()
            : QStringLiteral("%1:%2:%3").arg(proxy.hostName()).arg(proxy.port()).arg(proxy.user());
    QNetworkAccessManager *&network = m_networks[key];
    if (!network) {
        network = new QNetworkAccessManager(this);
        // Set even when direct: the default would follow the system's settings, which the route
        // has already decided on.
        network->setProxy(proxy);
    }
    return network;
}
