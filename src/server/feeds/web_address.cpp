#include "feeds/web_address.h"

QString webAddress(const QString &reference, const QUrl &base) {
    const QString trimmed = reference.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 4096)
        return {};
    QUrl url(trimmed, QUrl::TolerantMode);
    if (url.isRelative() && base.isValid())
        url = base.resolved(url);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return {};
    url.setUserInfo({});
    QString encoded = QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));
    encoded.replace(u'\'', QStringLiteral("%27"));
    // What is handed on must say what it is: nothing outside printable ASCII, no quote or angle bracket.
    for (const QChar c : encoded)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F || c == u'"' || c == u'\'' || c == u'<' || c == u'>')
            return {};
    return encoded;
}

QString addressKey(const QString &address) {
    QUrl url(address);
    url.setFragment({});
    return url.adjusted(QUrl::NormalizePathSegments).toString(QUrl::FullyEncoded);
}
