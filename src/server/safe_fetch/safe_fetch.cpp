#include "safe_fetch/safe_fetch.h"

#include "safe_fetch/safe_fetcher.h"

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

using Kind = SafeFetchFailure::Kind;
using Reason = SafeFetchFailure::Reason;

// The name as the server expects it, with the port when the URL gives one.
QByteArray hostHeader(const QUrl &url, const WebHost &host) {
    QByteArray value = host.name.toLatin1();
    if (host.address.protocol() == QAbstractSocket::IPv6Protocol)
        value = '[' + value + ']';
    if (url.port() != -1)
        value += ':' + QByteArray::number(url.port());
    return value;
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isFetcherHeader(const QByteArray &name) {
    return name.compare("Host", Qt::CaseInsensitive) == 0 ||
           name.compare("User-Agent", Qt::CaseInsensitive) == 0;
}

} // namespace

SafeFetch::SafeFetch(SafeFetcher *fetcher, const SafeFetchRequest &request)
    : QObject(fetcher), m_fetcher(fetcher), m_request(request), m_url(request.url) {
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    // A coarse timer may fire up to 5 % early.
    m_deadline->setTimerType(Qt::PreciseTimer);
    connect(m_deadline, &QTimer::timeout, this, [this] { fail(Kind::Timeout); });
    m_deadline->start(m_request.limits.timeoutMs);
    // Queued, so that even a fetch refused at once finishes after the caller has connected.
    QMetaObject::invokeMethod(this, &SafeFetch::startHop, Qt::QueuedConnection);
}

SafeFetch::~SafeFetch() {
    if (m_lookupId != -1)
        QHostInfo::abortHostLookup(m_lookupId);
}

void SafeFetch::startHop() {
    if (m_done)
        return;
    m_host = readWebHost(m_url);
    switch (m_host.problem) {
    case WebHost::Problem::NotWebScheme:
        return refuse(Reason::NotWebAddress);
    case WebHost::Problem::NoHost:
    case WebHost::Problem::NumberNotAddress:
    case WebHost::Problem::ScopedAddress:
        return refuse(Reason::NoHost);
    case WebHost::Problem::None:
        break;
    }
    m_proxy = m_fetcher->proxies().proxyFor(m_url);
    if (m_host.isAddress())
        return connectTo({m_host.address});
    if (const QList<QHostAddress> addresses = m_fetcher->resolveOverride(m_host.name); !addresses.isEmpty())
        return connectTo(addresses);
    m_lookupId = QHostInfo::lookupHost(m_host.name, this, &SafeFetch::lookedUp);
}

void SafeFetch::lookedUp(const QHostInfo &info) {
    m_lookupId = -1;
    if (m_done)
        return;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
        return fail(Kind::NetworkError, QStringLiteral("%1: %2").arg(m_host.name, info.errorString()));
    connectTo(info.addresses());
}

void SafeFetch::connectTo(const QList<QHostAddress> &addresses) {
    m_addresses.clear();
    QHostAddress refused;
    for (const QHostAddress &address : addresses) {
        if (!mayConnect(address, m_host.name, m_request.trust)) {
            if (refused.isNull())
                refused = address;
            continue;
        }
        const QHostAddress plain = unmappedAddress(address);
        if (!m_addresses.contains(plain))
            m_addresses.append(plain);
    }
    // A proxy picks the address itself, so there every address the name has must be allowed.
    const bool proxied = m_proxy.type() != QNetworkProxy::NoProxy;
    if (m_addresses.isEmpty() || (proxied && !refused.isNull()))
        return refuse(Reason::InsideAddress, refused);
    sendRequest();
}

void SafeFetch::sendRequest() {
    QUrl target = m_url;
    QNetworkRequest request;
    if (m_proxy.type() == QNetworkProxy::NoProxy) {
        // Connect to the address checked, not to whatever the name resolves to by then.
        m_peer = m_addresses.takeFirst();
        target.setHost(m_peer.toString());
        request.setRawHeader("Host", hostHeader(m_url, m_host));
        request.setPeerVerifyName(m_host.name);
    } else {
        m_peer.clear();
    }
    request.setUrl(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // HTTP/2 would take its authority from the URL, that is the address.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_fetcher->userAgent());
    for (const auto &[name, value] : m_request.headers) {
        if (!isFetcherHeader(name))
            request.setRawHeader(name, value);
    }

    m_body.clear();
    m_reply = m_fetcher->networkFor(m_proxy)->get(request);
    m_reply->setParent(this);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_request.limits.maxBytes)
            fail(Kind::TooLarge, QStringLiteral("%1 bytes announced").arg(length.toLongLong()));
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &SafeFetch::readBody);
    connect(m_reply, &QNetworkReply::finished, this, &SafeFetch::replyFinished);
}

void SafeFetch::readBody() {
    if (m_done || !m_reply)
        return;
    m_body += m_reply->read(m_request.limits.maxBytes + 1 - m_body.size());
    if (m_body.size() > m_request.limits.maxBytes)
        fail(Kind::TooLarge, QStringLiteral("more than %1 bytes").arg(m_request.limits.maxBytes));
}

void SafeFetch::replyFinished() {
    readBody();
    if (m_done)
        return;
    const QVariant statusAttribute = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const QNetworkReply::NetworkError error = m_reply->error();
    // Errors of 4xx and 5xx answers are the status, told below.
    if (status == 0 || (error != QNetworkReply::NoError && status < 400)) {
        // Refused or unreachable: the name's next allowed address may answer.
        const bool notReached =
            error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::UnknownNetworkError;
        if (notReached && !m_addresses.isEmpty()) {
            dropReply();
            return sendRequest();
        }
        return fail(Kind::NetworkError, m_reply->errorString());
    }
    if (isRedirect(status) && m_reply->hasRawHeader("Location"))
        return followRedirect(m_reply->rawHeader("Location"));

    SafeFetchResult result;
    result.status = status;
    result.contentType = m_reply->rawHeader("Content-Type");
    result.charset = charsetOf(result.contentType);
    result.headers = m_reply->rawHeaderPairs();
    result.body = std::move(m_body);
    if ((status < 200 || status > 299) && status != 304)
        result.failure = {Kind::HttpStatus, Reason::None, {}, QString::number(status)};
    finish(std::move(result));
}

void SafeFetch::followRedirect(const QByteArray &location) {
    if (m_redirects >= m_request.limits.maxRedirects)
        return fail(Kind::TooManyRedirects);
    ++m_redirects;
    const QUrl next = m_url.resolved(QUrl::fromEncoded(location.trimmed()));
    dropReply();
    m_url = next;
    startHop();
}

void SafeFetch::dropReply() {
    if (!m_reply)
        return;
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
}

void SafeFetch::refuse(Reason reason, const QHostAddress &address) {
    SafeFetchResult result;
    const QString detail = reason == Reason::InsideAddress ? m_host.name : m_url.toDisplayString();
    result.failure = {Kind::Refused, reason, address, detail};
    finish(std::move(result));
}

void SafeFetch::fail(Kind kind, const QString &detail) {
    SafeFetchResult result;
    result.failure = {kind, Reason::None, {}, detail};
    finish(std::move(result));
}

void SafeFetch::finish(SafeFetchResult result) {
    if (m_done)
        return;
    m_done = true;
    m_deadline->stop();
    if (m_lookupId != -1) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    dropReply();
    result.finalUrl = m_url;
    result.peerAddress = m_peer;
    emit finished(result);
    deleteLater();
}
