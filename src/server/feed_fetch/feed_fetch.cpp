#include "feed_fetch/feed_fetch.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

bool isWebScheme(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

QString sizeText(qint64 bytes) {
    return QStringLiteral("%1 KiB").arg((bytes + 1023) / 1024);
}

} // namespace

QByteArray feedUserAgent() {
    return "Lumora-newsd/" + QCoreApplication::applicationVersion().toLatin1() + " (feed reader)";
}

FeedFetch::FeedFetch(QNetworkAccessManager *network, const QUrl &address, const QByteArray &etag,
                     const QByteArray &lastModified, const FetchLimits &limits, QObject *parent)
    : QObject(parent), m_limits(limits) {
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] { fail(FetchFailure::Kind::TimedOut); });
    if (!isWebScheme(address)) {
        QMetaObject::invokeMethod(
            this, [this] { fail(FetchFailure::Kind::NotWebAddress); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits.maxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setHeader(QNetworkRequest::UserAgentHeader, feedUserAgent());
    request.setRawHeader("Accept", "application/rss+xml, application/atom+xml, application/rdf+xml, "
                                   "application/xml;q=0.9, text/xml;q=0.9, */*;q=0.5");
    if (!etag.isEmpty())
        request.setRawHeader("If-None-Match", etag);
    if (!lastModified.isEmpty())
        request.setRawHeader("If-Modified-Since", lastModified);

    m_reply = network->get(request);
    m_reply->setParent(this);
    connect(m_reply, &QNetworkReply::redirected, this, [this](const QUrl &target) {
        if (!isWebScheme(target))
            fail(FetchFailure::Kind::NotWebAddress);
    });
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_limits.maxBytes)
            fail(FetchFailure::Kind::TooLarge, sizeText(length.toLongLong()));
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &FeedFetch::readBody);
    connect(m_reply, &QNetworkReply::finished, this, &FeedFetch::finish);
    m_deadline->start(limits.timeoutMs);
}

void FeedFetch::readBody() {
    if (m_done)
        return;
    m_body += m_reply->readAll();
    if (m_body.size() > m_limits.maxBytes)
        fail(FetchFailure::Kind::TooLarge, QStringLiteral("> ") + sizeText(m_limits.maxBytes));
}

void FeedFetch::finish() {
    if (m_done)
        return;
    readBody();
    if (m_done)
        return;
    const QVariant statusAttribute = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const QNetworkReply::NetworkError error = m_reply->error();
    if (error == QNetworkReply::TooManyRedirectsError)
        return fail(FetchFailure::Kind::TooManyRedirects);
    // A redirect to another scheme, or from https down to http.
    if (error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::InsecureRedirectError)
        return fail(FetchFailure::Kind::NotWebAddress);
    if (status == 0 || (error != QNetworkReply::NoError && status < 400))
        return fail(FetchFailure::Kind::Network, m_reply->errorString());
    if (status == 304) {
        FetchResult result;
        result.outcome = FetchResult::Outcome::NotModified;
        result.finalAddress = m_reply->url();
        m_done = true;
        emit finished(result);
        deleteLater();
        return;
    }
    if (status < 200 || status > 299)
        return fail(FetchFailure::Kind::HttpStatus, QString::number(status));
    FetchResult result;
    result.outcome = FetchResult::Outcome::Fetched;
    result.body = std::move(m_body);
    result.contentType = m_reply->rawHeader("Content-Type");
    result.etag = m_reply->rawHeader("ETag");
    result.lastModified = m_reply->rawHeader("Last-Modified");
    result.finalAddress = m_reply->url();
    m_done = true;
    m_deadline->stop();
    emit finished(result);
    deleteLater();
}

void FeedFetch::fail(FetchFailure::Kind kind, const QString &detail) {
    if (m_done)
        return;
    m_done = true;
    m_deadline->stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    FetchResult result;
    result.failure = {kind, detail};
    emit finished(result);
    deleteLater();
}
