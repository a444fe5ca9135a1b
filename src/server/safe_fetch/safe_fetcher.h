#pragma once
// Starts safe fetches: one per process is enough. It holds what every fetch shares: the
// User-Agent, the proxy route, and the network managers (one for direct connections, one for each
// proxy), whose proxy is the route's and never the system's.
#include "safe_fetch/proxy_route.h"
#include "safe_fetch/safe_fetch_result.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QNetworkProxy>
#include <QObject>

class QNetworkAccessManager;
class SafeFetch;

class SafeFetcher : public QObject {
    Q_OBJECT
public:
    // userAgent: e.g. "newsd/1.21 (+news reader; article fetcher)".
    explicit SafeFetcher(const QByteArray &userAgent, const ProxyRoute &proxies = {},
                         QObject *parent = nullptr);
    // Ends the fetches under way without a word: they go before the managers their replies use.
    ~SafeFetcher() override;

    // Starts once the event loop runs; the fetch emits finished exactly once, then deletes itself.
    SafeFetch *fetch(const SafeFetchRequest &request);

    // Answers for host (as canonicalHost() writes it) without asking the resolver, as curl's
    // --resolve does. The addresses are checked like any others.
    void setResolveOverride(const QString &host, const QList<QHostAddress> &addresses);
    QList<QHostAddress> resolveOverride(const QString &host) const { return m_overrides.value(host); }

    QByteArray userAgent() const { return m_userAgent; }
    const ProxyRoute &proxies() const { return m_proxies; }
    // The manager whose connections go through proxy (or direct for NoProxy).
    QNetworkAccessManager *networkFor(const QNetworkProxy &proxy);

private:
    QByteArray m_userAgent;
    ProxyRoute m_proxies;
    QHash<QString, QList<QHostAddress>> m_overrides;
    QHash<QString, QNetworkAccessManager *> m_networks;
};
