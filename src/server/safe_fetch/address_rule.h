#pragma once
// The one rule for the addresses that a fetch a feed or a page caused may connect to. What feeds
// and pages say is not trusted: only the feeds file's own hosts, and the addresses their feeds
// came from, may lead inside.
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

enum class AddressClass {
    Global,
    Private,     // 10/8, 172.16/12, 192.168/16, 100.64/10, fc00::/7, fec0::/10
    Loopback,    // 127/8, ::1
    Unspecified, // 0/8, ::
    LinkLocal,   // 169.254/16, fe80::/10
    Reserved,    // multicast, 240/4, documentation and benchmarking ranges, the rest of IPv6 outside 2000::/3
};

// IPv4 carried in IPv6 (mapped, NAT64, 6to4, Teredo) is judged by the IPv4 inside.
AddressClass classifyAddress(const QHostAddress &address);
// For logs: "global", "private", …
QString addressClassName(AddressClass addressClass);

struct FetchTrust {
    // The hosts the feeds file names, as canonicalHost() writes them.
    QSet<QString> trustedHosts;
    // The addresses the feed itself was fetched from.
    QList<QHostAddress> trustedAddresses;
    // The administrator's option: private networks (never loopback or link-local) for every host.
    bool allowPrivate = false;

    // Trust in the host that feedAddress names.
    static FetchTrust forFeed(const QUrl &feedAddress);
};

// Whether a request for requestedHost (a URL's host) may connect to address.
bool mayConnect(const QHostAddress &address, const QString &requestedHost, const FetchTrust &trust);
