// What a reader does in a pane besides following links: the context menu, the keys, printing
// and scrolling, all in Chinese and all inside the reader.
#include "error_box_catcher.h"
#include "news_site_fixture.h"
#include "pane_input.h"
#include "quiet_period.h"
#include "reader_test_case.h"
#include "save_dialog_driver.h"
#include "test_main.h"
#include "wait_for.h"

#include "html_view/web_browser.h"
#include "main_window/run_state.h"
#include "news_service/category_table.h"
#include "skin/sui_form.h"
#include "ui_Unit1.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPrintDialog>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

namespace {
const QColor kPageColour(0, 255, 0);
const QColor kBottomColour(255, 0, 0);
const QByteArray kText = "今日要闻 阅读器";

// A page on the pane's colour: a link over its top 40 pixels, an image below it, some text, and
// as much height below as asked for, whose last 2000 pixels are red.
QByteArray page(int height = 0, const QByteArray &title = SentinelTitle) {
    QByteArray tall;
    if (height > 0)
        tall = "<div style='height:" + QByteArray::number(height) +
               "px'></div>"
               "<div style='height:2000px;background:#ff0000'></div>";
    return "<html><head><meta charset='utf-8'><title>" + title +
           "</title></head><body style='margin:0;background:#00ff00'>"
           "<a href='a1.htm' style='display:block;height:40px;background:#0000ff'>link</a>"
           "<img src='pic.png' style='display:block;width:100px;height:40px'>"
           "<p style='margin:0;height:20px'>" +
           kText + "</p>" + tall + "</body></html>";
}

const QPoint kLink(60, 20), kImage(50, 60), kBackground(400, 100);

// Answers the print dialog: prints to this PDF file.
class PrintDialogDriver : public QObject {
public:
    explicit PrintDialogDriver(const QString &pdf) : m_pdf(pdf) {
        connect(&m_timer, &QTimer::timeout, this, &PrintDialogDriver::poll);
        m_timer.start(30);
    }
    bool answered = false;
    QString title;

private:
    void poll() {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog || answered)
            return;
        answered = true;
        title = dialog->windowTitle();
        // The last printer of the list prints to a file; its name is typed below it.
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        printers->setCurrentIndex(printers->count() - 1);
        dialog->findChild<QLineEdit *>(QStringLiteral("filename"))->setText(m_pdf);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }

    QTimer m_timer;
    QString m_pdf;
};

QString pdfText(const QString &path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, "-"});
    pdftotext.waitForFinished(30000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The first page of a PDF as a picture, at 40 pixels per inch.
QImage pdfPage(const QString &path) {
    const QString stem = path + QStringLiteral(".page");
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"), QStringLiteral("1"),
                    QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                    QStringLiteral("-png"), path, stem});
    pdftoppm.waitForFinished(30000);
    return QImage(stem + QStringLiteral(".png"));
}

bool near(const QColor &a, const QColor &b, int tolerance = 12) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// Whether the pane shows the progress line, whose left end has the colour start: along the top
// edge, a few pixels thin.
bool showsProgressLine(QWidget *pane, const QColor &start) {
    const QImage image = pane->grab().toImage();
    return near(image.pixelColor(1, 0), start) && near(image.pixelColor(1, 2), start) &&
           !near(image.pixelColor(1, 8), start);
}

// Pixels of the engine's find highlights (yellow, and orange for the active match) in what the
// pane shows.
int highlightedPixels(QWidget *pane) {
    const QImage image = pane->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 200 && c.green() > 100 && c.blue() < 120;
        }
    return count;
}

// Types text as an input method hands Chinese to a field: one committed character after another.
void typeCommitted(QWidget *field, const QString &text) {
    for (const QChar character : text) {
        QInputMethodEvent commit;
        commit.setCommitString(QString(character));
        QApplication::sendEvent(field, &commit);
    }
}

// A page on the pane's colour in which 今日 occurs three times, on one line.
QByteArray findPage() {
    QByteArray html = page();
    html.replace(kText, "今日要闻 今日天气 今日体育");
    return html;
}

// Count of pixels of colour along the row y of what the widget shows.
int runOf(QWidget *widget, const QColor &colour, int y) {
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += QColor(image.pixel(x, y)) == colour;
    return count;
}
} // namespace

class PaneControlsTest : public ReaderTestCase {
    Q_OBJECT

private slots:
    void initTestCase();
    void menusAreChinese_data();
    void menusAreChinese();
    void copyItemsFillTheClipboard_data();
    void copyItemsFillTheClipboard();
    void selectAllAndCopy_data();
    void selectAllAndCopy();
    void linkOpensInTheArticlePane();
    void historyAndReload_data();
    void historyAndReload();
    void savePageFromTheMenu_data();
    void savePageFromTheMenu();
    void printingToPdfGivesTheText_data();
    void printingToPdfGivesTheText();
    void printedPageHasItsOwnBackground_data();
    void printedPageHasItsOwnBackground();
    void slowPageShowsItIsLoading_data();
    void slowPageShowsItIsLoading();
    void findInPage_data();
    void findInPage();
    void zoomKeys_data();
    void zoomKeys();
    void headlinePaneScrollsWithHiddenBars_data();
    void headlinePaneScrollsWithHiddenBars();
    void pagesAreAskedForInChinese();
    void reloadIsJudgedByItsTitle();

private:
    void prepare() override;
    TWebBrowser *pane(int n) const { return n == 1 ? m_reader->web1() : m_reader->web2(); }
    // Shows html in pane 1 (through a category of its own) or pane 2; returns the address's end.
    QString show(int n, const QByteArray &html);
    // Gives the keyboard focus to the pane's page.
    bool focus(int n);
    // Prints what pane 2 shows into a PDF file through the print dialog.
    bool printArticle(const QString &pdf);

    int m_category = 1;
};

void PaneControlsTest::initTestCase() {
    QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(), "pdftotext (poppler-utils) is missing");
    ReaderTestCase::initTestCase();
}

void PaneControlsTest::prepare() {
    m_site->writePage("a1.htm", "<title>a1</title><body>article a1</body>");
    m_site->writePage("pic.png", NewsSiteFixture::onePixelPng());
}

QString PaneControlsTest::show(int n, const QByteArray &html) {
    QSignalSpy completions(pane(n), &TWebBrowser::OnDocumentComplete);
    QString name;
    if (n == 1) {
        m_category = m_category % 11 + 1;
        name = QString::fromLatin1(CategoryTable[m_category - 1].pageName);
        m_site->writePage(name, html);
        QTest::mouseClick(m_reader->selector(m_category), Qt::LeftButton);
    } else {
        static int article = 0;
        name = QStringLiteral("article%1.htm").arg(++article);
        m_site->writePage(name, html);
        pane(2)->Navigate(QString::fromLatin1(PrimaryNewsBase) + name);
    }
    if (!waitFor(
            [&] { return !completions.isEmpty() && completions.last().at(0).toString().endsWith(name); }) ||
        !waitFor([&] { return centrePixel(pane(n)) == kPageColour; }, 5000))
        qWarning("the page was not shown");
    QuietPeriod::watch(QuietPeriod::kRendererTakesInput);
    return QLatin1Char('/') + name;
}

bool PaneControlsTest::focus(int n) {
    m_reader->form()->activateWindow();
    QWidget *target = mouseTarget(pane(n));
    QTest::mouseClick(target, Qt::LeftButton, {}, kBackground);
    return waitFor([&] { return QApplication::focusWidget() == target; }, 5000);
}

bool PaneControlsTest::printArticle(const QString &pdf) {
    PrintDialogDriver driver(pdf);
    QSignalSpy printed(pane(2), &TWebBrowser::printCompleted);
    QMenu *menu = openContextMenu(pane(2), kBackground);
    return menu && clickMenuItem(menu, "打印") && waitFor([&] { return !printed.isEmpty(); }, 30000) &&
           printed.first().at(0).toString() == pdf;
}

void PaneControlsTest::menusAreChinese_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QStringList>("items");
    const QStringList pageItems{"后退", "前进", "重新加载", "复制", "全选", "网页另存为"};
    const QStringList imageItems{"图片另存为", "复制图片", "复制图片地址"};
    QTest::newRow("headlines: page") << 1 << kBackground << pageItems;
    QTest::newRow("headlines: link") << 1 << kLink
                                     << QStringList{"在文章窗格中打开", "链接另存为", "复制链接地址"};
    QTest::newRow("headlines: image") << 1 << kImage << imageItems;
    QTest::newRow("article: page") << 2 << kBackground << pageItems + QStringList{"打印"};
    QTest::newRow("article: link") << 2 << kLink << QStringList{"链接另存为", "复制链接地址"};
    QTest::newRow("article: image") << 2 << kImage << imageItems;
}

void PaneControlsTest::menusAreChinese() {
    QFETCH(int, n);
    QFETCH(QPoint, at);
    QFETCH(QStringList, items);
    show(n, page());
    QMenu *menu = openContextMenu(pane(n), at);
    QVERIFY(menu);
    QCOMPARE(menuTexts(menu), items);
    menu->close();
}

void PaneControlsTest::copyItemsFillTheClipboard_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text"); // empty: an image
    const QString base = QString::fromLatin1(PrimaryNewsBase);
    QTest::newRow("headlines: 复制链接地址") << 1 << kLink << "复制链接地址" << base + "a1.htm";
    QTest::newRow("article: 复制图片地址") << 2 << kImage << "复制图片地址" << base + "pic.png";
    QTest::newRow("article: 复制图片") << 2 << kImage << "复制图片" << QString();
}

void PaneControlsTest::copyItemsFillTheClipboard() {
    QFETCH(int, n);
    QFETCH(QPoint, at);
    QFETCH(QString, item);
    QFETCH(QString, text);
    QApplication::clipboard()->clear();
    show(n, page());
    QMenu *menu = openContextMenu(pane(n), at);
    QVERIFY(menu);
    QVERIFY(clickMenuItem(menu, item));
    if (text.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::clipboard()->mimeData()->hasImage(), 10000);
    else
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(), text, 10000);
}

void PaneControlsTest::selectAllAndCopy_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("keys");
    QTest::newRow("headlines: menu") << 1 << false;
    QTest::newRow("headlines: Ctrl+A, Ctrl+C") << 1 << true;
    QTest::newRow("article: menu") << 2 << false;
    QTest::newRow("article: Ctrl+A, Ctrl+C") << 2 << true;
}

void PaneControlsTest::selectAllAndCopy() {
    QFETCH(int, n);
    QFETCH(bool, keys);
    QApplication::clipboard()->clear();
    show(n, page());
    if (keys) {
        QVERIFY(focus(n));
        QTest::keyClick(mouseTarget(pane(n)), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(mouseTarget(pane(n)), Qt::Key_C, Qt::ControlModifier);
    } else {
        QMenu *menu = openContextMenu(pane(n), kBackground);
        QVERIFY(menu);
        QVERIFY(clickMenuItem(menu, "全选"));
        // The selection reaches the menu with the next request.
        QTRY_VERIFY_WITH_TIMEOUT(
            (menu = openContextMenu(pane(n), kBackground)) && clickMenuItem(menu, "复制"), 10000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::clipboard()->text().contains(QString::fromUtf8(kText)), 10000);
}

void PaneControlsTest::linkOpensInTheArticlePane() {
    const int windows = QApplication::topLevelWidgets().size();
    show(1, page());
    QSignalSpy headlines(pane(1), &TWebBrowser::OnDocumentComplete);
    QSignalSpy articles(pane(2), &TWebBrowser::OnDocumentComplete);
    QMenu *menu = openContextMenu(pane(1), kLink);
    QVERIFY(menu);
    QVERIFY(clickMenuItem(menu, "在文章窗格中打开"));
    QTRY_VERIFY_WITH_TIMEOUT(!articles.isEmpty() && articles.last().at(0).toString().endsWith("/a1.htm"),
                             15000);
    QVERIFY(headlines.isEmpty());
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
}

void PaneControlsTest::historyAndReload_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("keys");
    QTest::newRow("headlines: menu") << 1 << false;
    QTest::newRow("headlines: keys") << 1 << true;
    QTest::newRow("article: menu") << 2 << false;
    QTest::newRow("article: keys") << 2 << true;
}

void PaneControlsTest::historyAndReload() {
    QFETCH(int, n);
    QFETCH(bool, keys);
    const QString first = show(n, page());
    const QString second = show(n, page());
    QSignalSpy completions(pane(n), &TWebBrowser::OnDocumentComplete);
    auto shows = [&](const QString &end) {
        return waitFor(
            [&] { return !completions.isEmpty() && completions.last().at(0).toString().endsWith(end); });
    };
    auto command = [&](const QString &item, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        const qsizetype before = completions.size();
        if (keys) {
            QVERIFY(focus(n));
            QTest::keyClick(mouseTarget(pane(n)), key, modifiers);
        } else {
            QMenu *menu = openContextMenu(pane(n), kBackground);
            QVERIFY(menu);
            QVERIFY(clickMenuItem(menu, item));
        }
        QVERIFY(waitFor([&] { return completions.size() > before; }));
        QVERIFY(waitFor([&] { return centrePixel(pane(n)) == kPageColour; }, 5000));
        QuietPeriod::watch(QuietPeriod::kRendererTakesInput);
    };
    command("后退", Qt::Key_Left, Qt::AltModifier);
    QVERIFY(shows(first));
    command("前进", Qt::Key_Right, Qt::AltModifier);
    QVERIFY(shows(second));
    m_site->clearRequests();
    command("重新加载", Qt::Key_F5, Qt::NoModifier);
    QVERIFY(shows(second));
    QVERIFY(m_site->waitForRequest(m_site->primary, second.toLatin1()));
    if (keys) {
        m_site->clearRequests();
        command(QString(), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(m_site->waitForRequest(m_site->primary, second.toLatin1()));
    }
    QCOMPARE(runState().FailoverCount, 0);
}

void PaneControlsTest::savePageFromTheMenu_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QByteArray>("title");
    // The name offered; "category": the caption of the headline page's category, "file": the
    // page's file name.
    QTest::addColumn<QString>("offered");
    QTest::newRow("headlines") << 1 << SentinelTitle << "category";
    QTest::newRow("article") << 2 << QByteArray("澄川新闻：今日要闻") << "澄川新闻：今日要闻.htm";
    QTest::newRow("article: no title of its own") << 2 << QByteArray() << "file";
    QTest::newRow("article: characters no file name takes")
        << 2 << QByteArray("a/b: c? \"d\" <e>|f*") << "a_b_ c_ _d_ _e__f_.htm";
}

void PaneControlsTest::savePageFromTheMenu() {
    QFETCH(int, n);
    QFETCH(QByteArray, title);
    QFETCH(QString, offered);
    const QString name = show(n, page(0, title));
    if (offered == "category")
        offered = QString::fromUtf8(CategoryTable[m_category - 1].caption) + ".htm";
    else if (offered == "file")
        offered = name.mid(1);
    QTemporaryDir folder;
    SaveDialogDriver driver(folder.filePath("page.txt"), 3);
    QSignalSpy saved(pane(n), &TWebBrowser::saveCompleted);
    ErrorBoxCatcher boxes;
    QMenu *menu = openContextMenu(pane(n), kBackground);
    QVERIFY(menu);
    QVERIFY(clickMenuItem(menu, "网页另存为"));
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 15000);
    QCOMPARE(driver.title, QString("保存网页"));
    QCOMPARE(driver.suggestedName, offered);
    QFile file(folder.filePath("page.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains(kText));
    QVERIFY(boxes.texts().isEmpty());
}

void PaneControlsTest::printingToPdfGivesTheText_data() {
    QTest::addColumn<bool>("keys");
    QTest::newRow("menu") << false;
    QTest::newRow("Ctrl+P") << true;
}

void PaneControlsTest::printingToPdfGivesTheText() {
    QFETCH(bool, keys);
    show(2, page());
    QTemporaryDir folder;
    const QString pdf = folder.filePath("article.pdf");
    PrintDialogDriver driver(pdf);
    QSignalSpy printed(pane(2), &TWebBrowser::printCompleted);
    ErrorBoxCatcher boxes;
    if (keys) {
        QVERIFY(focus(2));
        QTest::keyClick(mouseTarget(pane(2)), Qt::Key_P, Qt::ControlModifier);
    } else {
        QMenu *menu = openContextMenu(pane(2), kBackground);
        QVERIFY(menu);
        QVERIFY(clickMenuItem(menu, "打印"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(printed.size(), 1, 30000);
    QCOMPARE(driver.title, QString("打印"));
    QCOMPARE(printed.first().at(0).toString(), pdf);
    QVERIFY(boxes.texts().isEmpty());
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QString::fromUtf8(kText)), qPrintable(text));
}

void PaneControlsTest::printedPageHasItsOwnBackground_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("no background of its own") << QByteArray("<body>") << QColor(Qt::white);
    QTest::newRow("a background of its own")
        << QByteArray("<body style='background:#00ff00'>") << kPageColour;
}

// An article that came as a new window of the headline pane, after the placeholder (which the
// pane shows on the frame's colour), on the screen and on paper.
void PaneControlsTest::printedPageHasItsOwnBackground() {
    QFETCH(QByteArray, body);
    QFETCH(QColor, colour);
    QSignalSpy articles(pane(2), &TWebBrowser::OnDocumentComplete);
    pane(2)->Navigate(m_reader->path("temp.htm"));
    QVERIFY(waitFor([&] { return articles.size() == 1; }));
    static int article = 0;
    const QString name = QStringLiteral("plain%1.htm").arg(++article);
    m_site->writePage(name, "<html><head><meta charset='utf-8'><title>plain</title></head>" + body + kText +
                                "</body></html>");
    QByteArray headlines = page();
    headlines.replace("href='a1.htm'", "href='" + name.toLatin1() + "' target='_blank'");
    show(1, headlines);
    QTest::mouseClick(mouseTarget(pane(1)), Qt::LeftButton, {}, kLink);
    QVERIFY(waitFor([&] { return articles.size() == 2 && articles.last().at(0).toString().endsWith(name); }));
    QVERIFY(waitFor([&] { return centrePixel(pane(2)) == colour; }, 5000));
    // The right-click that opens the menu goes to the page just painted.
    QuietPeriod::watch(QuietPeriod::kRendererTakesInput);

    QTemporaryDir folder;
    const QString pdf = folder.filePath("plain.pdf");
    QVERIFY(printArticle(pdf));
    const QImage paper = pdfPage(pdf);
    QVERIFY2(!paper.isNull(), "pdftoppm gave no picture");
    // The middle of the sheet lies inside the printed page, away from the margins.
    const QColor printed = paper.pixelColor(paper.width() / 2, paper.height() / 2);
    QVERIFY2(near(printed, colour, 4), qPrintable(printed.name()));
}

void PaneControlsTest::slowPageShowsItIsLoading_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("delay"); // of the page's answer, in milliseconds
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("shown");
    QTest::newRow("headlines: slow") << 1 << 2500 << false << true;
    QTest::newRow("headlines: at once") << 1 << 0 << false << false;
    QTest::newRow("article: slow") << 2 << 2500 << false << true;
    QTest::newRow("article: at once") << 2 << 0 << false << false;
    QTest::newRow("article: slow, then it fails") << 2 << 2500 << true << true;
}

// While a page is on its way for longer than a moment, the pane shows the progress line along its
// top edge in the title bar's colours, and the busy pointer; neither shows within the moment, so a
// page that comes at once shows neither (on a machine busy enough to take longer over it, the
// moment is all that can be checked), and the end of the load takes both away.
void PaneControlsTest::slowPageShowsItIsLoading() {
    QFETCH(int, n);
    QFETCH(int, delay);
    QFETCH(bool, fails);
    QFETCH(bool, shown);
    show(n, page());
    static int article = 0;
    QString name = QStringLiteral("slow%1.htm").arg(++article);
    if (n == 1) {
        m_category = m_category % 11 + 1;
        name = QString::fromLatin1(CategoryTable[m_category - 1].pageName);
    }
    const QByteArray path = '/' + name.toLatin1();
    m_site->writePage(name, page());
    if (fails)
        m_site->primary.setRoute(path, ScriptedServer::Route::closeImmediately());
    m_site->primary.setDelay(path, delay);
    const QColor lineColour = m_reader->form()->ui()->suiForm1->titleBarLook().gradientStart;
    QWindow *window = m_reader->form()->windowHandle();
    QSignalSpy completions(pane(n), &TWebBrowser::OnDocumentComplete);
    QSignalSpy titles(pane(n), &TWebBrowser::OnTitleChange);
    QCursor::setPos(pane(n)->mapToGlobal(QPoint(pane(n)->width() / 2, 100)));
    QVERIFY(waitFor([&] { return window->cursor().shape() != Qt::BusyCursor; }, 2000));
    QElapsedTimer clock;
    clock.start();
    if (n == 1)
        QTest::mouseClick(m_reader->selector(m_category), Qt::LeftButton);
    else
        pane(2)->Navigate(QString::fromLatin1(PrimaryNewsBase) + name);

    // When each was first seen, and when the page was there, in milliseconds since the click.
    qint64 lineSeen = -1, busySeen = -1;
    QVERIFY(waitFor(
        [&] {
            if (lineSeen < 0 && showsProgressLine(pane(n), lineColour))
                lineSeen = clock.elapsed();
            if (busySeen < 0 && window->cursor().shape() == Qt::BusyCursor)
                busySeen = clock.elapsed();
            return !completions.isEmpty();
        },
        20000));
    const qint64 completed = clock.elapsed();
    m_site->primary.setDelay(path, 0);
    m_site->primary.removeRoute(path);
    // Never within a moment (150 ms) of the click: a quick page does not flicker.
    QVERIFY2(lineSeen < 0 || lineSeen >= 150, qPrintable(QString::number(lineSeen)));
    QVERIFY2(busySeen < 0 || busySeen >= 150, qPrintable(QString::number(busySeen)));
    if (shown) {
        QVERIFY(lineSeen > 0 && busySeen > 0);
    } else if (completed < 150) {
        QCOMPARE(lineSeen, -1);
        QCOMPARE(busySeen, -1);
    }
    QVERIFY(completions.last().at(0).toString().endsWith(name));
    QCOMPARE(titles.last().at(0).toString() == "无法显示网页", fails);
    // Once the page (or the error page) is there, both are gone, and they do not come back.
    for (int look = 0; look < 10; ++look) {
        QVERIFY(!showsProgressLine(pane(n), lineColour));
        QVERIFY(window->cursor().shape() != Qt::BusyCursor);
        QuietPeriod::watch(QuietPeriod::kNoRequest / 10);
    }
}

void PaneControlsTest::findInPage_data() {
    QTest::addColumn<int>("n");
    QTest::newRow("headlines") << 1;
    QTest::newRow("article") << 2;
}

// Ctrl+F opens the pane's find bar; it counts the matches as the user types, steps through them
// with Enter, F3 and their Shift forms, marks a field that matches nothing, and Esc closes it and
// takes the highlights away.
void PaneControlsTest::findInPage() {
    QFETCH(int, n);
    show(n, findPage());
    QCOMPARE(highlightedPixels(pane(n)), 0);
    QVERIFY(focus(n));
    QTest::keyClick(mouseTarget(pane(n)), Qt::Key_F, Qt::ControlModifier);
    auto *bar = pane(n)->findChild<QWidget *>("findBar");
    QVERIFY(bar && bar->isVisible());
    auto *field = bar->findChild<QLineEdit *>("findField");
    auto *count = bar->findChild<QLabel *>("findCount");
    QVERIFY(field && count);
    // Should a check fail, the bar does not stay open for the tests after this one.
    const auto closeBar = qScopeGuard([bar] { bar->hide(); });
    QTRY_VERIFY(field->hasFocus());
    // Named for assistive technology.
    for (const auto &[name, text] :
         {std::pair{"findField", "查找内容"}, std::pair{"findPrevious", "上一个匹配项"},
          std::pair{"findNext", "下一个匹配项"}, std::pair{"findClose", "关闭查找栏"}})
        QCOMPARE(
            QAccessible::queryAccessibleInterface(bar->findChild<QWidget *>(name))->text(QAccessible::Name),
            QString(text));

    // A match inside a link (a headline) leaves the keyboard in the field.
    typeCommitted(field, "link");
    QTRY_COMPARE_WITH_TIMEOUT(count->text(), QString("第 1 项，共 1 项"), 5000);
    QuietPeriod::watch(QuietPeriod::kRendererTakesInput);
    QVERIFY(field->hasFocus());

    // Typed one character after another: the counts for 今 and 今日 come too late to be shown.
    field->selectAll();
    typeCommitted(field, "今日天");
    QTRY_COMPARE_WITH_TIMEOUT(count->text(), QString("第 1 项，共 1 项"), 5000);
    QuietPeriod::watch(QuietPeriod::kNoRequest);
    QCOMPARE(count->text(), QString("第 1 项，共 1 项"));

    // A new text is looked for from the match shown, which was in 今日天气.
    field->selectAll();
    typeCommitted(field, "今日");
    QTRY_COMPARE_WITH_TIMEOUT(count->text(), QString("第 2 项，共 3 项"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(highlightedPixels(pane(n)) > 0, 5000);
    const QColor unmarked = field->grab().toImage().pixelColor(field->width() * 3 / 4, field->height() / 2);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *then;
    } steps[] = {
        {Qt::Key_Return, Qt::NoModifier, "第 3 项，共 3 项"},
        {Qt::Key_F3, Qt::NoModifier, "第 1 项，共 3 项"},
        {Qt::Key_Enter, Qt::NoModifier, "第 2 项，共 3 项"},
        {Qt::Key_F3, Qt::ShiftModifier, "第 1 项，共 3 项"},
        {Qt::Key_Return, Qt::ShiftModifier, "第 3 项，共 3 项"},
    };
    for (const auto &step : steps) {
        QTest::keyClick(field, step.key, step.modifiers);
        QTRY_COMPARE_WITH_TIMEOUT(count->text(), QString(step.then), 5000);
    }

    // Nothing matches: the field is marked, and the mark goes with the next match.
    field->selectAll();
    typeCommitted(field, "没有的词");
    QTRY_COMPARE_WITH_TIMEOUT(count->text(), QString("未找到"), 5000);
    const QColor marked = field->grab().toImage().pixelColor(field->width() * 3 / 4, field->height() / 2);
    QVERIFY2(marked.red() > marked.green() + 20, qPrintable(marked.name()));
    field->selectAll();
    typeCommitted(field, "今日");
    QTRY_COMPARE_WITH_TIMEOUT(count->text(), QString("第 1 项，共 3 项"), 5000);
    QCOMPARE(field->grab().toImage().pixelColor(field->width() * 3 / 4, field->height() / 2), unmarked);

    // F3 with the focus in the page steps on as well. (A click in the page would have the search
    // go on from the place clicked.)
    QVERIFY(count->text().startsWith("第 1 项"));
    mouseTarget(pane(n))->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), mouseTarget(pane(n)));
    QTest::keyClick(mouseTarget(pane(n)), Qt::Key_F3);
    QTRY_COMPARE_WITH_TIMEOUT(count->text(), QString("第 2 项，共 3 项"), 5000);

    // Esc closes the bar and takes the highlights away; the page has the focus again.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(highlightedPixels(pane(n)), 0, 5000);
    QTRY_COMPARE(QApplication::focusWidget(), mouseTarget(pane(n)));
}

void PaneControlsTest::zoomKeys_data() {
    QTest::addColumn<int>("n");
    QTest::newRow("headlines") << 1;
    QTest::newRow("article") << 2;
}

void PaneControlsTest::zoomKeys() {
    QFETCH(int, n);
    show(n, page());
    QVERIFY(focus(n));
    QWidget *target = mouseTarget(pane(n));
    // The image is 100 pixels wide at 100 %.
    const QColor imageColour(pane(n)->grab().toImage().pixel(kImage));
    auto imageWidth = [&] { return runOf(pane(n), imageColour, kImage.y()); };
    QCOMPARE(imageWidth(), 100);
    QTest::keyClick(target, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Equal, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(imageWidth(), 125, 5000);
    QTest::keyClick(target, Qt::Key_0, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(imageWidth(), 100, 5000);
    QTest::keyClick(target, Qt::Key_Minus, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(imageWidth(), 90, 5000);
    QTest::keyClick(target, Qt::Key_0, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(imageWidth(), 100, 5000);
}

void PaneControlsTest::headlinePaneScrollsWithHiddenBars_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("wheel") << "wheel";
    QTest::newRow("touchpad") << "touchpad";
    QTest::newRow("End") << "End";
    QTest::newRow("PageDown") << "PageDown";
    QTest::newRow("arrow down") << "Down";
}

void PaneControlsTest::headlinePaneScrollsWithHiddenBars() {
    QFETCH(QString, how);
    // The red part starts 2000 pixels down; the pane is 145 pixels high.
    show(1, page(2000));
    QVERIFY(focus(1));
    QWidget *target = mouseTarget(pane(1));
    auto bottomShown = [&] {
        const QImage image = pane(1)->grab().toImage();
        return QColor(image.pixel(image.width() / 2, image.height() / 2)) == kBottomColour &&
               QColor(image.pixel(image.width() - 3, image.height() / 2)) == kBottomColour &&
               QColor(image.pixel(image.width() / 2, image.height() - 3)) == kBottomColour;
    };
    const QPoint at(300, 70);
    for (int step = 0; step < 60; ++step) {
        if (how == "wheel") {
            QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
        } else if (how == "touchpad") {
            // Two fingers: a gesture of pixel steps, as a touchpad reports it.
            for (const Qt::ScrollPhase phase :
                 {Qt::ScrollBegin, Qt::ScrollUpdate, Qt::ScrollUpdate, Qt::ScrollEnd}) {
                const QPoint pixels(0, phase == Qt::ScrollUpdate ? -60 : 0);
                QWheelEvent wheel(at, target->mapToGlobal(at), pixels, pixels * 2, Qt::NoButton,
                                  Qt::NoModifier, phase, false, Qt::MouseEventSynthesizedBySystem);
                QApplication::sendEvent(target, &wheel);
            }
        } else {
            const Qt::Key key = how == "End"        ? Qt::Key_End
                                : how == "PageDown" ? Qt::Key_PageDown
                                                    : Qt::Key_Down;
            QTest::keyClick(target, key);
        }
        // Each step is drawn before the next, as a person's would be.
        if (waitFor(bottomShown, 100))
            break;
    }
    QVERIFY(bottomShown());
}

void PaneControlsTest::pagesAreAskedForInChinese() {
    m_site->clearRequests();
    const QString name = show(1, page());
    const QList<ScriptedServer::Request> requests = m_site->primary.requests();
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.first().target, name.toLatin1());
    QVERIFY2(requests.first().header("Accept-Language").startsWith("zh-CN,zh"),
             requests.first().header("Accept-Language").constData());
}

void PaneControlsTest::reloadIsJudgedByItsTitle() {
    const QString name = show(1, page());
    m_site->writePage(name.mid(1), page(0, "not the agreed title"));
    QVERIFY(focus(1));
    QTest::keyClick(mouseTarget(pane(1)), Qt::Key_F5);
    // The reloaded page fails its title: the one switch of the run goes to the other server.
    QVERIFY(m_site->waitForRequest(m_site->mirror, "/news.htm"));
    QCOMPARE(runState().FailoverCount, 1);
    QCOMPARE(runState().NewsBase, MirrorNewsBase);
}

LUMORA_TEST_MAIN(PaneControlsTest)
#include "tst_pane_controls.moc"
