// The address rule and the reading of hosts. The first byte picks what the rest is:
//   0: a URL, read as readWebHost() reads it
//   1: an IPv6 address (16 bytes), classified
//   2: an IPv4 address (4 bytes), classified bare and in every IPv6 form that carries it
#include "fuzz_check.h"
#include "safe_fetch/address_rule.h"
#include "safe_fetch/web_host.h"

#include <cstdint>
#include <cstring>

namespace {

QByteArray shown(const QHostAddress &address) {
    return address.toString().toLatin1();
}

QByteArray className(AddressClass addressClass) {
    return addressClassName(addressClass).toLatin1();
}

QHostAddress ipv6(const quint8 (&bytes)[16]) {
    return QHostAddress(bytes);
}

// The rule's promises that hold for every address.
void checkRule(const QHostAddress &address) {
    const AddressClass addressClass = classifyAddress(address);
    const FetchTrust none;
    FetchTrust privateAllowed;
    privateAllowed.allowPrivate = true;
    const QByteArray detail = shown(address) + " is " + className(addressClass);
    FUZZ_CHECK(mayConnect(address, QStringLiteral("news.example"), none) ==
                   (addressClass == AddressClass::Global),
               detail);
    FUZZ_CHECK(mayConnect(address, QStringLiteral("news.example"), privateAllowed) ==
                   (addressClass == AddressClass::Global || addressClass == AddressClass::Private),
               detail);
    // Where Qt's own reading is right, it agrees.
    if (address.isLoopback())
        FUZZ_CHECK(addressClass == AddressClass::Loopback, detail);
    if (address.isLinkLocal())
        FUZZ_CHECK(addressClass == AddressClass::LinkLocal, detail);
    if (address.isMulticast() || address.isBroadcast())
        FUZZ_CHECK(addressClass == AddressClass::Reserved, detail);
    if (address.isUniqueLocalUnicast() || address.isSiteLocal())
        FUZZ_CHECK(addressClass == AddressClass::Private, detail);
    // Qt counts too much as global, never too little.
    if (!address.isGlobal())
        FUZZ_CHECK(addressClass != AddressClass::Global, detail);
}

void checkIpv4(quint32 ipv4) {
    const QHostAddress bare(ipv4);
    const AddressClass expected = classifyAddress(bare);
    checkRule(bare);
    const auto put = [ipv4](quint8(&bytes)[16], int at) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = quint8(ipv4 >> (24 - 8 * i));
    };
    quint8 mapped[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    put(mapped, 12);
    quint8 nat64[16] = {0x00, 0x64, 0xff, 0x9b};
    put(nat64, 12);
    quint8 sixToFour[16] = {0x20, 0x02};
    put(sixToFour, 2);
    sixToFour[15] = 1;
    quint8 teredo[16] = {0x20, 0x01, 0x00, 0x00, 0x41, 0x36, 0xe3, 0x78, 0x80, 0x00, 0x63, 0xbf};
    put(teredo, 12);
    for (int i = 12; i < 16; ++i)
        teredo[i] = quint8(~teredo[i]);
    for (const auto *bytes : {&mapped, &nat64, &sixToFour, &teredo}) {
        const QHostAddress wrapped = ipv6(*bytes);
        FUZZ_CHECK(classifyAddress(wrapped) == expected, shown(wrapped) + " is " +
                                                             className(classifyAddress(wrapped)) + ", " +
                                                             shown(bare) + " is " + className(expected));
        checkRule(wrapped);
    }
    quint8 localNat64[16] = {0x00, 0x64, 0xff, 0x9b, 0x00, 0x01};
    put(localNat64, 12);
    const AddressClass local = classifyAddress(ipv6(localNat64));
    FUZZ_CHECK(local == (expected == AddressClass::Global ? AddressClass::Private : expected), shown(bare));
}

void checkUrl(const QByteArray &bytes) {
    const QString text = QString::fromUtf8(bytes);
    for (const QUrl &url : {QUrl(text), QUrl(QStringLiteral("http://") + text)}) {
        const WebHost host = readWebHost(url);
        const QByteArray detail =
            "url: " + escaped(url.toEncoded()) + "\nname: " + escaped(host.name.toUtf8());
        QHostAddress qtReading;
        const bool qtReads = url.isValid() && qtReading.setAddress(url.host(QUrl::FullyDecoded));
        if (!host.isValid()) {
            FUZZ_CHECK(host.name.isEmpty() && !host.isAddress(), detail);
            if (host.problem == WebHost::Problem::NumberNotAddress)
                FUZZ_CHECK(!qtReads, detail);
            continue;
        }
        FUZZ_CHECK(!host.name.isEmpty() && host.name == host.name.toLower() && !host.name.endsWith(u'.'),
                   detail);
        // Reading the name again changes nothing.
        FUZZ_CHECK(canonicalHost(host.name) == host.name,
                   detail + "\nagain: " + escaped(canonicalHost(host.name).toUtf8()));
        if (host.isAddress()) {
            FUZZ_CHECK(QHostAddress(host.name) == host.address, detail);
            checkRule(host.address);
        }
        // Where QHostAddress reads the host as written, it reads the same address.
        if (qtReads)
            FUZZ_CHECK(host.isAddress() && unmappedAddress(qtReading) == host.address,
                       detail + "\nQHostAddress: " + shown(qtReading));
        // The feeds file's own host is let through however it is written, if it is a destination.
        if (host.isAddress() && classifyAddress(host.address) != AddressClass::Unspecified)
            FUZZ_CHECK(mayConnect(host.address, url.host(), FetchTrust::forFeed(url)), detail);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        checkUrl(rest);
        break;
    case 1: {
        if (rest.size() < 16)
            return 0;
        quint8 bytes[16];
        std::memcpy(bytes, rest.constData(), 16);
        const QHostAddress address = ipv6(bytes);
        checkRule(address);
        bool mapped = false;
        const quint32 ipv4 = address.toIPv4Address(&mapped);
        if (mapped)
            FUZZ_CHECK(classifyAddress(address) == classifyAddress(QHostAddress(ipv4)), shown(address));
        break;
    }
    case 2:
        if (rest.size() < 4)
            return 0;
        checkIpv4(quint32(quint8(rest[0])) << 24 | quint32(quint8(rest[1])) << 16 |
                  quint32(quint8(rest[2])) << 8 | quint32(quint8(rest[3])));
        break;
    }
    return 0;
}
