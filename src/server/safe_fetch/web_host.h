#pragma once
// The host of an http or https URL as the connection will see it: a name, or an address however
// oddly it was written (2130706434, 0x7f.1, 0177.0.0.1, 127.1, [::ffff:7f00:1], 127.0.0.1.).
#include <QHostAddress>
#include <QString>
#include <QUrl>

struct WebHost {
    enum class Problem {
        None,
        NotWebScheme,     // not http or https, or no valid URL
        NoHost,           //
        NumberNotAddress, // ends in a number yet is no address (256.1.1.1, 1.2.3.4.5): no name either
        ScopedAddress,    // an IPv6 address with a zone (fe80::1%eth0): a local interface, no web host
    };
    Problem problem = Problem::None;
    // Lower-case ASCII (IDN in ACE form) without a trailing dot; an address in its usual form,
    // IPv4 for IPv4-mapped IPv6.
    QString name;
    // Set when the host is an address.
    QHostAddress address;

    bool isValid() const { return problem == Problem::None; }
    bool isAddress() const { return !address.isNull(); }
};

WebHost readWebHost(const QUrl &url);
// host as readWebHost() writes it when an http URL names it; empty when it names none.
QString canonicalHost(const QString &host);
// ::ffff:a.b.c.d as a.b.c.d; other addresses unchanged.
QHostAddress unmappedAddress(const QHostAddress &address);
