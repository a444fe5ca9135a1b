#pragma once
// The work both programs do and the figures they print, one "name value" line each on stdout:
// shown and panes (ms since the process started), pss_start (5 s after the start), then for each
// iteration a category switch and an article opened from a new-window link (click and article, ms
// each), pss_20 after the first 20 iterations and pss_end after the last (MiB, the process with
// all its descendants); reclick when a new-window link had to be clicked again, error and exit
// status 1 on a failure.
//
// With --long CATEGORIES,ARTICLES it runs a long session instead: that many category switches,
// an article after every (CATEGORIES / ARTICLES)th one, and after every 100 loads (switches and
// articles together) "sample LOADS PSS PROCESSES" with one "process LOADS KIND PSS" line for each
// process of the tree.
//
// With --article-paint N it clicks the first N headlines of the first category in turn instead,
// and prints for each "painted MS first_change MS completed MS still 0|1": from the click to the
// last change of the article pane's pixels as the X server shows them, before they stayed
// unchanged for a second; to their first change; to the page's completion as the engine reports
// it; and whether they came to rest within the time allowed. With --aim MS the pointer comes to
// each headline that long before its click, as a reader's does, instead of arriving with it.
#include <QObject>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <memory>

class BenchSubject;
class QEventLoop;

class Scenario : public QObject {
public:
    struct Options {
        QString base; // the news server, ending in '/'
        int iterations = 200;
        int longCategories = 0; // a long session when more than 0
        int longArticles = 0;
        int paintedArticles = 0; // --article-paint: headlines clicked, when more than 0
        int aimMs = 0;           // --article-paint: the pointer on the headline this long before
    };
    // Parses --base URL and --iterations N; exits with a message when they are unusable.
    static Options parse(const QStringList &arguments);
    // The page name of category n (1 to 11) on the news server.
    static QString headlinePage(int n);

    Scenario(BenchSubject &subject, Options options);
    ~Scenario() override;

private:
    struct Completion {
        QString url;
        double at = -1;
    };
    struct Link {
        QPoint position;
        QString url;
    };

    void onHeadline(const QString &url);
    void onArticle(const QString &url);
    void run();
    void runLongSession();
    void runArticlePaint();
    void startRun();
    // Shows category n and waits for its page; returns the time it took.
    double showCategory(int n);
    // Clicks new-window link index of the headline page and waits for its article; returns the time.
    double openArticle(int index);
    void reportSample(int loads);
    bool waitFor(const Completion &completion, const QString &url, double since, int timeoutMs);
    QVariant evaluate(const QString &script);
    // New-window link index of the headline page; scrolled into view first when asked.
    Link findLink(int index, bool scrolled = false);
    void waitUntilDrawn();
    void settle(int ms);
    void waitForFrames();
    void reportMemory(const char *name);
    [[noreturn]] void fail(const QString &what);

    BenchSubject &m_subject;
    Options m_options;
    Completion m_headline;
    Completion m_article;
    bool m_started = false;
    QEventLoop *m_loop = nullptr;
};
