#include "safe_fetch/safe_fetch_result.h"

QString SafeFetchFailure::describe() const {
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::Refused:
        switch (reason) {
        case Reason::NotWebAddress:
            return QStringLiteral("refused: not an http or https address: %1").arg(detail);
        case Reason::NoHost:
            return QStringLiteral("refused: no host name or address: %1").arg(detail);
        case Reason::InsideAddress:
        case Reason::None:
            break;
        }
        return QStringLiteral("refused: %1 is %2 (%3)")
            .arg(address.toString(), addressClassName(classifyAddress(address)), detail);
    case Kind::Timeout:
        return QStringLiteral("timed out");
    case Kind::TooLarge:
        return QStringLiteral("too large: %1").arg(detail);
    case Kind::TooManyRedirects:
        return QStringLiteral("too many redirects");
    case Kind::NetworkError:
        return QStringLiteral("network error: %1").arg(detail);
    case Kind::HttpStatus:
        return QStringLiteral("HTTP status %1").arg(detail);
    }
    return {};
}

QByteArray SafeFetchResult::header(QByteArrayView name) const {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray charsetOf(const QByteArray &contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts.at(i).trimmed();
        const qsizetype equals = part.indexOf('=');
        if (equals < 0 || part.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = part.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value.toLower();
    }
    return {};
}
