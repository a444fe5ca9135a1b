#include "safe_fetch/address_rule.h"

#include "safe_fetch/web_host.h"

#include <array>

// Qt's QHostAddress::isGlobal() counts 10/8, 192.168/16, 100.64/10 and fc00::/7 as global: the
// ranges are written out here instead.
namespace {

struct Ipv4Range {
    quint32 prefix;
    int length;
    AddressClass addressClass;
};

constexpr std::array kIpv4Ranges{
    Ipv4Range{0x00000000, 8, AddressClass::Unspecified}, // "this network"; 0.0.0.0 reaches this host
    Ipv4Range{0x0a000000, 8, AddressClass::Private},
    Ipv4Range{0x64400000, 10, AddressClass::Private}, // carrier-grade NAT
    Ipv4Range{0x7f000000, 8, AddressClass::Loopback},
    Ipv4Range{0xa9fe0000, 16, AddressClass::LinkLocal}, // also where cloud metadata services answer
    Ipv4Range{0xac100000, 12, AddressClass::Private},
    Ipv4Range{0xc0000000, 24, AddressClass::Reserved}, // IETF protocol assignments
    Ipv4Range{0xc0000200, 24, AddressClass::Reserved}, // documentation
    Ipv4Range{0xc0586300, 24, AddressClass::Reserved}, // 6to4 relay anycast, withdrawn
    Ipv4Range{0xc0a80000, 16, AddressClass::Private},
    Ipv4Range{0xc6120000, 15, AddressClass::Reserved}, // benchmarking
    Ipv4Range{0xc6336400, 24, AddressClass::Reserved}, // documentation
    Ipv4Range{0xcb007100, 24, AddressClass::Reserved}, // documentation
    Ipv4Range{0xe0000000, 4, AddressClass::Reserved},  // multicast
    Ipv4Range{0xf0000000, 4, AddressClass::Reserved},  // future use, and the broadcast address
};

AddressClass classifyIpv4(quint32 address) {
    for (const Ipv4Range &range : kIpv4Ranges) {
        const quint32 mask = ~quint32(0) << (32 - range.length);
        if ((address & mask) == range.prefix)
            return range.addressClass;
    }
    return AddressClass::Global;
}

using Bytes = Q_IPV6ADDR;

quint32 ipv4At(const Bytes &bytes, int offset) {
    return quint32(bytes[offset]) << 24 | quint32(bytes[offset + 1]) << 16 | quint32(bytes[offset + 2]) << 8 |
           quint32(bytes[offset + 3]);
}

// Whether the first bits of bytes are those of prefix.
bool inPrefix(const Bytes &bytes, std::initializer_list<quint8> prefix, int bits) {
    const quint8 *p = prefix.begin();
    for (int i = 0; bits > 0; ++i, bits -= 8) {
        const quint8 mask = bits >= 8 ? 0xff : quint8(0xff << (8 - bits));
        const quint8 want = i < int(prefix.size()) ? p[i] : 0;
        if ((bytes[i] & mask) != (want & mask))
            return false;
    }
    return true;
}

AddressClass classifyIpv6(const Bytes &b) {
    if (inPrefix(b, {}, 128))
        return AddressClass::Unspecified;
    if (inPrefix(b, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 128))
        return AddressClass::Loopback;
    if (inPrefix(b, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff}, 96))
        return classifyIpv4(ipv4At(b, 12));
    if (inPrefix(b, {0x00, 0x64, 0xff, 0x9b}, 96)) // NAT64, well known
        return classifyIpv4(ipv4At(b, 12));
    if (inPrefix(b, {0x00, 0x64, 0xff, 0x9b, 0x00, 0x01}, 48)) {
        // NAT64 for local use: the network picks where the IPv4 goes, so the prefix is inside
        // itself, whatever the usual place holds.
        const AddressClass inside = classifyIpv4(ipv4At(b, 12));
        return inside == AddressClass::Global ? AddressClass::Private : inside;
    }
    if (inPrefix(b, {0x20, 0x02}, 16)) // 6to4
        return classifyIpv4(ipv4At(b, 2));
    if (inPrefix(b, {0x20, 0x01, 0x00, 0x00}, 32)) // Teredo: the client's IPv4, inverted
        return classifyIpv4(~ipv4At(b, 12));
    if (inPrefix(b, {0xfc}, 7) || inPrefix(b, {0xfe, 0xc0}, 10))
        return AddressClass::Private;
    if (inPrefix(b, {0xfe, 0x80}, 10))
        return AddressClass::LinkLocal;
    if (inPrefix(b, {0x20, 0x01, 0x00, 0x00}, 23)    // IETF protocol assignments
        || inPrefix(b, {0x20, 0x01, 0x0d, 0xb8}, 32) // documentation
        || inPrefix(b, {0x3f, 0xff}, 20)             // documentation
        || inPrefix(b, {0x5f, 0x00}, 16)             // segment routing
        || !inPrefix(b, {0x20}, 3))                  // all but global unicast: ::/96, 100::/64, ff00::/8…
        return AddressClass::Reserved;
    return AddressClass::Global;
}

} // namespace

AddressClass classifyAddress(const QHostAddress &address) {
    switch (address.protocol()) {
    case QAbstractSocket::IPv4Protocol:
        return classifyIpv4(address.toIPv4Address());
    case QAbstractSocket::IPv6Protocol:
        return classifyIpv6(address.toIPv6Address());
    default: // null, or Any
        return AddressClass::Unspecified;
    }
}

QString addressClassName(AddressClass addressClass) {
    switch (addressClass) {
    case AddressClass::Global:
        return QStringLiteral("global");
    case AddressClass::Private:
        return QStringLiteral("private");
    case AddressClass::Loopback:
        return QStringLiteral("loopback");
    case AddressClass::Unspecified:
        return QStringLiteral("unspecified");
    case AddressClass::LinkLocal:
        return QStringLiteral("link-local");
    case AddressClass::Reserved:
        return QStringLiteral("reserved");
    }
    return {};
}

FetchTrust FetchTrust::forFeed(const QUrl &feedAddress) {
    FetchTrust trust;
    const WebHost host = readWebHost(feedAddress);
    if (host.isValid())
        trust.trustedHosts.insert(host.name);
    return trust;
}

bool mayConnect(const QHostAddress &address, const QString &requestedHost, const FetchTrust &trust) {
    const AddressClass addressClass = classifyAddress(address);
    if (addressClass == AddressClass::Global)
        return true;
    if (addressClass == AddressClass::Unspecified)
        return false;
    const QString host = canonicalHost(requestedHost);
    if (!host.isEmpty()) {
        for (const QString &trusted : trust.trustedHosts) {
            if (canonicalHost(trusted) == host)
                return true;
        }
    }
    const QHostAddress plain = unmappedAddress(address);
    for (const QHostAddress &trusted : trust.trustedAddresses) {
        if (unmappedAddress(trusted) == plain)
            return true;
    }
    return addressClass == AddressClass::Private && trust.allowPrivate;
}
