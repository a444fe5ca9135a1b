#pragma once
// The eleven category pages, kept up to date from the feeds listed in the feeds file, and the
// status page. It fetches on time (see FetchPlan), keeps what it read in the state folder, answers
// for the pages, writes them to a folder when asked, and takes up edits of the feeds file.
//
// A category that has never had a headline is answered once its feeds have each been tried in
// this run, but no later than holdMs after the request: a server started by the reader's first
// request has then fetched what that page needs. The answer is then its headlines, or a page,
// with the agreed title, that says in Chinese why there are none.
#include "feed_fetch/feed_fetch.h"
#include "feed_fetch/feed_store.h"
#include "feed_fetch/fetch_plan.h"
#include "feeds/feeds_file.h"
#include "headline_pages/headline_merge.h"
#include "safe_fetch/safe_fetcher.h"
#include "web_page/served_page.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

class ArticleSite;
class FileWatch;

class FeedSite : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString feedsFile;
        QString stateFolder; // empty: nothing kept across restarts
        QString outFolder;   // empty: no pages written
        bool once = false;   // one round: every feed tried once, the pages written, then finished()
        int maxHeadlines = DefaultMaxHeadlines;
        int freshDays = FreshDays; // items older than this leave the pages; 0: none leaves
        FetchPlan::Settings plan;
        FetchLimits limits;
        int holdMs = 10000;
        // Where a headline leads: the article's clean page on this server, or the publisher's.
        enum class Links { Clean, Original };
        Links links = Links::Clean;
        int articleWaitMs = 120000; // with once: how long the articles are waited for
    };

    explicit FeedSite(const Settings &settings, QObject *parent = nullptr);
    ~FeedSite() override;

    // Reads the feeds file and what was kept, and starts fetching. False when the feeds file
    // cannot be read; errorString() says why.
    bool start();
    // The articles behind the headlines; without them, headlines lead to the publishers.
    void setArticleSite(ArticleSite *articles) { m_articles = articles; }
    QString errorString() const { return m_error; }

    // Answers path ("/sports.htm", "/status.htm") through answer, now or later; false for a path
    // that is not one of its pages.
    bool page(const QByteArray &path, std::function<void(const ServedPage &)> answer);

    // The page as it would be answered now, without waiting; an empty body for no such page.
    ServedPage pageNow(const QString &name);

signals:
    void logLine(const QString &line);
    // With once: the round is over and the pages are written (or could not be).
    void finished(bool pagesWritten);

private:
    struct Hold {
        QString page;
        std::function<void(const ServedPage &)> answer;
        QTimer *timer = nullptr;
    };

    void applyFeedsFile(const QByteArray &content);
    void schedule();
    void startDue();
    // A fetch is over: its answer read into the feed's record, the record kept, the pages that
    // show the feed rebuilt when next asked for, and the round carried on.
    void fetched(const QString &address, const FetchResult &result);
    // Reads the answer into the record and logs what it was; returns why it failed, if it did.
    FetchFailure takeUpAnswer(const QString &address, FeedRecord &record, const FetchResult &result);
    void keepRecord(const FeedRecord &record);
    void feedChanged(const QString &address);
    // Some feed of the page has not been tried yet in this run.
    bool waitsForFirstRound(const QString &page) const;
    bool hasHeadlines(const QString &page) const;
    QStringList feedsOf(const QString &page) const;
    QList<Headline> headlinesOf(const QString &page, QDateTime *updated) const;
    QList<Headline> linked(QList<Headline> headlines, bool forFile) const;
    // Tells the article site which items the pages show now.
    void updateArticles();
    ServedPage buildPage(const QString &page, bool forFile = false) const;
    ServedPage buildStatus() const;
    void pageChanged(const QString &page);
    void answerHolds(const QString &page, bool expired);
    void writeOnceArticlesAreIn();
    void writeOut();
    bool roundDone() const;
    void log(const QString &line);

    Settings m_settings;
    QString m_error;
    SafeFetcher m_fetcher;
    FeedStore m_store;
    FetchPlan m_plan;
    QList<FeedEntry> m_entries;
    QStringList m_problems;
    QHash<QString, FeedRecord> m_records;
    QSet<QString> m_triedThisRun;
    QHash<QString, ServedPage> m_pages; // built pages; a page missing here is built when asked
    QList<Hold *> m_holds;
    QSet<QString> m_unwritten;
    QTimer m_wake;
    QTimer m_writeSoon;
    std::unique_ptr<FileWatch> m_watch;
    bool m_finished = false;
    ArticleSite *m_articles = nullptr;
    QElapsedTimer m_articlesDeadline;
    QHash<QString, QList<QHostAddress>> m_feedPeers; // where each feed was fetched from
};
