#pragma once
// One fetch of a URL that a feed or a page named: the host is resolved here, every address it
// resolves to is checked, and the connection goes to a checked address, with the name still in
// the Host header and in TLS. Redirects are followed here, each hop checked the same way.
#include "safe_fetch/safe_fetch_result.h"
#include "safe_fetch/web_host.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QUrl>

class QHostInfo;
class QNetworkReply;
class QTimer;
class SafeFetcher;

class SafeFetch : public QObject {
    Q_OBJECT
public:
    ~SafeFetch() override;

signals:
    // Exactly once; then the fetch deletes itself.
    void finished(const SafeFetchResult &result);

private:
    friend class SafeFetcher;
    // Started by SafeFetcher::fetch(), its parent, once the event loop runs.
    SafeFetch(SafeFetcher *fetcher, const SafeFetchRequest &request);

    void startHop();
    void lookedUp(const QHostInfo &info);
    void connectTo(const QList<QHostAddress> &addresses);
    void sendRequest();
    void readBody();
    void replyFinished();
    void followRedirect(const QByteArray &location);
    void dropReply();
    void refuse(SafeFetchFailure::Reason reason, const QHostAddress &address = {});
    void fail(SafeFetchFailure::Kind kind, const QString &detail = {});
    void finish(SafeFetchResult result);

    SafeFetcher *m_fetcher;
    SafeFetchRequest m_request;
    QUrl m_url; // this hop's, as named
    WebHost m_host;
    QNetworkProxy m_proxy;
    QList<QHostAddress> m_addresses; // checked, not yet tried
    QHostAddress m_peer;
    int m_lookupId = -1;
    int m_redirects = 0;
    QNetworkReply *m_reply = nullptr;
    QTimer *m_deadline = nullptr;
    QByteArray m_body;
    bool m_done = false;
};
