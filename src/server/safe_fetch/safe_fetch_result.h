#pragma once
// What a safe fetch asks for, and what it brings back or why it failed.
#include "safe_fetch/address_rule.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QUrl>

using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

struct SafeFetchLimits {
    int timeoutMs = 20000; // the whole fetch: lookups, redirects, body
    qint64 maxBytes = 5 * 1024 * 1024;
    int maxRedirects = 5;
};

struct SafeFetchRequest {
    QUrl url;
    FetchTrust trust;
    // Sent on every hop: Accept, If-None-Match, If-Modified-Since… (Host and User-Agent are the
    // fetcher's own and are not taken from here.)
    RawHeaders headers;
    SafeFetchLimits limits;
};

struct SafeFetchFailure {
    enum class Kind {
        None,
        Refused,          // not fetched at all: see reason
        Timeout,          // no whole answer within limits.timeoutMs
        TooLarge,         // more than limits.maxBytes
        TooManyRedirects, // more than limits.maxRedirects
        NetworkError,     // unknown host, refused or broken connection, TLS; detail: Qt's words
        HttpStatus,       // an answer other than 2xx and 304; the result holds status and headers
    };
    enum class Reason {
        None,
        NotWebAddress, // a scheme other than http and https
        NoHost,        // no host, one that ends in a number yet is no address, or an IPv6 zone
        InsideAddress, // address is one that this request may not connect to
    };
    Kind kind = Kind::None;
    Reason reason = Reason::None;
    QHostAddress address;
    QString detail;

    bool failed() const { return kind != Kind::None; }
    // One line for the log, in English.
    QString describe() const;
};

struct SafeFetchResult {
    SafeFetchFailure failure;
    QUrl finalUrl;            // after redirects, as named (not the address connected to)
    QHostAddress peerAddress; // the address connected to; null through a proxy
    int status = 0;
    QByteArray contentType; // the Content-Type header as sent
    QByteArray charset;     // its charset parameter, lower-case; empty when none
    RawHeaders headers;
    QByteArray body;

    bool ok() const { return !failure.failed(); }
    // The first header of that name (case-insensitive), or empty.
    QByteArray header(QByteArrayView name) const;
};

Q_DECLARE_METATYPE(SafeFetchResult)

// The charset parameter of a Content-Type value, lower-case and unquoted.
QByteArray charsetOf(const QByteArray &contentType);
