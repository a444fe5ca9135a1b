#pragma once
// The articles behind the headlines. Every item on a page has its article fetched once, in the
// background and politely (one request at a time to a host); the article is extracted and cleaned
// in a worker process, its images fetched and checked, and the whole kept in the store. A reader
// who asks for an article not yet kept moves it to the front and is answered within a few seconds:
// with the clean page, or sent on to the publisher's page when there is none. Every request that
// an item or a page causes goes through the safe fetcher: none reaches inside the network unless
// the feeds file's own host leads there.
#include "article_store/article_store.h"
#include "safe_fetch/safe_fetch_result.h"
#include "web_page/served_page.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

class HostQueue;
class SafeFetcher;
struct WorkerArticle;

// One headline's article, as the feeds give it.
struct ArticleItem {
    QString link;                  // the publisher's page
    QString source;                // the feed's name
    QString feedAddress;           // the feeds file's line for it: its host is trusted
    QList<QHostAddress> feedPeers; // the addresses the feed itself was fetched from
};

class ArticleSite : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString folder; // where articles are kept; empty: in memory for the run
        ArticleStore::Limits limits;
        QString workerProgram; // the program that runs with --extract-worker (newsd itself)
        QByteArray userAgent;
        bool allowPrivate = false; // the administrator lets articles come from private networks
        int answerWithinMs = 5000; // a reader waits at most this long for an article not yet kept
        int workerTimeoutMs = 15000;
        int fetchTimeoutMs = 20000;
        qint64 maxPageBytes = 5 * 1024 * 1024;
        qint64 maxImageBytes = 3 * 1024 * 1024;
        int retryFailedAfterHours = 6;
    };

    explicit ArticleSite(const Settings &settings, QObject *parent = nullptr);
    ~ArticleSite() override;

    // The items the pages show now; their articles not yet kept are queued.
    void setItems(const QList<ArticleItem> &items);

    // Where the page of link's article is, relative to the server's root: "read/<key>.htm".
    static QString pagePath(const QString &link);
    // Its article is kept and can be shown.
    bool hasArticle(const QString &link) const;

    // Answers "/read/…" (an article's page or one of its images), now or later; false for a path
    // that is none of these.
    bool page(const QByteArray &path, std::function<void(const ServedPage &)> answer);
    // Every kept article's page and image, as files to write into a folder: name → page.
    QHash<QString, ServedPage> files() const;

    qsizetype waiting() const;
    // How many of a feed's articles were refused for pointing inside the network.
    int refusals(const QString &feedAddress) const { return m_refusals.value(feedAddress); }

signals:
    void logLine(const QString &line);
    void articleKept(const QString &link);

private:
    struct Hold {
        std::function<void(const ServedPage &)> answer;
        QTimer *timer;
    };
    struct Job;

    void queue(const ArticleItem &item, bool urgent);
    void startQueued();
    void pageFetched(Job *job, const SafeFetchResult &result);
    void extracted(Job *job, const WorkerArticle &article);
    void fetchNextImage(Job *job);
    void finishJob(Job *job, StoredArticle article);
    ServedPage pageOf(const StoredArticle &article) const;
    void answerHolds(const QString &key);
    FetchTrust trustFor(const ArticleItem &item) const;
    void log(const QString &line);

    Settings m_settings;
    ArticleStore m_store;
    std::unique_ptr<HostQueue> m_queue;
    SafeFetcher *m_fetcher;
    QHash<QString, ArticleItem> m_items; // by key: every item the pages have shown in this run
    QHash<QString, Job *> m_jobs;
    QHash<QString, QList<Hold *>> m_holds;
    QSet<QString> m_refusedHosts;   // logged once each
    QHash<QString, int> m_refusals; // by feed address
    QTimer m_prune;
};
