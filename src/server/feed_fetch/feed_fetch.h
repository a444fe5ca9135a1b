#pragma once
// One fetch of a feed: a conditional GET (ETag, Last-Modified), gzip, a time-out for the whole
// answer, a cap on its size, at most a few redirects and only to http or https addresses.
#include "feed_fetch/fetch_failure.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

struct FetchLimits {
    int timeoutMs = 20000;
    qint64 maxBytes = 4 * 1024 * 1024;
    int maxRedirects = 5;
};

struct FetchResult {
    enum class Outcome { Fetched, NotModified, Failed };
    Outcome outcome = Outcome::Failed;
    QByteArray body;
    QByteArray contentType;
    QByteArray etag;
    QByteArray lastModified;
    QUrl finalAddress; // after redirects
    FetchFailure failure;
};

Q_DECLARE_METATYPE(FetchResult)

class FeedFetch : public QObject {
    Q_OBJECT
public:
    // Starts at once; emits finished exactly once, then deletes itself.
    FeedFetch(QNetworkAccessManager *network, const QUrl &address, const QByteArray &etag,
              const QByteArray &lastModified, const FetchLimits &limits, QObject *parent = nullptr);

signals:
    void finished(const FetchResult &result);

private:
    void readBody();
    void finish();
    void fail(FetchFailure::Kind kind, const QString &detail = {});

    QNetworkReply *m_reply = nullptr;
    QTimer *m_deadline = nullptr;
    FetchLimits m_limits;
    QByteArray m_body;
    bool m_done = false;
};

// The User-Agent the fetches send.
QByteArray feedUserAgent();
