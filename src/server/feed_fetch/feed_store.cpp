#include "feed_fetch/feed_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

namespace {

constexpr qint64 MaxRecordBytes = 8 * 1024 * 1024;

QString timeText(const QDateTime &time) {
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime timeOf(const QJsonValue &value) {
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

QJsonObject itemJson(const FeedItem &item) {
    return {
        {QStringLiteral("title"), item.title},     {QStringLiteral("link"), item.link},
        {QStringLiteral("id"), item.id},           {QStringLiteral("published"), timeText(item.published)},
        {QStringLiteral("summary"), item.summary}, {QStringLiteral("seen"), timeText(item.seen)}};
}

FeedItem itemOf(const QJsonObject &object) {
    return {
        object.value(QStringLiteral("title")).toString(),   object.value(QStringLiteral("link")).toString(),
        object.value(QStringLiteral("id")).toString(),      timeOf(object.value(QStringLiteral("published"))),
        object.value(QStringLiteral("summary")).toString(), timeOf(object.value(QStringLiteral("seen")))};
}

} // namespace

FeedStore::FeedStore(const QString &folder) : m_folder(folder) {}

QString FeedStore::pathFor(const QString &address) const {
    const QByteArray hash =
        QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QDir(m_folder).filePath(QStringLiteral("feed-%1.json").arg(QString::fromLatin1(hash)));
}

FeedRecord FeedStore::load(const QString &address) const {
    FeedRecord record;
    record.address = address;
    if (m_folder.isEmpty())
        return record;
    QFile file(pathFor(address));
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxRecordBytes)
        return record;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    if (object.value(QStringLiteral("address")).toString() != address)
        return record;
    record.title = object.value(QStringLiteral("title")).toString();
    record.etag = object.value(QStringLiteral("etag")).toString().toLatin1();
    record.lastModified = object.value(QStringLiteral("lastModified")).toString().toLatin1();
    record.lastSuccess = timeOf(object.value(QStringLiteral("lastSuccess")));
    record.lastFailure = timeOf(object.value(QStringLiteral("lastFailure")));
    record.failure = FetchFailure::fromJson(object.value(QStringLiteral("failure")).toObject());
    record.failuresInARow = object.value(QStringLiteral("failuresInARow")).toInt();
    for (const auto &item : object.value(QStringLiteral("items")).toArray())
        record.items.append(itemOf(item.toObject()));
    return record;
}

bool FeedStore::save(const FeedRecord &record) {
    if (m_folder.isEmpty())
        return true;
    QJsonArray items;
    for (const FeedItem &item : record.items)
        items.append(itemJson(item));
    const QJsonObject object{{QStringLiteral("address"), record.address},
                             {QStringLiteral("title"), record.title},
                             {QStringLiteral("etag"), QString::fromLatin1(record.etag)},
                             {QStringLiteral("lastModified"), QString::fromLatin1(record.lastModified)},
                             {QStringLiteral("lastSuccess"), timeText(record.lastSuccess)},
                             {QStringLiteral("lastFailure"), timeText(record.lastFailure)},
                             {QStringLiteral("failure"), record.failure.toJson()},
                             {QStringLiteral("failuresInARow"), record.failuresInARow},
                             {QStringLiteral("items"), items}};
    QSaveFile file(pathFor(record.address));
    if (!QDir().mkpath(m_folder) || !file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(object).toJson(QJsonDocument::Compact)) < 0 || !file.commit()) {
        m_error = file.errorString();
        return false;
    }
    return true;
}

void FeedStore::keepOnly(const QStringList &addresses) {
    if (m_folder.isEmpty())
        return;
    QSet<QString> kept;
    for (const QString &address : addresses)
        kept.insert(QFileInfo(pathFor(address)).fileName());
    const QDir dir(m_folder);
    for (const QString &name : dir.entryList({QStringLiteral("feed-*.json")}, QDir::Files))
        if (!kept.contains(name))
            QFile::remove(dir.filePath(name));
}
