#pragma once
// When each feed is fetched: every feed once at the start, then again a refresh period after
// its last fetch (spread by up to ±10 % per feed, so that feeds do not come due together);
// after failures in a row the wait doubles each time, up to eight periods. At most a few fetches
// run at once, and fewer to the same host. Times are milliseconds on any clock the caller uses.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class FetchPlan {
public:
    struct Settings {
        qint64 refreshMs = 15 * 60 * 1000;
        int maxRunning = 4;
        int maxRunningPerHost = 2;
        int maxBackoffFactor = 8;
    };

    explicit FetchPlan(const Settings &settings) : m_settings(settings) {}

    // The feeds to plan for; those already known keep their timing, new ones are due at once.
    void setFeeds(const QStringList &addresses, qint64 now);
    // Puts these feeds ahead of the others that are due (a page someone waits for).
    void hurry(const QStringList &addresses);
    // The feeds to start now; they count as running until done() is called for them.
    QStringList start(qint64 now);
    void done(const QString &address, bool succeeded, qint64 now);

    // The earliest time a waiting feed is due, or -1 when none waits.
    qint64 nextDue() const;
    qint64 dueAt(const QString &address) const; // -1 while it runs or when unknown
    int failuresInARow(const QString &address) const;
    bool isRunning(const QString &address) const;
    // The wait after a fetch of this feed that ended with that many failures in a row.
    qint64 waitAfter(const QString &address, int failuresInARow) const;

private:
    struct Feed {
        qint64 due = 0;
        bool running = false;
        bool hurried = false;
        int failures = 0;
        qint64 order = 0;
    };

    Settings m_settings;
    QHash<QString, Feed> m_feeds;
    qint64 m_nextOrder = 0;
};
