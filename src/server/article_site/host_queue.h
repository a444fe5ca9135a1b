#pragma once
// Which articles may be fetched now: at most one at a time from a host, at most a few in all, and
// those a reader is waiting for before the rest.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class HostQueue {
public:
    explicit HostQueue(int maxRunning = 4) : m_maxRunning(maxRunning) {}

    // Queues key (once) for host; urgent puts it ahead of those that are not.
    void add(const QString &key, const QString &host, bool urgent = false);
    bool contains(const QString &key) const { return m_hostOf.contains(key); }
    bool isRunning(const QString &key) const { return m_running.contains(key); }
    // Takes the keys that may start now, in order, and counts them as running.
    QStringList take();
    // A running key is over; its host is free again.
    void finish(const QString &key);
    qsizetype waiting() const { return m_urgent.size() + m_rest.size(); }

private:
    int m_maxRunning;
    QList<QString> m_urgent;
    QList<QString> m_rest;
    QHash<QString, QString> m_hostOf; // queued or running
    QSet<QString> m_running;
    QSet<QString> m_busyHosts;
};
