// Downloads the user asks for in either pane: saved whole through our dialog, and never taken for
// a page of the pane (no completion, so never a switch of server).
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
#include "ui_Unit1.h"

#include <QDir>
#include <QMenu>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>

namespace {
const QColor kPageColour(0, 255, 0);

// A page on the pane's colour: a link to the file over its top 40 pixels, an image below it.
QByteArray pageWith(const QByteArray &extra = {}) {
    return "<html><head><meta charset='utf-8'><title>" + SentinelTitle +
           "</title></head><body style='margin:0;background:#00ff00'>"
           "<a href='file.zip' style='display:block;height:40px;background:#0000ff'>file</a>"
           "<img src='pic.png' style='display:block;width:100px;height:40px'>" +
           extra + "</body></html>";
}

QByteArray randomBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

class DownloadsTest : public ReaderTestCase {
    Q_OBJECT

private slots:
    void userDownloadsAreSaved_data();
    void userDownloadsAreSaved();
    void newWindowForAFileKeepsTheArticle();
    void replacingAFileAsksInChinese();
    void saveDialogsStartInTheDownloadFolder_data();
    void saveDialogsStartInTheDownloadFolder();
    void cancelledDownloadSavesNothing();
    void failedDownloadIsReportedAndLeavesNothing_data();
    void failedDownloadIsReportedAndLeavesNothing();
    void theServerIsKeptAtClose();

private:
    void prepare() override;
    // Shows page in pane 1 (through a category) or pane 2; returns the pane's completion spy.
    std::unique_ptr<QSignalSpy> show(int pane, const QByteArray &page);
    QByteArray servedFile(const QString &name) const;

    QByteArray m_zip;
    int m_category = 1;
};

void DownloadsTest::prepare() {
    m_zip = randomBytes(300 * 1024);
    m_site->writePage("file.zip", m_zip);
    m_site->writePage("pic.png", NewsSiteFixture::onePixelPng());
    m_reader->writeFile("config.ini", "[option]\r\nnewsurl=" + PrimaryNewsBase + "\r\n");
}

QByteArray DownloadsTest::servedFile(const QString &name) const {
    QFile file(QDir(m_site->primary.root()).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::unique_ptr<QSignalSpy> DownloadsTest::show(int pane, const QByteArray &page) {
    TWebBrowser *browser = pane == 1 ? m_reader->web1() : m_reader->web2();
    auto completions = std::make_unique<QSignalSpy>(browser, &TWebBrowser::OnDocumentComplete);
    QString name = QStringLiteral("article.htm");
    if (pane == 1) {
        m_category = m_category % 11 + 1;
        name = QString::fromLatin1(CategoryTable[m_category - 1].pageName);
        m_site->writePage(name, page);
        QTest::mouseClick(m_reader->selector(m_category), Qt::LeftButton);
    } else {
        m_site->writePage(name, page);
        browser->Navigate(QString::fromLatin1(PrimaryNewsBase) + name);
    }
    if (!waitFor(
            [&] { return completions->size() == 1 && completions->last().at(0).toString().endsWith(name); }))
        qWarning("the page did not complete");
    // Until the renderer has laid the page out, it takes no clicks.
    if (!waitFor([&] { return centrePixel(browser) == kPageColour; }, 5000))
        qWarning("the page was not painted");
    QuietPeriod::watch(QuietPeriod::kRendererTakesInput);
    return completions;
}

void DownloadsTest::userDownloadsAreSaved_data() {
    QTest::addColumn<int>("pane");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("menuItem"); // empty: a left click
    QTest::addColumn<QPoint>("at");        // null: no input at all
    QTest::addColumn<QString>("file");
    const QPoint link(60, 20), image(50, 60);
    QTest::newRow("headlines: 链接另存为") << 1 << pageWith() << "链接另存为" << link << "file.zip";
    QTest::newRow("headlines: click on a file link") << 1 << pageWith() << "" << link << "file.zip";
    QTest::newRow("headlines: the page's own download")
        << 1
        << pageWith(
               "<script>setTimeout(function () { var a = document.createElement('a'); a.href = 'file.zip';"
               " a.download = 'file.zip'; document.body.appendChild(a); a.click(); }, 600);</script>")
        << "" << QPoint() << "file.zip";
    QTest::newRow("headlines: 图片另存为") << 1 << pageWith() << "图片另存为" << image << "pic.png";
    QTest::newRow("article: 图片另存为") << 2 << pageWith() << "图片另存为" << image << "pic.png";
    QTest::newRow("article: 链接另存为") << 2 << pageWith() << "链接另存为" << link << "file.zip";
    QTest::newRow("article: click on a file link") << 2 << pageWith() << "" << link << "file.zip";
}

void DownloadsTest::userDownloadsAreSaved() {
    QFETCH(int, pane);
    QFETCH(QByteArray, page);
    QFETCH(QString, menuItem);
    QFETCH(QPoint, at);
    QFETCH(QString, file);
    TWebBrowser *browser = pane == 1 ? m_reader->web1() : m_reader->web2();
    QTemporaryDir folder;
    SaveDialogDriver driver(folder.filePath(file), 0);
    QSignalSpy saved(browser, &TWebBrowser::saveCompleted);
    ErrorBoxCatcher boxes;
    const auto completions = show(pane, page);
    if (!menuItem.isEmpty()) {
        QMenu *menu = openContextMenu(browser, at);
        QVERIFY(menu);
        QVERIFY(clickMenuItem(menu, menuItem));
    } else if (!at.isNull()) {
        QTest::mouseClick(mouseTarget(browser), Qt::LeftButton, {}, at);
    }
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 15000);
    QCOMPARE(driver.title, QString("另存为"));
    QCOMPARE(driver.suggestedName, file);
    QCOMPARE(saved.first().at(0).toString(), folder.filePath(file));
    QFile written(folder.filePath(file));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll() == servedFile(file));
    QCOMPARE(filesIn(folder.path()), QStringList{file});
    QVERIFY(boxes.texts().isEmpty());
    // The pane shows what it showed: no document completed since, and the page is still there.
    QCOMPARE(completions->size(), 1);
    QCOMPARE(centrePixel(browser), kPageColour);
    QVERIFY(m_site->targets(m_site->mirror).isEmpty());
    QCOMPARE(runState().FailoverCount, 0);
    QCOMPARE(runState().NewsBase, PrimaryNewsBase);
}

void DownloadsTest::newWindowForAFileKeepsTheArticle() {
    QTemporaryDir folder;
    SaveDialogDriver driver(folder.filePath("file.zip"), 0);
    QSignalSpy saved(m_reader->web2(), &TWebBrowser::saveCompleted);
    const auto articles = show(2, pageWith());
    QByteArray headlines = pageWith();
    headlines.replace("href='file.zip'", "href='file.zip' target='_blank'");
    const auto completions = show(1, headlines);
    QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, QPoint(60, 20));
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 15000);
    QFile written(folder.filePath("file.zip"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll() == m_zip);
    QCOMPARE(completions->size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(centrePixel(m_reader->web2()), kPageColour, 5000);
    QCOMPARE(centrePixel(m_reader->web1()), kPageColour);
}

void DownloadsTest::replacingAFileAsksInChinese() {
    QTemporaryDir folder;
    const QString target = folder.filePath("file.zip");
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    SaveDialogDriver driver(target, 0);
    QSignalSpy saved(m_reader->web1(), &TWebBrowser::saveCompleted);
    show(1, pageWith());
    QMenu *menu = openContextMenu(m_reader->web1(), QPoint(60, 20));
    QVERIFY(menu);
    QVERIFY(clickMenuItem(menu, "链接另存为"));
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 15000);
    // Qt's own texts in the dialog are Chinese, and its type label shows no stray "&".
    QVERIFY2(driver.replaceQuestion.contains("file.zip") && driver.replaceQuestion.contains("已存在"),
             qPrintable(driver.replaceQuestion));
    QVERIFY2(driver.columns.contains("名称"), qPrintable(driver.columns.join(',')));
    QVERIFY(driver.typeLabelHasBuddy);
    QFile written(target);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll() == m_zip);
}

void DownloadsTest::saveDialogsStartInTheDownloadFolder_data() {
    QTest::addColumn<bool>("savePage"); // the save icon's 保存网页, else a link's 另存为
    QTest::addColumn<bool>("downloadFolderExists");
    QTest::addColumn<bool>("savedBefore"); // a file was saved in another folder first
    QTest::addColumn<QString>("start");    // "downloads", "home" or "last"
    QTest::newRow("另存为: the download folder") << false << true << false << "downloads";
    QTest::newRow("保存网页: the download folder") << true << true << false << "downloads";
    QTest::newRow("另存为: home, without a download folder") << false << false << false << "home";
    QTest::newRow("保存网页: home, without a download folder") << true << false << false << "home";
    QTest::newRow("保存网页: where a download went last") << true << true << true << "last";
    QTest::newRow("另存为: where a page was saved last") << false << true << true << "last";
}

// The desktop names the user's download folder in the user-dirs.dirs of XDG_CONFIG_HOME. Where the
// dialog starts in it, its file list shows what the folder holds, in Chinese.
void DownloadsTest::saveDialogsStartInTheDownloadFolder() {
    QFETCH(bool, savePage);
    QFETCH(bool, downloadFolderExists);
    QFETCH(bool, savedBefore);
    QFETCH(QString, start);
    QTemporaryDir config, downloads, elsewhere;
    const QString downloadFolder = downloads.filePath("下载");
    if (downloadFolderExists) {
        QVERIFY(QDir().mkpath(downloadFolder + "/资料"));
        QFile file(downloadFolder + "/old.htm");
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("old") == 3);
    }
    QFile dirs(config.filePath("user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOWNLOAD_DIR=\"" + downloadFolder.toUtf8() + "\"\n");
    dirs.close();
    const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const auto restore = qScopeGuard([&] {
        if (configBefore.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configBefore);
    });
    show(1, pageWith());
    show(2, pageWith());
    auto openDialog = [&](bool page, SaveDialogDriver &driver) {
        if (page) {
            QTest::mouseClick(m_reader->form()->ui()->Image1, Qt::LeftButton);
        } else {
            QMenu *menu = openContextMenu(m_reader->web1(), QPoint(60, 20));
            QVERIFY(menu);
            QVERIFY(clickMenuItem(menu, "链接另存为"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(driver.answered, 15000);
    };
    if (savedBefore) {
        // The other dialog saves first.
        SaveDialogDriver first(elsewhere.filePath(savePage ? "file.zip" : "page.htm"), 0);
        QSignalSpy saved(savePage ? m_reader->web1() : m_reader->web2(), &TWebBrowser::saveCompleted);
        openDialog(!savePage, first);
        // The save may well be over by the time the dialog's answer is seen.
        QVERIFY(waitFor([&] { return saved.size() == 1; }));
    }
    SaveDialogDriver driver(QString(), -1);
    if (start == "downloads")
        driver.waitForListedFiles(2);
    openDialog(savePage, driver);
    const QString expected = start == "downloads" ? downloadFolder
                             : start == "home"    ? QDir::homePath()
                                                  : elsewhere.path();
    QCOMPARE(QFileInfo(driver.folder).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
    if (start != "downloads")
        return;
    // Name, size, type and date as Chinese readers write them.
    auto chineseDate = [&](const QString &name) {
        return QFileInfo(downloadFolder + '/' + name).lastModified().toString("yyyy/M/d HH:mm");
    };
    QCOMPARE(driver.listed.size(), 2);
    auto listedAs = [&](const QString &name) {
        for (const QStringList &row : std::as_const(driver.listed))
            if (row.value(0) == name)
                return row;
        return QStringList();
    };
    QCOMPARE(listedAs("资料"), (QStringList{"资料", "", "文件夹", chineseDate("资料")}));
    const QStringList file = listedAs("old.htm");
    QCOMPARE(file.size(), 4);
    QCOMPARE(file.at(1), QString("3 字节"));
    QCOMPARE(file.at(2), QString("HTML 文档"));
    QCOMPARE(file.at(3), chineseDate("old.htm"));
}

void DownloadsTest::cancelledDownloadSavesNothing() {
    SaveDialogDriver driver(QString(), -1);
    ErrorBoxCatcher boxes;
    QSignalSpy saved(m_reader->web2(), &TWebBrowser::saveCompleted);
    const auto completions = show(2, pageWith());
    QTest::mouseClick(mouseTarget(m_reader->web2()), Qt::LeftButton, {}, QPoint(60, 20));
    QTRY_VERIFY_WITH_TIMEOUT(driver.answered, 15000);
    QuietPeriod::watch(QuietPeriod::kNoRequest);
    QVERIFY(saved.isEmpty());
    QVERIFY(boxes.texts().isEmpty());
    QCOMPARE(completions->size(), 1);
}

void DownloadsTest::failedDownloadIsReportedAndLeavesNothing_data() {
    QTest::addColumn<bool>("cutShort");
    QTest::addColumn<QString>("folder"); // empty: a temporary folder holding an older file.zip
    QTest::newRow("answer cut short") << true << QString();
    QTest::newRow("folder takes no files") << false << QString("/proc");
}

void DownloadsTest::failedDownloadIsReportedAndLeavesNothing() {
    QFETCH(bool, cutShort);
    QFETCH(QString, folder);
    if (cutShort)
        m_site->primary.setRoute("/file.zip",
                                 ScriptedServer::Route::fixed(200, "application/zip", m_zip.left(1000),
                                                              {{"Content-Length", "307200"}}));
    QTemporaryDir temporary;
    const QString where = folder.isEmpty() ? temporary.path() : folder;
    const QString target = where + QStringLiteral("/file.zip");
    if (folder.isEmpty()) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    }
    SaveDialogDriver driver(target, 0);
    ErrorBoxCatcher boxes;
    QSignalSpy saved(m_reader->web1(), &TWebBrowser::saveCompleted);
    show(1, pageWith());
    QMenu *menu = openContextMenu(m_reader->web1(), QPoint(60, 20));
    QVERIFY(menu);
    QVERIFY(clickMenuItem(menu, "链接另存为"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts().size(), 1, 30000);
    m_site->primary.removeRoute("/file.zip");
    QVERIFY2(boxes.texts().first().startsWith("无法保存文件"), qPrintable(boxes.texts().first()));
    QVERIFY(saved.isEmpty());
    // No part-written file; an older file of that name is as it was.
    if (folder.isEmpty()) {
        QCOMPARE(filesIn(where), QStringList{"file.zip"});
        QFile old(target);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    } else {
        QVERIFY(!QFile::exists(target));
    }
}

void DownloadsTest::theServerIsKeptAtClose() {
    m_reader->close();
    QVERIFY(m_reader->readFile("config.ini").startsWith("[option]\r\nnewsurl=" + PrimaryNewsBase + "\r\n"));
    QVERIFY(m_site->targets(m_site->mirror).isEmpty());
}

LUMORA_TEST_MAIN(DownloadsTest)
#include "tst_downloads.moc"
