#pragma once
// The server's own page: every feed it reads, with its last success, its last error, the number
// of its headlines and its newest one; a feed whose newest item is older than StoppedDays is
// marked as stopped ("停止更新") with that item's date.
#include "web_page/served_page.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

struct FeedStatus {
    QString page;
    QString address;
    QDateTime lastSuccess; // invalid when never
    QDateTime lastFailure; // invalid when never
    QString lastError;     // what went wrong then
    int consecutiveFailures = 0;
    int headlines = 0;       // items kept from it
    QDateTime newestItem;    // when its newest item came out; invalid when it has none
    QDateTime nextFetch;     // invalid while it is being fetched
    int refusedArticles = 0; // its articles that pointed inside the network
};

// feedsFile: where the list came from; problems: the lines of it that were skipped.
ServedPage statusPage(const QString &feedsFile, const QList<FeedStatus> &feeds, const QStringList &problems,
                      const QDateTime &now);
