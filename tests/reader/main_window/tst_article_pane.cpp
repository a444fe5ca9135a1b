// Articles: every new window of the headline pane opens in the article pane; the save icon saves it.
#include "error_box_catcher.h"
#include "news_site_fixture.h"
#include "pane_input.h"
#include "process_watch.h"
#include "quiet_period.h"
#include "reader_test_case.h"
#include "save_dialog_driver.h"
#include "test_main.h"
#include "wait_for.h"

#include "html_view/spare_page.h"
#include "html_view/web_browser.h"
#include "main_window/run_state.h"
#include "news_service/category_table.h"
#include "ui_Unit1.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The permission bits of a file.
int modeOf(const QString &path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

QByteArray article(const QByteArray &name) {
    return "<html><head><meta charset='utf-8'><title>" + name + "</title></head><body><h1>" + name +
           "</h1><p>今日要闻 " + name + "</p><img src='pic.png'></body></html>";
}

// An article whose page is all one colour, so that the pane's pixels tell which it shows.
QByteArray redArticle(const QByteArray &name) {
    return "<html><head><meta charset='utf-8'><title>" + name +
           "</title></head><body style='background:#c00'><p>" + name + "</p></body></html>";
}

// A link or button over the whole pane, so that a click anywhere opens it.
QByteArray wholePane(const QByteArray &element) {
    return "<title>" + SentinelTitle + "</title><body style='margin:0'>" + element + "</body>";
}

} // namespace

class ArticlePaneTest : public ReaderTestCase {
    Q_OBJECT

public slots:
    void openExternally(const QUrl &url) { m_external << url; }

private slots:
    void cleanupTestCase();
    void init();
    // First: it needs a reader that has opened no article yet, and so has no spare page.
    void pointingAtAHeadlineReadiesTheArticlePane();
    void newWindowsOpenInTheArticlePane_data();
    void newWindowsOpenInTheArticlePane();
    void secondArticleReplacesTheFirst();
    void nextArticleOfTheSiteShowsOverTheLast();
    void popupStormEndsWithTheLast();
    void clickedLinksOpenInAProcessAlreadyUp();
    void publishersPageFromAnArticleLeavesTheHeadlinesProcess();
    void pointedNewsArticlesLoadAhead_data();
    void pointedNewsArticlesLoadAhead();
    void pageWaitingBehindIsNotReadOut();
    void formSentToANewWindowIsPosted();
    void anotherHeadlineClickedShowsOnlyItsArticle_data();
    void anotherHeadlineClickedShowsOnlyItsArticle();
    void localAddressesAreNotOpened_data();
    void localAddressesAreNotOpened();
    void articlePaneNewWindowGoesToTheDesktop();
    void saveBeforeAnyArticle();
    void saveInEachFormat_data();
    void saveInEachFormat();
    void cancelledSaveIsNoError();
    void everyWayToSaveAsksWhereTo_data();
    void everyWayToSaveAsksWhereTo();
    void failingSaveIsReported();

private:
    void prepare() override;
    void showHeadlines(const QByteArray &page);
    bool waitForArticle(const QString &name, int timeoutMs = 15000);
    QString web2Shows() const;
    // Once a spare page is on its way: waits until the one page process that draws neither pane,
    // the spare's, runs beside the panes' own, and returns every page process then running.
    QList<qint64> waitForSpareProcess();
    // The view behind the one shown that holds the article pane's spare page, if there is one.
    QWidget *spareView() const;
    // Waits until there is one, and returns it.
    QWidget *waitForSparePage();
    // Brings the pointer to the headline at height y and moves it there, pausing pauseMs after
    // each move, until asked() (ten moves at most): the page then sees it move even where the
    // pointer already was, or should a busy page process miss a move.
    void pointAtHeadline(int y, const std::function<bool()> &asked, int pauseMs);

    QList<QUrl> m_external;
    int m_category = 1;
};

void ArticlePaneTest::prepare() {
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openExternally");
    for (const char *name : {"a1", "a2", "a3"})
        m_site->writePage(QStringLiteral("%1.htm").arg(name), article(name));
    for (int i = 0; i < 100; ++i)
        m_site->writePage(QStringLiteral("p%1.htm").arg(i), article("p" + QByteArray::number(i)));
    m_site->writePage("pic.png", NewsSiteFixture::onePixelPng());
}

void ArticlePaneTest::cleanupTestCase() {
    ReaderTestCase::cleanupTestCase();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void ArticlePaneTest::init() {
    ReaderTestCase::init();
    m_external.clear();
}

QString ArticlePaneTest::web2Shows() const {
    const QSignalSpy &spy = m_reader->web2Completions();
    return spy.isEmpty() ? QString() : spy.last().at(0).toString();
}

bool ArticlePaneTest::waitForArticle(const QString &name, int timeoutMs) {
    const QString end = QLatin1Char('/') + name + QStringLiteral(".htm");
    return waitFor([&] { return web2Shows().endsWith(end); }, timeoutMs);
}

QList<qint64> ArticlePaneTest::waitForSpareProcess() {
    QTest::qWait(SparePage::kDelayMs);
    QList<qint64> pages;
    const auto spareRuns = [&] {
        pages = engineProcesses(getpid()).pages;
        const qint64 headlines = m_reader->web1()->rendererProcessId();
        const qint64 shown = m_reader->web2()->rendererProcessId();
        if (pages.contains(0) || !pages.contains(headlines) || !pages.contains(shown))
            return false;
        // Both panes draw with one process when they show pages of one site.
        return pages.size() == (headlines == shown ? 2 : 3);
    };
    return waitFor(spareRuns, 10000) ? pages : QList<qint64>{};
}

QWidget *ArticlePaneTest::spareView() const {
    TWebBrowser *pane = m_reader->web2();
    for (QWidget *child : pane->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->inherits("QWebEngineView") && child != pane->focusProxy())
            return child;
    return nullptr;
}

QWidget *ArticlePaneTest::waitForSparePage() {
    return waitFor([&] { return spareView() != nullptr; }, 10000) ? spareView() : nullptr;
}

void ArticlePaneTest::pointAtHeadline(int y, const std::function<bool()> &asked, int pauseMs) {
    QTest::mouseMove(mouseTarget(m_reader->web1()), QPoint(90, y - 10));
    for (int i = 0; i < 10 && !asked(); ++i) {
        QTest::mouseMove(mouseTarget(m_reader->web1()), QPoint(100 + i % 2 * 10, y));
        QuietPeriod::watch(pauseMs);
    }
}

// Shows a headline page in the headline pane through a category of its own.
void ArticlePaneTest::showHeadlines(const QByteArray &page) {
    m_category = m_category % 11 + 1;
    const char *name = CategoryTable[m_category - 1].pageName;
    m_site->writePage(QString::fromLatin1(name), page);
    QSignalSpy completions(m_reader->web1(), &TWebBrowser::OnDocumentComplete);
    QTest::mouseClick(m_reader->selector(m_category), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(
        !completions.isEmpty() && completions.last().at(0).toString().endsWith(QLatin1String(name)), 15000);
    QuietPeriod::watch(QuietPeriod::kRendererTakesInput);
}

void ArticlePaneTest::pointingAtAHeadlineReadiesTheArticlePane() {
    showHeadlines(wholePane("<a href='a1.htm' target='_blank' style='display:block;height:145px'>1</a>"));
    QCOMPARE(engineProcesses(getpid()).pages.size(), 2); // the panes' own, no spare yet
    // The pointer comes to the headline: the article pane starts a page process for it.
    QTest::mouseMove(mouseTarget(m_reader->web1()), QPoint(100, 60));
    const QList<qint64> before = waitForSpareProcess();
    QVERIFY2(!before.isEmpty(), "no spare page process before the first click");
    const qint64 headlines = m_reader->web1()->rendererProcessId();
    const qint64 placeholder = m_reader->web2()->rendererProcessId();
    QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, QPoint(100, 60));
    QVERIFY(waitForArticle("a1"));
    // An article of the headline page's own site is drawn by the headlines' process.
    const qint64 drawing = m_reader->web2()->rendererProcessId();
    QVERIFY2(drawing == headlines && drawing != placeholder,
             qPrintable(QStringLiteral("the first article drawn by process %1").arg(drawing)));
    // The next article of that site will be followed in the page shown: no spare page waits for
    // it with a process of its own (one would have been made by now), and once the processes
    // left behind have ended, one process draws both panes.
    QTest::qWait(SparePage::kDelayMs + 500);
    QList<qint64> running;
    QVERIFY2(waitFor([&] { return (running = engineProcesses(getpid()).pages) == QList<qint64>{headlines}; },
                     10000),
             qPrintable(QStringLiteral("%1 page processes run").arg(running.size())));
}

void ArticlePaneTest::newWindowsOpenInTheArticlePane_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("click");
    QTest::newRow("target=_blank")
        << wholePane("<a href='a1.htm' target='_blank' style='display:block;height:145px'>x</a>") << true;
    QTest::newRow("window.open on click")
        << wholePane("<div onclick=\"window.open('a1.htm')\" style='height:145px'>x</div>") << true;
    QTest::newRow("window.open on load") << wholePane("<script>window.open('a1.htm')</script>x") << false;
}

void ArticlePaneTest::newWindowsOpenInTheArticlePane() {
    QFETCH(QByteArray, page);
    QFETCH(bool, click);
    const int windowsBefore = QApplication::topLevelWidgets().size();
    m_site->writePage("a1.htm", article("a1"));
    m_reader->web2()->Navigate(m_reader->path("temp.htm"));
    QTRY_VERIFY(web2Shows().endsWith(QLatin1String("temp.htm")));
    showHeadlines(page);
    QSignalSpy headlineCompletions(m_reader->web1(), &TWebBrowser::OnDocumentComplete);
    if (click)
        QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, QPoint(100, 60));
    QVERIFY(waitForArticle("a1"));
    QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
    QVERIFY(headlineCompletions.isEmpty()); // the headline pane stays where it was
    QVERIFY(m_external.isEmpty());
}

void ArticlePaneTest::secondArticleReplacesTheFirst() {
    showHeadlines(wholePane("<a id=a href='a2.htm' target='_blank' style='display:block;height:70px'>2</a>"
                            "<a href='a3.htm' target='_blank' style='display:block;height:70px'>3</a>"));
    QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, QPoint(100, 30));
    QVERIFY(waitForArticle("a2"));
    QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(waitForArticle("a3"));
}

// A headline clicked while the article pane shows an article of the headlines' own site: that
// article stays shown while the next one loads (no empty page in between), and the next one, once
// shown, is the only page of the pane's history, as a new window's would be.
void ArticlePaneTest::nextArticleOfTheSiteShowsOverTheLast() {
    static int serial = 0;
    const QByteArray first = "nf" + QByteArray::number(++serial) + ".htm";
    const QByteArray next = "nn" + QByteArray::number(serial) + ".htm";
    m_site->writePage(QString::fromLatin1(first), redArticle("first"));
    m_site->writePage(QString::fromLatin1(next), "<html><head><title>next</title></head>"
                                                 "<body style='background:#0c0'></body></html>");
    m_site->primary.setDelay("/" + next, 1000);
    const auto noDelay = qScopeGuard([&] { m_site->primary.setDelay("/" + next, 0); });
    showHeadlines(wholePane("<a href='" + first +
                            "' target='_blank' style='display:block;height:70px'>1</a>"
                            "<a href='" +
                            next + "' target='_blank' style='display:block;height:70px'>2</a>"));
    QWidget *pane = m_reader->web2();
    const QColor red(0xcc, 0, 0), green(0, 0xcc, 0);
    QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, QPoint(100, 30));
    QVERIFY(waitFor([&] { return centrePixel(pane) == red; }, 15000));
    QuietPeriod::watch(QuietPeriod::kRendererTakesInput);

    QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(m_site->waitForRequest(m_site->primary, "/" + next));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 800) { // the server keeps the next article back for a second
        const QColor shown = centrePixel(pane);
        QVERIFY2(shown == red, qPrintable(QStringLiteral("the pane showed %1 %2 ms after the click")
                                              .arg(shown.name())
                                              .arg(clock.elapsed())));
        QTest::qWait(10);
    }
    QVERIFY(waitFor([&] { return centrePixel(pane) == green; }, 15000));
    QVERIFY(waitForArticle(QString::fromLatin1(next).chopped(4)));
    QMenu *menu = openContextMenu(pane, QPoint(100, 60));
    QVERIFY(menu);
    const auto closeMenu = qScopeGuard([&] { menu->close(); });
    const QList<QAction *> actions = menu->actions();
    const auto back = std::find_if(actions.begin(), actions.end(), [](const QAction *action) {
        return action->text() == QStringLiteral("后退");
    });
    QVERIFY(back != actions.end());
    QVERIFY2(!(*back)->isEnabled(), "the pane can go back to the article shown before the click");
}

void ArticlePaneTest::popupStormEndsWithTheLast() {
    const int windowsBefore = QApplication::topLevelWidgets().size();
    showHeadlines(
        wholePane("<script>for (var i = 0; i < 100; ++i) window.open('p' + i + '.htm');</script>storm"));
    QVERIFY(waitForArticle("p99", 30000));
    QuietPeriod::watch(QuietPeriod::kLatePopups);
    QVERIFY(web2Shows().endsWith(QLatin1String("/p99.htm")));
    QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
    // Still responsive: a category click is carried out at once.
    m_site->clearRequests();
    showHeadlines(wholePane("calm"));
}

void ArticlePaneTest::clickedLinksOpenInAProcessAlreadyUp() {
    // Another site: another address, as a publisher's page is (a port alone does not make one).
    ScriptedServer publisher;
    const quint16 port = publisher.listenAny(QHostAddress(QStringLiteral("127.0.0.2")));
    QVERIFY(port);
    const QByteArray elsewhere = "http://127.0.0.2:" + QByteArray::number(port) + '/';
    for (const char *name : {"a2", "a3"}) {
        publisher.setRoute(QByteArray("/") + name + ".htm",
                           ScriptedServer::Route::fixed(200, "text/html", article(name)));
    }
    showHeadlines(wholePane("<a href='a1.htm' target='_blank' style='display:block;height:48px'>1</a>"
                            "<a href='" +
                            elsewhere +
                            "a2.htm' target='_blank' style='display:block;height:48px'>2</a>"
                            "<a href='" +
                            elsewhere + "a3.htm' target='_blank' style='display:block;height:48px'>3</a>"));
    QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, QPoint(100, 20));
    QVERIFY(waitForArticle("a1"));
    // Each article after the first is drawn by a process that ran before its click: the
    // headlines' for an article of their own site, never theirs for another site's, whose process
    // the pane starts when the pointer comes to its headline, or after an article of another site.
    // The processes of the articles before it end (the panes' and the spare's are left).
    for (const int row : {2, 3, 1, 2}) {
        const int y = row * 48 - 28;
        pointAtHeadline(
            y, [&] { return spareView() != nullptr; }, 100);
        const QList<qint64> before = waitForSpareProcess();
        QVERIFY2(!before.isEmpty(),
                 qPrintable(QStringLiteral("no spare page process before article %1").arg(row)));
        const qint64 headlines = m_reader->web1()->rendererProcessId();
        QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, QPoint(100, y));
        QVERIFY(waitForArticle(QStringLiteral("a%1").arg(row)));
        const qint64 drawing = m_reader->web2()->rendererProcessId();
        const bool ownSite = row == 1;
        QVERIFY2(before.contains(drawing) && (drawing == headlines) == ownSite,
                 qPrintable(QStringLiteral("article %1 drawn by process %2").arg(row).arg(drawing)));
    }
    QVERIFY(!waitForSpareProcess().isEmpty());
}

// An article of the headlines' own site shares their page process; its link to the publisher's
// page, followed in the pane, takes the pane to a process of that site's own.
void ArticlePaneTest::publishersPageFromAnArticleLeavesTheHeadlinesProcess() {
    ScriptedServer publisher;
    const quint16 port = publisher.listenAny(QHostAddress(QStringLiteral("127.0.0.2")));
    QVERIFY(port);
    publisher.setRoute("/original.htm", ScriptedServer::Route::fixed(200, "text/html", article("original")));
    m_site->writePage("clean.htm", "<title>clean</title><body style='margin:0'><a href='http://127.0.0.2:" +
                                       QByteArray::number(port) +
                                       "/original.htm' style='display:block;height:300px'>原文</a></body>");
    showHeadlines(wholePane("<a href='clean.htm' target='_blank' style='display:block;height:145px'>c</a>"));
    QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, QPoint(100, 60));
    QVERIFY(waitForArticle("clean"));
    const qint64 headlines = m_reader->web1()->rendererProcessId();
    QCOMPARE(m_reader->web2()->rendererProcessId(), headlines);
    QuietPeriod::watch(QuietPeriod::kRendererTakesInput);
    QTest::mouseClick(mouseTarget(m_reader->web2()), Qt::LeftButton, {}, QPoint(100, 60));
    QVERIFY(waitForArticle("original"));
    const qint64 drawing = m_reader->web2()->rendererProcessId();
    QVERIFY2(drawing != 0 && drawing != headlines,
             qPrintable(QStringLiteral("the publisher's page drawn by process %1").arg(drawing)));
    QCOMPARE(m_reader->web1()->rendererProcessId(), headlines);
}

void ArticlePaneTest::pointedNewsArticlesLoadAhead_data() {
    QTest::addColumn<bool>("newsPage");   // the headline page is marked as the news server's
    QTest::addColumn<QByteArray>("link"); // ARTICLE is the article's file, MIRROR/ another site
    QTest::addColumn<bool>("ahead");      // asked for before the click
    QTest::addColumn<int>("answerMs");    // how long the server keeps the article back
    QTest::newRow("news page, its own article") << true << QByteArray("ARTICLE") << true << 0;
    QTest::newRow("news page, still loading at the click") << true << QByteArray("ARTICLE") << true << 1500;
    QTest::newRow("news page, another site's") << true << QByteArray("MIRROR/ARTICLE") << false << 0;
    QTest::newRow("unmarked page") << false << QByteArray("ARTICLE") << false << 0;
    // The news server sends the reader on to the publisher: that waits for the click.
    QTest::newRow("news page, redirected elsewhere") << true << QByteArray("moved.htm") << false << 0;
}

void ArticlePaneTest::pointedNewsArticlesLoadAhead() {
    QFETCH(bool, newsPage);
    QFETCH(QByteArray, link);
    QFETCH(bool, ahead);
    QFETCH(int, answerMs);
    // A file of its own in every row, so that no row finds the last one's in the engine's cache.
    static int serial = 0;
    const QByteArray name = "r" + QByteArray::number(++serial);
    const QByteArray file = name + ".htm";
    const QByteArray path = "/" + file;
    m_site->writePage(QString::fromLatin1(file), redArticle(name));
    m_site->primary.setDelay(path, answerMs);
    const auto noDelay = qScopeGuard([&] { m_site->primary.setDelay(path, 0); });
    m_site->mirror.setRoute(path, ScriptedServer::Route::fixed(200, "text/html", redArticle(name)));
    const QByteArray mirror = m_site->mirror.baseUrl().toUtf8();
    m_site->primary.setRoute("/moved.htm", ScriptedServer::Route::redirect(mirror + file));
    link.replace("MIRROR/", mirror).replace("ARTICLE", file);
    const QByteArray mark = newsPage ? "<meta name='generator' content='newsd'>" : "";
    showHeadlines(
        mark + wholePane("<a href='" + link + "' target='_blank' style='display:block;height:145px'>r</a>"));
    m_site->clearRequests();
    const auto requestsForArticle = [&] {
        int count = 0;
        for (const ScriptedServer *server : {&m_site->primary, &m_site->mirror})
            count += int(m_site->targets(*server).count(path));
        return count;
    };

    pointAtHeadline(
        60, [&] { return requestsForArticle() > 0; }, ahead ? 500 : 100);
    QCOMPARE(requestsForArticle(), ahead ? 1 : 0);
    QTest::qWait(300); // the page loaded ahead has finished, unless kept back

    QSignalSpy completions(m_reader->web2(), &TWebBrowser::OnDocumentComplete);
    QSignalSpy titles(m_reader->web2(), &TWebBrowser::OnTitleChange);
    QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, QPoint(100, 60));
    QVERIFY(completions.wait(15000));
    QVERIFY(completions.first().at(0).toString().endsWith(QLatin1String(path)));
    // Loaded once, and shown as a load of the pane's own: the article's address completes once,
    // with its title, and its page is what the pane draws.
    QuietPeriod::watch(300);
    QCOMPARE(requestsForArticle(), 1);
    QCOMPARE(completions.count(), 1);
    QVERIFY(!titles.isEmpty());
    QCOMPARE(titles.last().at(0).toString(), QString::fromLatin1(name));
    QWidget *pane = m_reader->web2();
    QTRY_COMPARE_WITH_TIMEOUT(QColor(pane->grab().toImage().pixel(pane->width() / 2, pane->height() / 2)),
                              QColor(0xcc, 0, 0), 5000);
}

void ArticlePaneTest::pageWaitingBehindIsNotReadOut() {
    // Articles of another server than the headlines': a spare page waits after each.
    const QByteArray mirror = m_site->mirror.baseUrl().toUtf8();
    showHeadlines(wholePane("<a href='" + mirror +
                            "a1.htm' target='_blank' style='display:block;height:48px'>1</a>"
                            "<a href='" +
                            mirror + "a2.htm' target='_blank' style='display:block;height:48px'>2</a>"));
    TWebBrowser *pane = m_reader->web2();
    for (const int row : {1, 2}) {
        QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, QPoint(100, row * 48 - 28));
        QVERIFY(waitForArticle(QStringLiteral("a%1").arg(row)));
        QWidget *shown = pane->focusProxy();
        QWidget *waiting = waitForSparePage();
        QVERIFY2(waiting, "the spare page waits in a view of its own, behind the one shown");

        // A screen reader reads the page shown, not the one behind it.
        QAccessibleInterface *paneAccessible = QAccessible::queryAccessibleInterface(pane);
        QList<QObject *> read;
        for (int i = 0; i < paneAccessible->childCount(); ++i)
            read << paneAccessible->child(i)->object();
        QVERIFY(read.contains(shown));
        QVERIFY(!read.contains(waiting));
        QCOMPARE(paneAccessible->indexOfChild(QAccessible::queryAccessibleInterface(waiting)), -1);
    }
}

void ArticlePaneTest::anotherHeadlineClickedShowsOnlyItsArticle_data() {
    QTest::addColumn<int>("clickAfterMs"); // from the pointer's coming to the other headline
    QTest::newRow("at once") << 0;
    QTest::newRow("a moment later") << 50;
}

void ArticlePaneTest::anotherHeadlineClickedShowsOnlyItsArticle() {
    QFETCH(int, clickAfterMs);
    static int serial = 0;
    const QByteArray loaded = "la" + QByteArray::number(++serial) + ".htm";
    const QByteArray clicked = "lb" + QByteArray::number(serial) + ".htm";
    m_site->writePage(QString::fromLatin1(loaded), redArticle("loaded ahead"));
    m_site->writePage(
        QString::fromLatin1(clicked),
        "<html><head><title>clicked</title></head><body style='background:#0c0'></body></html>");
    showHeadlines("<meta name='generator' content='newsd'>" +
                  wholePane("<a href='" + loaded +
                            "' target='_blank' style='display:block;height:70px'>a</a>"
                            "<a href='" +
                            clicked + "' target='_blank' style='display:block;height:70px'>b</a>"));
    m_site->clearRequests();
    pointAtHeadline(
        30, [&] { return m_site->targets(m_site->primary).contains("/" + loaded); }, 500);
    QVERIFY(m_site->targets(m_site->primary).contains("/" + loaded));
    QTest::qWait(300);

    // The pointer goes on to the other headline and clicks it: the pane goes from what it showed
    // to that article, never by way of the one loaded ahead.
    QTest::mouseMove(mouseTarget(m_reader->web1()), QPoint(100, 100));
    QTest::qWait(clickAfterMs);
    QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, QPoint(100, 100));
    QWidget *pane = m_reader->web2();
    const QColor red(0xcc, 0, 0), green(0, 0xcc, 0);
    QElapsedTimer clock;
    clock.start();
    QColor shown;
    while (shown != green && clock.elapsed() < 15000) {
        shown = QColor(pane->grab().toImage().pixel(pane->width() / 2, pane->height() / 2));
        QVERIFY2(
            shown != red,
            qPrintable(
                QStringLiteral("the article loaded ahead shown %1 ms after the click").arg(clock.elapsed())));
        QTest::qWait(2);
    }
    QCOMPARE(shown, green);
}

void ArticlePaneTest::formSentToANewWindowIsPosted() {
    // After an article of another server than the headlines', a spare page waits.
    showHeadlines(
        wholePane("<a href='" + m_site->mirror.baseUrl().toUtf8() +
                  "a1.htm' target='_blank' style='display:block;height:70px'>1</a>"
                  "<form method='post' action='sent.htm' target='_blank'><button name='q' value='1' "
                  "style='display:block;width:100%;height:70px'>send</button></form>"));
    QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, QPoint(100, 30));
    QVERIFY(waitForArticle("a1"));
    QVERIFY(waitForSparePage());
    // The form goes with the engine's own new window, which sends what the form holds.
    m_site->clearRequests();
    QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(m_site->waitForRequest(m_site->primary, "/sent.htm"));
    for (const NewsServer::Request &request : m_site->primary.requests()) {
        if (request.target == "/sent.htm")
            QCOMPARE(request.method, QByteArray("POST"));
    }
}

void ArticlePaneTest::localAddressesAreNotOpened_data() {
    QTest::addColumn<QByteArray>("address");
    QTest::newRow("file") << QByteArray("file:///etc/hostname");
    QTest::newRow("javascript") << QByteArray("javascript:document.title='opened'");
    QTest::newRow("data") << QByteArray("data:text/html,<title>opened</title>");
}

void ArticlePaneTest::localAddressesAreNotOpened() {
    QFETCH(QByteArray, address);
    QSignalSpy placeholder(m_reader->web2(), &TWebBrowser::OnDocumentComplete);
    m_reader->web2()->Navigate(m_reader->path("temp.htm"));
    QVERIFY(placeholder.wait(15000));
    QSignalSpy completions(m_reader->web2(), &TWebBrowser::OnDocumentComplete);
    QSignalSpy titles(m_reader->web2(), &TWebBrowser::OnTitleChange);
    showHeadlines(
        wholePane("<a href=\"" + address + "\" target='_blank' style='display:block;height:145px'>x</a>"));
    QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, QPoint(100, 60));
    QuietPeriod::watch(QuietPeriod::kNoWindowFromClick);
    // Nothing local or scripted reaches the article pane (the engine may show a blocked blank page).
    for (const QList<QVariant> &completion : completions) {
        const QString url = completion.at(0).toString();
        QVERIFY2(!url.startsWith(QLatin1String("file:")) && !url.startsWith(QLatin1String("javascript:")),
                 qPrintable(url));
    }
    for (const QList<QVariant> &title : titles)
        QVERIFY(title.at(0).toString() != QLatin1String("opened"));
    QVERIFY(m_external.isEmpty());
}

void ArticlePaneTest::articlePaneNewWindowGoesToTheDesktop() {
    m_site->writePage("a1.htm", wholePane("<a href='http://127.0.0.1:9/elsewhere.htm' target='_blank' "
                                          "style='display:block;height:270px'>out</a>"));
    showHeadlines(wholePane("<script>window.open('a1.htm')</script>"));
    QVERIFY(waitForArticle("a1"));
    QuietPeriod::watch(QuietPeriod::kRendererTakesInput);
    const qsizetype articles = m_reader->web2Completions().size();
    QTest::mouseClick(mouseTarget(m_reader->web2()), Qt::LeftButton, {}, QPoint(100, 60));
    QTRY_COMPARE_WITH_TIMEOUT(m_external, QList<QUrl>{QUrl("http://127.0.0.1:9/elsewhere.htm")}, 10000);
    QuietPeriod::watch(QuietPeriod::kNoWindowFromClick);
    QCOMPARE(m_reader->web2Completions().size(), articles);
    m_site->writePage("a1.htm", article("a1"));
}

void ArticlePaneTest::saveBeforeAnyArticle() {
    ReaderFixture reader;
    reader.start();
    QVERIFY(reader.waitForBothPanes());
    const QString target = reader.path("saved.htm");
    SaveDialogDriver driver(target, 2);
    QSignalSpy saved(reader.web2(), &TWebBrowser::saveCompleted);
    QTest::mouseClick(reader.form()->ui()->Image1, Qt::LeftButton);
    QVERIFY(driver.answered);
    QCOMPARE(driver.title, QString("保存网页"));
    // The placeholder's title is the sentinel, which names nothing.
    QCOMPARE(driver.suggestedName, QString("无标题.htm"));
    QCOMPARE(driver.filters, (QStringList{"网页，全部 (*.htm;*.html)", "Web 档案，单一文件 (*.mht)",
                                          "网页，仅 HTML (*.htm;*.html)", "文本文件 (*.txt)"}));
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 15000);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("#1453BA"));
}

void ArticlePaneTest::saveInEachFormat_data() {
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("name");  // as typed
    QTest::addColumn<QString>("saved"); // the file written
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("markup");
    QTest::addColumn<QString>("resources");
    const QByteArray text("今日要闻 a1"), archive("Content-Type: multipart/related");
    QTest::newRow("complete") << 0 << "complete.htm"
                              << "complete.htm" << text << true << "complete_files";
    QTest::newRow("archive") << 1 << "archive"
                             << "archive.mht" << archive << true << "";
    QTest::newRow("html only") << 2 << "single.html"
                               << "single.html" << text << true << "";
    QTest::newRow("text") << 3 << "text"
                          << "text.txt" << text << false << "";
    // A known ending typed with the name chooses the format, whatever type was selected.
    QTest::newRow("typed .mht, complete selected") << 0 << "a2.mht"
                                                   << "a2.mht" << archive << true << "";
    QTest::newRow("typed .txt, archive selected") << 1 << "a2.txt"
                                                  << "a2.txt" << text << false << "";
    QTest::newRow("typed .html, text selected") << 3 << "a2.html"
                                                << "a2.html" << text << true << "a2_files";
    QTest::newRow("typed .HTM, html only selected") << 2 << "a2.HTM"
                                                    << "a2.HTM" << text << true << "";
    QTest::newRow("other ending") << 1 << "a2.page"
                                  << "a2.page.mht" << archive << true << "";
}

void ArticlePaneTest::saveInEachFormat() {
    QFETCH(int, filter);
    QFETCH(QString, name);
    QFETCH(QString, saved);
    QFETCH(QByteArray, expected);
    QFETCH(bool, markup);
    QFETCH(QString, resources);
    // Every form of the page is written as the user's umask says.
    const mode_t umaskBefore = ::umask(027);
    const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
    showHeadlines(wholePane("<script>window.open('a1.htm')</script>"));
    QVERIFY(waitForArticle("a1"));
    QTemporaryDir folder;
    SaveDialogDriver driver(folder.filePath(name), filter);
    QSignalSpy savedSpy(m_reader->web2(), &TWebBrowser::saveCompleted);
    ErrorBoxCatcher boxes;
    QTest::mouseClick(m_reader->form()->ui()->Image1, Qt::LeftButton);
    QVERIFY(driver.answered);
    QCOMPARE(driver.suggestedName, QString("a1.htm"));
    QTRY_COMPARE_WITH_TIMEOUT(savedSpy.size(), 1, 15000);
    QVERIFY(boxes.texts().isEmpty());
    const QString path = savedSpy.first().at(0).toString();
    QCOMPARE(path, folder.filePath(saved));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.contains(expected), bytes.left(300).constData());
    QCOMPARE(bytes.contains("<h1>"), markup);
    QCOMPARE(modeOf(path), 0640);
    QStringList written =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (!resources.isEmpty()) {
        QVERIFY(QFileInfo(folder.filePath(resources)).isDir());
        QCOMPARE(modeOf(folder.filePath(resources)), 0750);
        for (const QString &inside : QDir(folder.filePath(resources)).entryList(QDir::Files))
            QCOMPARE(modeOf(folder.filePath(resources + '/' + inside)), 0640);
        written.removeOne(resources);
    }
    QCOMPARE(written, QStringList{saved});
}

void ArticlePaneTest::cancelledSaveIsNoError() {
    SaveDialogDriver driver(QString(), -1);
    ErrorBoxCatcher boxes;
    QTest::mouseClick(m_reader->form()->ui()->Image1, Qt::LeftButton);
    QVERIFY(driver.answered);
    // A cancelled dialog starts no save: nothing can fail later.
    QVERIFY(boxes.texts().isEmpty());
}

void ArticlePaneTest::everyWayToSaveAsksWhereTo_data() {
    QTest::addColumn<QString>("focus"); // the control with the focus, by name
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+S on a selector") << "suiRadioButton3" << int(Qt::Key_S) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+S in the article pane") << "web2" << int(Qt::Key_S) << int(Qt::ControlModifier);
    QTest::newRow("Space on the save icon") << "Image1" << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("Return on the save icon") << "Image1" << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Enter on the save icon") << "Image1" << int(Qt::Key_Enter) << int(Qt::NoModifier);
}

// The keys do what a click on the save icon does: the save dialog asks where to save.
void ArticlePaneTest::everyWayToSaveAsksWhereTo() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    TForm1 *form = m_reader->form();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    auto *target = form->findChild<QWidget *>(focus);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()));

    SaveDialogDriver driver(QString(), -1);
    ErrorBoxCatcher boxes;
    QTest::keyClick(form->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(driver.answered);
    QCOMPARE(driver.title, QString("保存网页"));
    QVERIFY(boxes.texts().isEmpty());
}

void ArticlePaneTest::failingSaveIsReported() {
    // A folder nobody can create files in, root included.
    SaveDialogDriver driver(QStringLiteral("/proc/lumora-save.htm"), 2);
    ErrorBoxCatcher boxes;
    QTest::mouseClick(m_reader->form()->ui()->Image1, Qt::LeftButton);
    QTRY_COMPARE(boxes.texts().size(), 1);
    QVERIFY(boxes.texts().first().startsWith("无法保存网页"));
    QVERIFY(!QFile::exists(QStringLiteral("/proc/lumora-save.htm")));
}

LUMORA_TEST_MAIN(ArticlePaneTest)
#include "tst_article_pane.moc"
