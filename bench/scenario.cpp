#include "bench/scenario.h"

#include "bench/bench_subject.h"
#include "bench/pane_watch.h"
#include "bench/process_probe.h"
#include "news_service/category_table.h"
#include "startup_trace/startup_trace.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
// The news categories: every selector but the last (About) has a headline page.
constexpr int kCategories = int(CategoryTable.size()) - 1;
constexpr int kLinksPerPage = 15;
constexpr int kTimeoutMs = 20000;
// A click the page dropped is repeated after this long without the article; they are counted.
constexpr int kReclickMs = 3000;
constexpr int kClicks = 3;
constexpr int kSettleMs = 1000;
// Start-up memory is taken this long after the process started, the same moment for every program,
// so that work a program puts off until after its first paint is counted too.
constexpr double kStartMemoryAtMs = 5000;
constexpr int kPollMs = 4;
constexpr int kEarlyIterations = 20;
constexpr int kLoadsPerSample = 100;
constexpr int kSampleSettleMs = 300;
// An article is painted once its pane has not changed for this long; a page still moving after the
// longest wait is reported as such.
constexpr int kStillMs = 1000;
constexpr int kPaintTimeoutMs = 15000;

void report(const char *name, double value) {
    std::printf("%s %.1f\n", name, value);
    std::fflush(stdout);
}
} // namespace

Scenario::Options Scenario::parse(const QStringList &arguments) {
    Options options;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments.at(i) == QLatin1String("--base"))
            options.base = arguments.at(i + 1);
        else if (arguments.at(i) == QLatin1String("--iterations"))
            options.iterations = arguments.at(i + 1).toInt();
        else if (arguments.at(i) == QLatin1String("--long")) {
            const QStringList counts = arguments.at(i + 1).split(QLatin1Char(','));
            options.longCategories = counts.value(0).toInt();
            options.longArticles = counts.value(1).toInt();
        } else if (arguments.at(i) == QLatin1String("--article-paint")) {
            options.paintedArticles = arguments.at(i + 1).toInt();
        } else if (arguments.at(i) == QLatin1String("--aim")) {
            options.aimMs = arguments.at(i + 1).toInt();
        }
    }
    if (options.longCategories > 0 &&
        (options.longArticles <= 0 || options.longArticles > options.longCategories)) {
        std::fprintf(stderr, "--long CATEGORIES,ARTICLES needs 0 < ARTICLES <= CATEGORIES\n");
        std::exit(2);
    }
    if (!options.base.startsWith(QLatin1String("http://")) || !options.base.endsWith(QLatin1Char('/')) ||
        options.iterations < kEarlyIterations) {
        std::fprintf(stderr, "usage: %s --base http://HOST:PORT/ [--iterations N (at least %d)]\n",
                     qPrintable(arguments.value(0)), kEarlyIterations);
        std::exit(2);
    }
    return options;
}

QString Scenario::headlinePage(int n) {
    return QString::fromLatin1(CategoryTable[n - 1].pageName);
}

Scenario::Scenario(BenchSubject &subject, Options options)
    : m_subject(subject), m_options(std::move(options)) {
    connect(&subject, &BenchSubject::headlineCompleted, this, &Scenario::onHeadline);
    connect(&subject, &BenchSubject::articleCompleted, this, &Scenario::onArticle);
}

Scenario::~Scenario() = default;

void Scenario::onHeadline(const QString &url) {
    m_headline = {url, msSinceProcessStart()};
    if (!m_started && m_article.at >= 0) {
        m_started = true;
        report("panes", m_headline.at);
        startRun();
    }
    if (m_loop)
        m_loop->quit();
}

void Scenario::onArticle(const QString &url) {
    m_article = {url, msSinceProcessStart()};
    if (!m_started && m_headline.at >= 0) {
        m_started = true;
        report("panes", m_article.at);
        startRun();
    }
    if (m_loop)
        m_loop->quit();
}

void Scenario::startRun() {
    if (m_options.paintedArticles > 0)
        QTimer::singleShot(0, this, &Scenario::runArticlePaint);
    else if (m_options.longCategories > 0)
        QTimer::singleShot(0, this, &Scenario::runLongSession);
    else
        QTimer::singleShot(0, this, &Scenario::run);
}

double Scenario::showCategory(int n) {
    const QString page = m_options.base + headlinePage(n);
    const double clicked = msSinceProcessStart();
    m_subject.showCategory(n);
    if (!waitFor(m_headline, page, clicked, kTimeoutMs))
        fail(QStringLiteral("headline page %1 did not complete").arg(page));
    return m_headline.at - clicked;
}

double Scenario::openArticle(int index) {
    const Link link = findLink(index);
    waitUntilDrawn();
    QWebEngineView *view = m_subject.headlineView();
    QWidget *target = view->focusProxy() ? view->focusProxy() : view;
    for (int click = 1;; ++click) {
        const double opened = msSinceProcessStart();
        QTest::mouseClick(target, Qt::LeftButton, {}, link.position);
        if (waitFor(m_article, link.url, opened, kReclickMs))
            return m_article.at - opened;
        if (click == kClicks)
            fail(QStringLiteral("article %1 did not complete").arg(link.url));
        report("reclick", click);
    }
}

void Scenario::run() {
    settle(qMax(kSettleMs, int(kStartMemoryAtMs - msSinceProcessStart())));
    reportMemory("pss_start");
    for (int i = 0; i < m_options.iterations; ++i) {
        report("click", showCategory(i % kCategories + 1));
        report("article", openArticle(i % kLinksPerPage));

        if (i + 1 == kEarlyIterations) {
            settle(kSettleMs);
            reportMemory("pss_20");
        }
    }
    settle(kSettleMs);
    reportMemory("pss_end");
    QTimer::singleShot(0, m_subject.window(), &QWidget::close);
}

void Scenario::runLongSession() {
    const int categories = m_options.longCategories;
    const int every = categories / m_options.longArticles;
    int loads = 0;
    int articles = 0;
    auto loaded = [&] {
        if (++loads % kLoadsPerSample == 0)
            reportSample(loads);
    };
    for (int i = 0; i < categories; ++i) {
        showCategory(i % kCategories + 1);
        loaded();
        if ((i + 1) % every == 0 && articles < m_options.longArticles) {
            openArticle(articles++ % kLinksPerPage);
            loaded();
        }
    }
    settle(kSettleMs);
    QTimer::singleShot(0, m_subject.window(), &QWidget::close);
}

void Scenario::runArticlePaint() {
    PaneWatch watch;
    if (!watch.connected())
        fail(QStringLiteral("no X display to watch the article pane on"));
    showCategory(1);
    settle(kSettleMs);
    QWidget *pane = m_subject.articlePane();
    QWebEngineView *view = m_subject.headlineView();
    QWidget *target = view->focusProxy() ? view->focusProxy() : view;
    for (int i = 0; i < m_options.paintedArticles; ++i) {
        const Link link = findLink(i, true);
        waitUntilDrawn();
        if (m_options.aimMs > 0) {
            QTest::mouseMove(target, link.position);
            settle(m_options.aimMs);
        }
        const qreal scale = pane->devicePixelRatioF();
        const QPoint corner = pane->mapToGlobal(QPoint(0, 0));
        if (!watch.start(qRound(corner.x() * scale), qRound(corner.y() * scale),
                         qRound(pane->width() * scale), qRound(pane->height() * scale)))
            fail(QStringLiteral("the X server gives no picture of the article pane"));
        const double clicked = msSinceProcessStart();
        QTest::mouseClick(target, Qt::LeftButton, {}, link.position);
        if (!waitFor(m_article, link.url, clicked, kTimeoutMs))
            fail(QStringLiteral("article %1 did not complete").arg(link.url));
        const double completed = m_article.at - clicked;
        while (watch.msSinceStart() < kPaintTimeoutMs &&
               (watch.lastChangeMs() < 0 || watch.msSinceStart() - watch.lastChangeMs() < kStillMs))
            settle(kPollMs);
        watch.stop();
        const bool still =
            watch.lastChangeMs() >= 0 && watch.msSinceStart() - watch.lastChangeMs() >= kStillMs;
        std::printf("painted %.1f first_change %.1f completed %.1f still %d grabs %d\n", watch.lastChangeMs(),
                    watch.firstChangeMs(), completed, still ? 1 : 0, watch.grabs());
        std::fflush(stdout);
    }
    QTimer::singleShot(0, m_subject.window(), &QWidget::close);
}

void Scenario::reportSample(int loads) {
    settle(kSampleSettleMs);
    const QList<ProcessPss> tree = processTree(getpid());
    double total = 0;
    for (const ProcessPss &process : tree) {
        total += process.pssMiB;
        std::printf("process %d %s %.1f\n", loads, qPrintable(process.kind), process.pssMiB);
    }
    std::printf("sample %d %.1f %lld\n", loads, total, qint64(tree.size()));
    std::fflush(stdout);
}

bool Scenario::waitFor(const Completion &completion, const QString &url, double since, int timeoutMs) {
    const auto done = [&] { return completion.url == url && completion.at >= since; };
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    m_loop = &loop;
    while (!done() && deadline.isActive()) {
        // A loop cannot run once the application is quitting (a SIGTERM, say): it would only spin.
        if (loop.exec() < 0)
            break;
    }
    m_loop = nullptr;
    return done();
}

QVariant Scenario::evaluate(const QString &script) {
    QVariant answer;
    bool answered = false;
    QEventLoop loop;
    m_subject.headlineView()->page()->runJavaScript(script, [&](const QVariant &result) {
        answer = result;
        answered = true;
        loop.quit();
    });
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    if (!answered)
        loop.exec();
    if (!answered)
        fail(QStringLiteral("the headline page runs no script"));
    return answer;
}

Scenario::Link Scenario::findLink(int index, bool scrolled) {
    // Also starts the count of frames waitUntilDrawn() waits for.
    const QVariantList answer =
        evaluate(QStringLiteral("(function(){var a=document.querySelectorAll('a[target=_blank]')[%1];"
                                "if(!a)return null;%2var r=a.getBoundingClientRect();window.benchDrawn=false;"
                                "requestAnimationFrame(function(){requestAnimationFrame(function(){"
                                "window.benchDrawn=true;});});"
                                "return [r.left+Math.min(20,r.width/2),r.top+r.height/2,a.href];})()")
                     .arg(index)
                     .arg(scrolled ? QStringLiteral("a.scrollIntoView({block:'nearest'});") : QString()))
            .toList();
    if (answer.size() != 3)
        fail(QStringLiteral("the headline page has no new-window link %1").arg(index));
    return {QPoint(answer.at(0).toInt(), answer.at(1).toInt()), answer.at(2).toString()};
}

void Scenario::waitUntilDrawn() {
    // A page that has not been drawn yet drops clicks; two frames after findLink() it has been.
    const QDeadlineTimer deadline(kTimeoutMs);
    while (!evaluate(QStringLiteral("window.benchDrawn===true")).toBool()) {
        if (deadline.hasExpired())
            fail(QStringLiteral("the headline page is not drawn"));
        settle(kPollMs);
    }
}

void Scenario::settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void Scenario::reportMemory(const char *name) {
    report(name, treePssMiB(getpid()));
}

void Scenario::fail(const QString &what) {
    std::printf("error %s\n", qPrintable(what));
    std::fflush(stdout);
    // The engine's processes end with this one; nothing else is worth tidying.
    _exit(1);
}
