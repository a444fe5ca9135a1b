#include "feed_site/dump_feed.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray itemJsonLine(const FeedItem &item) {
    QJsonObject object{{QStringLiteral("title"), item.title},
                       {QStringLiteral("link"), item.link},
                       {QStringLiteral("published"), QJsonValue::Null},
                       {QStringLiteral("summary"), item.summary}};
    if (item.published.isValid()) {
        const QDateTime local = item.published.toLocalTime();
        object.insert(QStringLiteral("published"),
                      local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate));
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}
