#pragma once
// What is kept of each feed across restarts: its last good items, its validators for conditional
// requests, its last success and its last failure. One JSON file per feed in the state folder,
// each replaced whole; with no folder, nothing is kept.
#include "feed_fetch/fetch_failure.h"
#include "feeds/feed_item.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct FeedRecord {
    QString address;
    QString title;
    QList<FeedItem> items; // the last good ones
    QByteArray etag;
    QByteArray lastModified;
    QDateTime lastSuccess;
    QDateTime lastFailure;
    FetchFailure failure; // the last one
    int failuresInARow = 0;
};

class FeedStore {
public:
    explicit FeedStore(const QString &folder);

    QString folder() const { return m_folder; }
    // An empty record (with the address) when nothing was kept or it cannot be read.
    FeedRecord load(const QString &address) const;
    // False, with errorString() set, when the file cannot be written.
    bool save(const FeedRecord &record);
    // Removes the files of feeds that are no longer listed.
    void keepOnly(const QStringList &addresses);
    QString errorString() const { return m_error; }

private:
    QString pathFor(const QString &address) const;

    QString m_folder;
    QString m_error;
};
