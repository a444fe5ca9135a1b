#include "safe_fetch/web_host.h"

namespace {

bool isWebScheme(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

// A host whose last label is a number is an IPv4 address or nothing: no top-level domain is
// numeric, and resolvers differ on what they make of such a host.
bool endsInNumber(const QString &host) {
    const QString last = host.section(QLatin1Char('.'), -1);
    if (last.isEmpty())
        return false;
    qsizetype from = 0;
    int base = 10;
    if (last.startsWith(u"0x")) {
        from = 2;
        base = 16;
    }
    for (qsizetype i = from; i < last.size(); ++i) {
        const QChar c = last.at(i);
        const bool digit = c >= u'0' && c <= u'9';
        const bool hex = base == 16 && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
        if (!digit && !hex)
            return false;
    }
    return true;
}

} // namespace

QHostAddress unmappedAddress(const QHostAddress &address) {
    bool mapped = false;
    const quint32 ipv4 = address.toIPv4Address(&mapped);
    if (mapped && address.protocol() == QAbstractSocket::IPv6Protocol)
        return QHostAddress(ipv4);
    return address;
}

WebHost readWebHost(const QUrl &url) {
    WebHost host;
    if (!url.isValid() || !isWebScheme(url)) {
        host.problem = WebHost::Problem::NotWebScheme;
        return host;
    }
    // QUrl has already read the odd IPv4 forms (hex, octal, fewer parts, one number) as the
    // address they are, decoded percent escapes and mapped full-width digits; the ACE form makes
    // IDN names plain ASCII.
    const auto withoutDot = [](QString text) {
        if (text.endsWith(u'.'))
            text.chop(1);
        return text.toLower();
    };
    const QString text = withoutDot(url.host(QUrl::FullyEncoded));
    if (text.isEmpty()) {
        host.problem = WebHost::Problem::NoHost;
        return host;
    }
    // QUrl leaves a trailing dot alone, and "127.0.0.1." is still that address. Decoded, so that
    // an IPv6 zone is not read with its "%25".
    QHostAddress address;
    if (address.setAddress(withoutDot(url.host(QUrl::FullyDecoded)))) {
        if (!address.scopeId().isEmpty()) {
            host.problem = WebHost::Problem::ScopedAddress;
            return host;
        }
        host.address = unmappedAddress(address);
        host.name = host.address.toString();
        return host;
    }
    if (endsInNumber(text)) {
        host.problem = WebHost::Problem::NumberNotAddress;
        return host;
    }
    host.name = text;
    return host;
}

QString canonicalHost(const QString &host) {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    return readWebHost(url).name;
}
