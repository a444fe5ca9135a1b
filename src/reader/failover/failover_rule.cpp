#include "failover/failover_rule.h"

#include "news_service/news_service.h"

std::optional<QByteArray> failoverBase(const QByteArray &lastTitle, qint32 failoverCount,
                                       const QByteArray &newsBase) {
    if (lastTitle == SentinelTitle)
        return std::nullopt;
    if (failoverCount >= 1)
        return std::nullopt;
    return newsBase == PrimaryNewsBase ? MirrorNewsBase : PrimaryNewsBase;
}
