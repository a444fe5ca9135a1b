#include "feed_fetch/feed_fetch.h"

#include "safe_fetch/safe_fetch.h"
#include "safe_fetch/safe_fetcher.h"

#include <QCoreApplication>

namespace {

QString sizeText(qint64 bytes) {
    return QStringLiteral("%1 KiB").arg((bytes + 1023) / 1024);
}

// The safe fetcher's reasons in the words of the feeds' own failures.
FetchFailure feedFailure(const SafeFetchFailure &failure, const FetchLimits &limits) {
    using Kind = SafeFetchFailure::Kind;
    switch (failure.kind) {
    case Kind::None:
        return {};
    case Kind::Refused:
        if (failure.reason == SafeFetchFailure::Reason::InsideAddress)
            return {FetchFailure::Kind::InsideAddress, failure.address.toString()};
        return {FetchFailure::Kind::NotWebAddress, {}};
    case Kind::Timeout:
        return {FetchFailure::Kind::TimedOut, {}};
    case Kind::TooLarge: {
        // "N bytes announced" by the server, or "more than N bytes" read.
        const qint64 announced = failure.detail.section(u' ', 0, 0).toLongLong();
        return {FetchFailure::Kind::TooLarge,
                announced > 0 ? sizeText(announced) : QStringLiteral("> ") + sizeText(limits.maxBytes)};
    }
    case Kind::TooManyRedirects:
        return {FetchFailure::Kind::TooManyRedirects, {}};
    case Kind::NetworkError:
        return {FetchFailure::Kind::Network, failure.detail};
    case Kind::HttpStatus:
        return {};
    }
    return {};
}

} // namespace

QByteArray feedUserAgent() {
    return "Lumora-newsd/" + QCoreApplication::applicationVersion().toLatin1() + " (feed reader)";
}

FeedFetch::FeedFetch(SafeFetcher *fetcher, const QUrl &address, const QByteArray &etag,
                     const QByteArray &lastModified, const FetchLimits &limits, QObject *parent)
    : QObject(parent) {
    SafeFetchRequest request;
    request.url = address;
    // The feeds file names the feed: its host may be anywhere, even inside. Where its redirects
    // lead is judged like any other address.
    request.trust = FetchTrust::forFeed(address);
    request.headers = {{"Accept", "application/rss+xml, application/atom+xml, application/rdf+xml, "
                                  "application/xml;q=0.9, text/xml;q=0.9, */*;q=0.5"}};
    if (!etag.isEmpty())
        request.headers.append({"If-None-Match", etag});
    if (!lastModified.isEmpty())
        request.headers.append({"If-Modified-Since", lastModified});
    request.limits.timeoutMs = limits.timeoutMs;
    request.limits.maxBytes = limits.maxBytes;
    request.limits.maxRedirects = limits.maxRedirects;
    SafeFetch *fetch = fetcher->fetch(request);
    connect(fetch, &SafeFetch::finished, this, [this, limits](const SafeFetchResult &answer) {
        FetchResult result;
        result.finalAddress = answer.finalUrl;
        result.peer = answer.peerAddress;
        if (answer.failure.kind == SafeFetchFailure::Kind::HttpStatus) {
            result.failure = {FetchFailure::Kind::HttpStatus, QString::number(answer.status)};
        } else if (answer.failure.failed()) {
            result.failure = feedFailure(answer.failure, limits);
        } else if (answer.status == 304) {
            result.outcome = FetchResult::Outcome::NotModified;
        } else {
            result.outcome = FetchResult::Outcome::Fetched;
            result.body = answer.body;
            result.contentType = answer.header("Content-Type");
            result.etag = answer.header("ETag");
            result.lastModified = answer.header("Last-Modified");
        }
        emit finished(result);
        deleteLater();
    });
}
