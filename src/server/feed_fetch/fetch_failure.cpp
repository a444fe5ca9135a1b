#include "feed_fetch/fetch_failure.h"

namespace {

struct Names {
    FetchFailure::Kind kind;
    const char *key;
};

constexpr Names KindNames[] = {
    {FetchFailure::Kind::TimedOut, "timed-out"},
    {FetchFailure::Kind::TooLarge, "too-large"},
    {FetchFailure::Kind::TooManyRedirects, "too-many-redirects"},
    {FetchFailure::Kind::NotWebAddress, "not-web-address"},
    {FetchFailure::Kind::HttpStatus, "http-status"},
    {FetchFailure::Kind::Network, "network"},
    {FetchFailure::Kind::InsideAddress, "inside-address"},
    {FetchFailure::Kind::NotAFeed, "not-a-feed"},
    {FetchFailure::Kind::NoItems, "no-items"},
};

} // namespace

QString FetchFailure::chinese() const {
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::TimedOut:
        return QStringLiteral("超时，订阅源没有在限定时间内给出完整的回答");
    case Kind::TooLarge:
        return QStringLiteral("订阅源过大（%1）").arg(detail);
    case Kind::TooManyRedirects:
        return QStringLiteral("重定向次数过多");
    case Kind::NotWebAddress:
        return QStringLiteral("重定向到了非 http/https 地址");
    case Kind::HttpStatus:
        return QStringLiteral("服务器回答 HTTP %1").arg(detail);
    case Kind::Network:
        return QStringLiteral("无法连接（%1）").arg(detail);
    case Kind::InsideAddress:
        return QStringLiteral("地址指向内部网络（%1），未取").arg(detail);
    case Kind::NotAFeed:
        return QStringLiteral("回答不是 RSS 或 Atom 订阅源（%1）").arg(detail);
    case Kind::NoItems:
        return QStringLiteral("订阅源中没有可以显示的新闻");
    }
    return {};
}

QString FetchFailure::english() const {
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::TimedOut:
        return QStringLiteral("timed out");
    case Kind::TooLarge:
        return QStringLiteral("too large (%1)").arg(detail);
    case Kind::TooManyRedirects:
        return QStringLiteral("too many redirects");
    case Kind::NotWebAddress:
        return QStringLiteral("redirected to an address that is not http or https");
    case Kind::HttpStatus:
        return QStringLiteral("HTTP status %1").arg(detail);
    case Kind::Network:
        return QStringLiteral("no answer (%1)").arg(detail);
    case Kind::InsideAddress:
        return QStringLiteral("refused: the address is inside the network (%1)").arg(detail);
    case Kind::NotAFeed:
        return QStringLiteral("not an RSS or Atom feed (%1)").arg(detail);
    case Kind::NoItems:
        return QStringLiteral("no item that can be shown");
    }
    return {};
}

QJsonObject FetchFailure::toJson() const {
    for (const Names &names : KindNames)
        if (names.kind == kind)
            return {{QStringLiteral("kind"), QLatin1String(names.key)}, {QStringLiteral("detail"), detail}};
    return {};
}

FetchFailure FetchFailure::fromJson(const QJsonObject &object) {
    const QString key = object.value(QStringLiteral("kind")).toString();
    for (const Names &names : KindNames)
        if (key == QLatin1String(names.key))
            return {names.kind, object.value(QStringLiteral("detail")).toString()};
    return {};
}
