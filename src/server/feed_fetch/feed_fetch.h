#pragma once
// One fetch of a feed: a conditional GET (ETag, Last-Modified), gzip, a time-out for the whole
// answer, a cap on its size, at most a few redirects and only to http or https addresses, made by
// the safe fetcher: no redirect leads inside the network.
#include "feed_fetch/fetch_failure.h"

#include <QByteArray>
#include <QHostAddress>
#include <QMetaType>
#include <QObject>
#include <QUrl>

class SafeFetcher;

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
    QHostAddress peer; // the address the answer came from; null through a proxy
    FetchFailure failure;
};

Q_DECLARE_METATYPE(FetchResult)

class FeedFetch : public QObject {
    Q_OBJECT
public:
    // Starts at once; emits finished exactly once, then deletes itself.
    FeedFetch(SafeFetcher *fetcher, const QUrl &address, const QByteArray &etag,
              const QByteArray &lastModified, const FetchLimits &limits, QObject *parent = nullptr);

signals:
    void finished(const FetchResult &result);
};

// The User-Agent the fetches send.
QByteArray feedUserAgent();
