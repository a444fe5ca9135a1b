// The HTML view adapter on its own: the calls into its page, event order, the error page.
#include "save_dialog_driver.h"
#include "test_main.h"

#include "errors/errors.h"
#include "html_view/web_browser.h"
#include "quiet_period.h"
#include "scripted_server.h"
#include "scroll_bar_edges.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class WebBrowserTest : public QObject {
    Q_OBJECT

private slots:
    void scrollBarsNeedADocumentWithABody();
    void titleComesBeforeCompletion();
    void localFilesRunNoPageScripts_data();
    void localFilesRunNoPageScripts();
    void unreachableServerShowsOurErrorPage();
    void errorPageSaysWhatHappened_data();
    void errorPageSaysWhatHappened();
    void findBarTakesOneLine();
    void framesAreDrawnOnTheNextTurn_data();
    void framesAreDrawnOnTheNextTurn();
};

void WebBrowserTest::scrollBarsNeedADocumentWithABody() {
    TWebBrowser pane;
    QCOMPARE(pane.Application(), &pane);
    QVERIFY(!pane.hideScrollBars()); // nothing shown yet
    // A document without a body is shown in the failover's tests, with the whole reader.
}

void WebBrowserTest::titleComesBeforeCompletion() {
    ScriptedServer server;
    server.setRoute("/page.htm",
                    ScriptedServer::Route::fixed(200, "text/html", "<title>headlines</title><body>x</body>"));
    const quint16 port = server.listenAny();
    QVERIFY(port);

    TWebBrowser pane;
    QStringList events;
    bool scrollBarsHidden = false;
    connect(&pane, &TWebBrowser::OnTitleChange, this,
            [&](const QString &title) { events << "title " + title; });
    connect(&pane, &TWebBrowser::OnDocumentComplete, this, [&](const QString &url) {
        events << "complete " + url;
        // The document and its body are there when its completion is raised.
        scrollBarsHidden = pane.hideScrollBars();
    });
    pane.resize(300, 200);
    pane.show();
    pane.Navigate(server.baseUrl() + "page.htm");
    QTRY_VERIFY_WITH_TIMEOUT(!events.isEmpty() && events.last().startsWith("complete"), 15000);
    const qsizetype complete = events.indexOf("complete " + server.baseUrl() + "page.htm");
    QVERIFY(complete > 0);
    QCOMPARE(events.at(complete - 1), QString("title headlines"));
    QVERIFY(scrollBarsHidden);
}

void WebBrowserTest::localFilesRunNoPageScripts_data() {
    QTest::addColumn<bool>("local");
    QTest::newRow("served") << false;
    QTest::newRow("local file") << true;
}

// The page scripts are for web pages: a local file, one of the program's own pages, runs none of
// them (a news server's page in the dark look shows it), and still completes as a document with a
// body whose scroll bars go.
void WebBrowserTest::localFilesRunNoPageScripts() {
    QFETCH(bool, local);
    const QByteArray page =
        "<!DOCTYPE html><html><head><meta name='generator' content='newsd'><title>t</title><style>"
        "body { background: #00ff00; } html[data-theme='dark'] body { background: #000080; }"
        "</style></head><body><div style='width: 3000px; height: 5000px'></div></body></html>";
    ScriptedServer server;
    QTemporaryDir folder;
    QString address;
    if (local) {
        QVERIFY(folder.isValid());
        QFile file(folder.filePath("page.htm"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(page) == page.size());
        address = file.fileName();
    } else {
        server.setRoute("/page.htm", ScriptedServer::Route::fixed(200, "text/html", page));
        QVERIFY(server.listenAny());
        address = server.baseUrl() + "page.htm";
    }

    TWebBrowser pane;
    pane.setDarkNewsPages(true);
    bool scrollBarsHidden = false;
    connect(&pane, &TWebBrowser::OnDocumentComplete, this, [&] { scrollBarsHidden = pane.hideScrollBars(); });
    pane.resize(300, 200);
    pane.show();
    pane.Navigate(address);
    QTRY_VERIFY_WITH_TIMEOUT(scrollBarsHidden, 15000);
    const QColor look = local ? QColor(0, 255, 0) : QColor(0, 0, 128);
    QTRY_VERIFY_WITH_TIMEOUT(edgesShowPageColour(&pane, look), 10000);
    QuietPeriod::watch(QuietPeriod::kPageSettles);
    QVERIFY(edgesShowPageColour(&pane, look));
}

void WebBrowserTest::unreachableServerShowsOurErrorPage() {
    ScriptedServer server;
    const quint16 port = server.listenAny();
    server.close(); // nobody listens there any more
    TWebBrowser pane;
    QString lastTitle;
    connect(&pane, &TWebBrowser::OnTitleChange, this, [&](const QString &title) { lastTitle = title; });
    QSignalSpy completions(&pane, &TWebBrowser::OnDocumentComplete);
    pane.show();
    const QString address = QStringLiteral("http://127.0.0.1:%1/news.htm").arg(port);
    pane.Navigate(address);
    QTRY_COMPARE_WITH_TIMEOUT(completions.size(), 1, 15000);
    QCOMPARE(lastTitle, QString("无法显示网页"));
    QCOMPARE(completions.first().at(0).toString(), address);
}

void WebBrowserTest::errorPageSaysWhatHappened_data() {
    using Route = ScriptedServer::Route;
    QTest::addColumn<Route>("route");
    // Empty: the route's page; "closed": a port nobody listens on; "nothing": a blank address.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("advice"); // what a reader without an address bar can do
    QTest::addColumn<QString>("code");
    const Route none = Route::fixed(200, "text/html", "unused");
    QTest::newRow("refused") << none << "closed"
                             << "服务器拒绝了连接"
                             << "或者重新选择栏目"
                             << "ERR_CONNECTION_REFUSED";
    QTest::newRow("unresolved") << none << "http://nosuchhost.invalid/page.htm"
                                << "找不到这个服务器"
                                << "请告诉服务器的管理员"
                                << "ERR_NAME_NOT_RESOLVED";
    QTest::newRow("closed at once") << Route::closeImmediately() << ""
                                    << "服务器中断了连接"
                                    << "请稍后按 F5 重试"
                                    << "ERR_EMPTY_RESPONSE";
    QTest::newRow("timed out") << Route::hang() << ""
                               << "服务器长时间没有响应"
                               << "请检查网络连接"
                               << "阅读器等待超时";
    QTest::newRow("redirect loop") << Route::redirect("/page.htm") << ""
                                   << "不停地转向别的地址"
                                   << "或者告诉服务器的管理员"
                                   << "ERR_TOO_MANY_REDIRECTS";
    QTest::newRow("cannot be shown") << Route::fixed(200, "application/zip", "PK") << ""
                                     << "阅读器无法显示的文件"
                                     << "选择“链接另存为”"
                                     << "application/zip";
    QTest::newRow("invalid address") << none << "nothing"
                                     << "地址无效"
                                     << "config.ini 中的 newsurl"
                                     << "";
}

void WebBrowserTest::errorPageSaysWhatHappened() {
    QFETCH(ScriptedServer::Route, route);
    QFETCH(QString, address);
    QFETCH(QString, sentence);
    QFETCH(QString, advice);
    QFETCH(QString, code);
    ScriptedServer server;
    server.setRoute("/page.htm", route);
    QVERIFY(server.listenAny());
    TWebBrowser pane;
    pane.setLoadTimeout(2000);
    QString lastTitle;
    connect(&pane, &TWebBrowser::OnTitleChange, this, [&](const QString &title) { lastTitle = title; });
    QSignalSpy completions(&pane, &TWebBrowser::OnDocumentComplete);
    pane.resize(400, 200);
    pane.show();
    if (address == "closed") {
        ScriptedServer closed;
        const quint16 port = closed.listenAny();
        closed.close();
        address = QStringLiteral("http://127.0.0.1:%1/page.htm").arg(port);
    }
    if (address == "nothing")
        address = " ";
    pane.Navigate(address.isEmpty() ? server.baseUrl() + "page.htm" : address);
    QTRY_COMPARE_WITH_TIMEOUT(completions.size(), 1, 15000);
    QCOMPARE(lastTitle, QString("无法显示网页"));
    // What the page says, as the reader would save it: as text.
    QTemporaryDir folder;
    SaveDialogDriver driver(folder.filePath("error.txt"), 3);
    QSignalSpy saved(&pane, &TWebBrowser::saveCompleted);
    pane.ExecWB(OLECMDID_SAVEAS, OLECMDEXECOPT_DODEFAULT);
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 15000);
    QFile file(folder.filePath("error.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains(sentence) && text.contains(advice) && text.contains(code), qPrintable(text));
    // The reader has no address bar: nothing tells the user to check or type an address.
    QVERIFY2(!text.contains("网址"), qPrintable(text));
}

// Opened in a pane as low as the headline pane, the find bar is one line high, below the page,
// and the page keeps the rest.
void WebBrowserTest::findBarTakesOneLine() {
    ScriptedServer server;
    server.setRoute("/page.htm",
                    ScriptedServer::Route::fixed(200, "text/html", "<title>t</title><body>words</body>"));
    QVERIFY(server.listenAny());
    TWebBrowser pane;
    QSignalSpy complete(&pane, &TWebBrowser::OnDocumentComplete);
    pane.resize(745, 145);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.Navigate(server.baseUrl() + "page.htm");
    QTRY_VERIFY_WITH_TIMEOUT(!complete.isEmpty(), 15000);
    pane.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&pane));
    pane.setFocus();
    QTest::keyClick(&pane, Qt::Key_F, Qt::ControlModifier);
    auto *bar = pane.findChild<QWidget *>("findBar");
    QVERIFY(bar);
    QTRY_VERIFY(bar->findChild<QLineEdit *>("findField")->hasFocus());
    QCOMPARE(bar->height(), bar->sizeHint().height());
    QCOMPARE(bar->geometry().bottom(), pane.height() - 1);
}

namespace {
// The Qt Quick widget that the engine draws the pane's page on.
QQuickWidget *pageSurface(const TWebBrowser &pane) {
    return qobject_cast<QQuickWidget *>(pane.focusProxy() ? pane.focusProxy()->focusProxy() : nullptr);
}
} // namespace

// The engine tells the pane's surface of each new frame with a queued call to its item, as the
// test does here; the pane draws the frame on the event loop's next turn, where Qt Quick alone
// would wait 5 ms. Also on the new surface that the engine makes when the page moves to another
// site's process.
void WebBrowserTest::framesAreDrawnOnTheNextTurn_data() {
    QTest::addColumn<bool>("anotherSite");
    QTest::newRow("first page") << false;
    QTest::newRow("then a page of another site") << true;
}

void WebBrowserTest::framesAreDrawnOnTheNextTurn() {
    QFETCH(bool, anotherSite);
    const auto page = ScriptedServer::Route::fixed(200, "text/html", "<title>t</title><body>words</body>");
    ScriptedServer first;
    ScriptedServer second;
    first.setRoute("/page.htm", page);
    second.setRoute("/page.htm", page);
    QVERIFY(first.listenAny());
    const quint16 secondPort = second.listenAny(QHostAddress(QStringLiteral("127.0.0.2")));
    QVERIFY(secondPort);

    TWebBrowser pane;
    QSignalSpy complete(&pane, &TWebBrowser::OnDocumentComplete);
    pane.resize(300, 200);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.Navigate(first.baseUrl() + "page.htm");
    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, 15000);
    if (anotherSite) {
        const QPointer<QQuickWidget> firstSurface = pageSurface(pane);
        pane.Navigate(QStringLiteral("http://127.0.0.2:%1/page.htm").arg(secondPort));
        QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 2, 15000);
        QVERIFY(pageSurface(pane) != firstSurface);
    }
    QuietPeriod::watch(QuietPeriod::kRendererTakesInput);

    QQuickWidget *surface = pageSurface(pane);
    QVERIFY(surface && surface->rootObject() && !surface->rootObject()->childItems().isEmpty());
    QQuickItem *engineItem = surface->rootObject()->childItems().constFirst();
    QSignalSpy drawn(surface->quickWindow(), &QQuickWindow::afterRendering);
    QMetaObject::invokeMethod(engineItem, &QQuickItem::update, Qt::QueuedConnection);
    QCoreApplication::sendPostedEvents(); // the engine's call: the item asks for a frame
    QCoreApplication::sendPostedEvents(); // the next turn
    // Left to Qt Quick alone, nothing is drawn before its timer fires, which takes a turn of the
    // loop with its timers; a frame of the engine's own meanwhile may add a drawing.
    QVERIFY(!drawn.isEmpty());
}

LUMORA_TEST_MAIN(WebBrowserTest)

#include "tst_web_browser.moc"
