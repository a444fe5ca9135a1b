#include "feed_fetch/fetch_plan.h"

#include <QCryptographicHash>
#include <QUrl>

#include <algorithm>

namespace {

QString hostOf(const QString &address) {
    return QUrl(address).host().toLower();
}

// A fixed spread per feed between 0.9 and 1.1.
double spreadOf(const QString &address) {
    const QByteArray hash = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1);
    const auto value = (uchar(hash[0]) << 8) | uchar(hash[1]);
    return 0.9 + 0.2 * value / 65535.0;
}

} // namespace

void FetchPlan::setFeeds(const QStringList &addresses, qint64 now) {
    QHash<QString, Feed> feeds;
    for (const QString &address : addresses) {
        if (feeds.contains(address))
            continue;
        Feed feed = m_feeds.value(address, Feed{now, false, false, 0, m_nextOrder++});
        feeds.insert(address, feed);
    }
    m_feeds = std::move(feeds);
}

void FetchPlan::hurry(const QStringList &addresses) {
    for (const QString &address : addresses) {
        auto feed = m_feeds.find(address);
        if (feed != m_feeds.end())
            feed->hurried = true;
    }
}

QStringList FetchPlan::start(qint64 now) {
    QList<QString> due;
    QHash<QString, int> runningPerHost;
    int running = 0;
    for (auto it = m_feeds.cbegin(); it != m_feeds.cend(); ++it) {
        if (it->running) {
            ++running;
            ++runningPerHost[hostOf(it.key())];
        } else if (it->due <= now) {
            due << it.key();
        }
    }
    std::sort(due.begin(), due.end(), [this](const QString &a, const QString &b) {
        const Feed &fa = m_feeds[a];
        const Feed &fb = m_feeds[b];
        if (fa.hurried != fb.hurried)
            return fa.hurried;
        if (fa.due != fb.due)
            return fa.due < fb.due;
        return fa.order < fb.order;
    });
    QStringList started;
    for (const QString &address : std::as_const(due)) {
        if (running >= m_settings.maxRunning)
            break;
        int &onHost = runningPerHost[hostOf(address)];
        if (onHost >= m_settings.maxRunningPerHost)
            continue;
        ++onHost;
        ++running;
        Feed &feed = m_feeds[address];
        feed.running = true;
        feed.hurried = false;
        started << address;
    }
    return started;
}

qint64 FetchPlan::waitAfter(const QString &address, int failuresInARow) const {
    const int factor = failuresInARow <= 1
                           ? 1
                           : std::min(1 << std::min(failuresInARow - 1, 16), m_settings.maxBackoffFactor);
    return qint64(double(m_settings.refreshMs) * factor * spreadOf(address));
}

void FetchPlan::done(const QString &address, bool succeeded, qint64 now) {
    auto feed = m_feeds.find(address);
    if (feed == m_feeds.end())
        return;
    feed->running = false;
    feed->failures = succeeded ? 0 : feed->failures + 1;
    feed->due = now + waitAfter(address, feed->failures);
}

qint64 FetchPlan::nextDue() const {
    qint64 next = -1;
    for (const Feed &feed : m_feeds)
        if (!feed.running && (next < 0 || feed.due < next))
            next = feed.due;
    return next;
}

qint64 FetchPlan::dueAt(const QString &address) const {
    const auto feed = m_feeds.constFind(address);
    return feed == m_feeds.cend() || feed->running ? -1 : feed->due;
}

int FetchPlan::failuresInARow(const QString &address) const {
    return m_feeds.value(address).failures;
}

bool FetchPlan::isRunning(const QString &address) const {
    return m_feeds.value(address).running;
}
