// Start-up and close through the real window, in a program folder of the test's own.
#include "error_box_catcher.h"
#include "process_watch.h"
#include "quiet_period.h"
#include "reader_fixture.h"
#include "test_main.h"

#include "html_view/web_browser.h"
#include "main_window/local_page.h"
#include "main_window/run_state.h"
#include "scripted_server.h"
#include "ui_Unit1.h"

#include <QDir>
#include <QHostAddress>
#include <QProcess>
#include <QScreen>
#include <QTest>

// Each slot builds its own ReaderFixture, so every test starts the real window against a fresh
// program folder and nothing carries over between slots.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void firstRunIsCentredAndSaved();
    void settingsAreApplied_data();
    void settingsAreApplied();
    void closeKeepsTheRestOfTheFile();
    void bothPanesShowThePlaceholderWithoutNetwork();
    void engineRunsOneZygoteAndAPageProcessPerSite();
    void unwritablePlaceholderEndsStartup();
    void unwritableSettingsStillClose();
    void copiedProgramKeepsItsFilesBesideItself();
    void skinBesideTheProgramIsApplied_data();
    void skinBesideTheProgramIsApplied();
};

// With no config.ini the window opens at its design size, centred on its screen, and close writes
// exactly five option keys in a fixed order.
void StartupTest::firstRunIsCentredAndSaved() {
    ReaderFixture reader;
    TForm1 *form = reader.start();
    QCOMPARE(reader.readFile("temp.htm"), PlaceholderPage);
    // Pins the placeholder at 43 bytes so a change to PlaceholderPage shows up here as well as in
    // the equality check above.
    QCOMPARE(reader.readFile("temp.htm").size(), 43);
    // The window is the frame plus two pixels across and one down: 777 + 2 = 779 and 534 + 1 =
    // 535.
    QCOMPARE(form->size(), QSize(779, 535));
    QCOMPARE(form->ui()->suiForm1->frameWidth(), 777);
    QCOMPARE(form->ui()->suiForm1->frameHeight(), 534);
    const QRect screen = form->screen()->geometry();
    // Integer centring: on a 1920 x 1080 screen this gives ((1920 - 779) / 2, (1080 - 535) / 2) =
    // (570, 272).
    QCOMPARE(form->pos(), QPoint((screen.width() - 779) / 2, (screen.height() - 535) / 2));
    QCOMPARE(runState().NewsBase, PrimaryNewsBase);
    // ProgramDir ends in a slash so that file names can be appended to it directly.
    QCOMPARE(runState().ProgramDir, QDir(reader.programDir()).absolutePath().toUtf8() + '/');

    reader.close();
    // Line ends are CRLF. left and top are read back from the form, so the test does not depend on
    // the screen's size.
    const QByteArray expected = "[option]\r\nnewsurl=" + PrimaryNewsBase +
                                "\r\nwidth=777\r\nheight=534\r\nleft=" + QByteArray::number(form->x()) +
                                "\r\ntop=" + QByteArray::number(form->y()) + "\r\n";
    QCOMPARE(reader.readFile("config.ini"), expected);
}

void StartupTest::settingsAreApplied_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QByteArray>("newsBase");

    // Stored values are applied as they are: frame 700 x 500 at (40, 30).
    QTest::newRow("stored values") << QByteArray(
                                          "[option]\r\nnewsurl=http://news.example.org/\r\nwidth=700\r\n"
                                          "height=500\r\nleft=40\r\ntop=30\r\n")
                                   << QSize(700, 500) << QPoint(40, 30)
                                   << QByteArray("http://news.example.org/");
    // A file with no option section, or with only unknown keys, leaves every setting at its
    // start-up default.
    QTest::newRow("no option section")
        << QByteArray("[other]\r\nwidth=300\r\n") << QSize(775, 507) << QPoint(15, 33) << PrimaryNewsBase;
    // Unix line ends are accepted. width=0x300 is read as hex (768) and left=$10 as 16, "abc"
    // falls back to 507, and the space in "top= 20" is tolerated.
    QTest::newRow("hex and junk") << QByteArray("[option]\nwidth=0x300\nheight=abc\nleft=$10\ntop= 20\n")
                                  << QSize(768, 507) << QPoint(16, 20) << PrimaryNewsBase;
    // Section and key names match whatever their case.
    QTest::newRow("stored mirror") << QByteArray("[OPTION]\r\nNewsUrl=" + MirrorNewsBase + "\r\n")
                                   << QSize(775, 507) << QPoint(15, 33) << MirrorNewsBase;
    // An empty newsurl is kept empty and does not fall back to the primary base.
    QTest::newRow("empty newsurl") << QByteArray("[option]\r\nnewsurl=\r\n") << QSize(775, 507)
                                   << QPoint(15, 33) << QByteArray();
    // Sizes below a floor are raised to 123 x 49, not rejected.
    QTest::newRow("below the minimum") << QByteArray("[option]\r\nwidth=100\r\nheight=10\r\n")
                                       << QSize(123, 49) << QPoint(15, 33) << PrimaryNewsBase;
    // Positions are not clamped to the screen.
    QTest::newRow("off the screen") << QByteArray("[option]\r\nleft=-3000\r\ntop=5000\r\n") << QSize(775, 507)
                                    << QPoint(-3000, 5000) << PrimaryNewsBase;
    // Larger than any desktop: bounded like the window system bounds a window, no huge window.
    QTest::newRow("huge size") << QByteArray("[option]\r\nwidth=2147483647\r\nheight=$7FFFFFFF\r\n")
                               << QSize(1280 + 12 - 2, 1024 + 12 - 1) << QPoint(15, 33) << PrimaryNewsBase;
    // The explicit length of 10 keeps the leading NUL byte, which a plain C-string constructor
    // would stop at.
    QByteArray junk("\x00\xff\xfe junk\r\n", 10);
    // A 100000-character line with no '=' must be skipped. A height of 5000 nines must fall back
    // to 507 rather than overflow, while width=640 on the next line is still read.
    junk += "[option]\r\n" + QByteArray(100000, 'x') + "\r\nwidth=640\r\nheight=" + QByteArray(5000, '9') +
            "\r\n";
    QTest::newRow("binary junk and huge lines")
        << junk << QSize(640, 507) << QPoint(15, 33) << PrimaryNewsBase;
}

void StartupTest::settingsAreApplied() {
    QFETCH(QByteArray, config);
    QFETCH(QSize, frame);
    QFETCH(QPoint, position);
    QFETCH(QByteArray, newsBase);

    ReaderFixture reader;
    reader.writeFile("config.ini", config);
    TForm1 *form = reader.start();
    QCOMPARE(QSize(form->ui()->suiForm1->frameWidth(), form->ui()->suiForm1->frameHeight()), frame);
    // Checks that the window stays frame plus (2, 1) whichever frame size was stored.
    QCOMPARE(form->size(), frame + QSize(2, 1));
    QCOMPARE(form->pos(), position);
    QCOMPARE(runState().NewsBase, newsBase);
    // Start-up never fails over to the mirror merely because the settings named it.
    QCOMPARE(runState().FailoverCount, 0);
}

void StartupTest::closeKeepsTheRestOfTheFile() {
    ReaderFixture reader;
    // The file has a comment, a foreign section, a mixed-case section name, an existing key in
    // another case and an unknown key.
    reader.writeFile("config.ini",
                     "; my settings\r\n[view]\r\nzoom=2\r\n[Option]\r\nTOP=5\r\nextra=keep me\r\n\r\n");
    TForm1 *form = reader.start();
    runState().NewsBase = MirrorNewsBase;
    form->ui()->suiForm1->setFrameWidth(600);
    form->ui()->suiForm1->setFrameHeight(400);
    form->move(70, 80);
    reader.close();
    // Rewriting updates TOP in place, keeping its case, and keeps every other line and the
    // trailing blank line. Missing keys are added at the end of the section, in the usual order.
    QCOMPARE(reader.readFile("config.ini"),
             "; my settings\r\n[view]\r\nzoom=2\r\n[Option]\r\nTOP=80\r\nextra=keep me\r\nnewsurl=" +
                 MirrorNewsBase + "\r\nwidth=600\r\nheight=400\r\nleft=70\r\n\r\n");
}

void StartupTest::bothPanesShowThePlaceholderWithoutNetwork() {
    // Both servers listen on the test ports so that any start-up request would be recorded instead
    // of failing silently.
    ScriptedServer primary, mirror;
    QVERIFY(primary.listen(LUMORA_TEST_PRIMARY_PORT));
    QVERIFY(mirror.listen(LUMORA_TEST_MIRROR_PORT));
    ReaderFixture reader;
    reader.start();
    QVERIFY(reader.waitForBothPanes());
    const QColor blue(0x14, 0x53, 0xBA);
    // The placeholder's colour at each pane's centre shows that its page was drawn, not just
    // loaded.
    QTRY_COMPARE_WITH_TIMEOUT(centrePixel(reader.web1()), blue, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(centrePixel(reader.web2()), blue, 10000);
    QCOMPARE(reader.web1Completions().first().at(0).toString(),
             QUrl::fromLocalFile(reader.path("temp.htm")).toString());
    // Waits out a period with no request before checking that neither server was contacted.
    QuietPeriod::watch(QuietPeriod::kNoRequest);
    QVERIFY(primary.requests().isEmpty());
    QVERIFY(mirror.requests().isEmpty());
}

// The engine starts only the zygote that page processes come from, with switches that the
// programs the reader starts do not inherit. Pages of one site share a page process: both panes'
// placeholders at start-up are drawn by one. Pages of different sites, one in each pane, never
// share one (the article pane shows publishers' pages).
void StartupTest::engineRunsOneZygoteAndAPageProcessPerSite() {
    using Route = ScriptedServer::Route;
    ScriptedServer site, otherSite; // two addresses, two sites
    for (ScriptedServer *server : {&site, &otherSite})
        server->setRoute("/a.htm", Route::fixed(200, "text/html", "<title>a</title><body>a</body>"));
    const quint16 port = site.listenAny();
    // A second loopback address gives a different host, so the engine treats it as a separate
    // site.
    const quint16 otherPort = otherSite.listenAny(QHostAddress(QStringLiteral("127.0.0.2")));
    QVERIFY(port && otherPort);
    // Snapshot of the engine switches variable, so the test can show that start-up leaves it as it
    // was for programs the reader launches.
    const QByteArray userSwitches = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    ReaderFixture reader;
    reader.start();
    QVERIFY(reader.waitForBothPanes());
    QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), userSwitches);
    const qint64 self = QCoreApplication::applicationPid();
    QCOMPARE(engineProcesses(self).zygotes.size(), 1);
    // Both placeholders come from the same local file origin, so at this point they share one page
    // process.
    QCOMPARE(engineProcesses(self).pages.size(), 1);

    // Returns true only when a new completion arrives within 15 s for exactly this address and the
    // server saw a request, so a cached or wrong page fails.
    const auto show = [&](TWebBrowser *pane, QSignalSpy &completions, ScriptedServer &server,
                          const QString &address) {
        const qsizetype before = completions.size();
        server.clearRequests();
        pane->Navigate(address);
        return QTest::qWaitFor([&] { return completions.size() > before; }, 15000) &&
               completions.last().at(0).toString() == address && !server.requests().isEmpty();
    };
    QVERIFY(show(reader.web1(), reader.web1Completions(), site, site.baseUrl() + "a.htm"));
    QVERIFY(show(reader.web2(), reader.web2Completions(), otherSite,
                 QStringLiteral("http://127.0.0.2:%1/a.htm").arg(otherPort)));
    // The second site needs its own page process, while the zygote count stays at one.
    QTRY_COMPARE_WITH_TIMEOUT(engineProcesses(self).pages.size(), 2, 10000);
    QCOMPARE(engineProcesses(self).zygotes.size(), 1);
}

void StartupTest::unwritablePlaceholderEndsStartup() {
    ReaderFixture reader;
    // A directory at the placeholder's path makes writing it fail.
    QVERIFY(QDir().mkpath(reader.path("temp.htm")));
    reader.writeFile("config.ini", "[option]\r\nwidth=500\r\nleft=3\r\n");
    ErrorBoxCatcher boxes;
    TForm1 *form = reader.start();
    QCOMPARE(boxes.texts(), QStringList{"File access denied."});
    QCOMPARE(boxes.boxes().first().title, QString("Lumora"));
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Critical);
    QVERIFY(form->isVisible());
    // The settings above were written but not applied, so start-up stopped before reading them.
    QCOMPARE(form->size(), QSize(779, 535)); // the settings were not read
    QCOMPARE(form->pos(), QPoint(192, 104));
    QVERIFY(runState().NewsBase.isEmpty());
    // Waits long enough for a pane to have loaded if start-up had wrongly gone on.
    QuietPeriod::watch(QuietPeriod::kNoPaneLoad);
    QVERIFY(reader.web1Completions().isEmpty());
    QVERIFY(reader.web2Completions().isEmpty());
}

void StartupTest::unwritableSettingsStillClose() {
    ReaderFixture reader;
    // A directory at config.ini lets start-up run but makes the write at close fail.
    QVERIFY(QDir().mkpath(reader.path("config.ini")));
    ErrorBoxCatcher boxes;
    TForm1 *form = reader.start();
    QVERIFY(boxes.texts().isEmpty());
    reader.close();
    // The error appears only at close, and the window still hides.
    QCOMPARE(boxes.texts(), QStringList{"Unable to write to " + reader.path("config.ini") + "."});
    QVERIFY(!form->isVisible());
}

void StartupTest::copiedProgramKeepsItsFilesBesideItself() {
    QTemporaryDir folder;
    const QString program = folder.filePath("lumora");
    QVERIFY(QFile::copy(LUMORA_BINARY, program));
    QProcess process;
    // The working directory is the root, so files found beside the copy show that paths follow the
    // program, not the working directory.
    process.setWorkingDirectory(QDir::rootPath());
    process.start(program, {});
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.filePath("temp.htm")), 15000);
    // The engine's processes start once the window is up, when a request to end is taken.
    QTRY_VERIFY_WITH_TIMEOUT(hasChildProcess(process.processId()), 15000);
    process.terminate(); // a polite request to end closes the window the ordinary way
    QVERIFY(process.waitForFinished(15000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QFile config(folder.filePath("config.ini"));
    QVERIFY(config.open(QIODevice::ReadOnly));
    QVERIFY(config.readAll().startsWith("[option]\r\nnewsurl=http://"));
    // Nothing was written into the working directory.
    QVERIFY(!QFile::exists(QDir::root().filePath("temp.htm")));
}

void StartupTest::skinBesideTheProgramIsApplied_data() {
    QTest::addColumn<QByteArray>("skin");
    QTest::addColumn<bool>("restyled");
    QTest::addColumn<int>("border");
    QFile night(QStringLiteral(LUMORA_SOURCE_DIR "/src/reader/resources/skins/Night.sui"));
    QVERIFY(night.open(QIODevice::ReadOnly));
    QTest::newRow("shipped dark skin") << night.readAll() << true << 2;
    // Bytes that are not a skin leave the built-in look and its one-pixel border.
    QTest::newRow("not a skin") << QByteArray("\x7f\x45\x4c\x46 garbage\n\n[[[") << false << 1;
    // One bad value rejects the whole skin: no restyling, and the border stays at 1.
    QTest::newRow("unusable values") << QByteArray("[Frame]\nBorderWidth=-4\n[TitleBar]\nGradientStart=#xyz\n"
                                                   "GradientEnd=blue-ish\nHeight=900\n")
                                     << false << 1;
}

void StartupTest::skinBesideTheProgramIsApplied() {
    QFETCH(QByteArray, skin);
    QFETCH(bool, restyled);
    QFETCH(int, border);
    auto titleBarPixel = [](TForm1 *form) {
        // Samples five pixels down at the horizontal centre, inside the title bar.
        return QColor(form->grab().toImage().pixel(form->width() / 2, 5));
    };
    QColor builtIn;
    {
        ReaderFixture plain;
        builtIn = titleBarPixel(plain.start());
    }
    ReaderFixture reader;
    reader.writeFile("skin.sui", skin);
    ErrorBoxCatcher boxes;
    TForm1 *form = reader.start();
    QCOMPARE(titleBarPixel(form) != builtIn, restyled);
    QCOMPARE(form->ui()->suiForm1->borderWidth(), border);
    // The frame fills the window less one border on each side.
    QCOMPARE(form->ui()->suiForm1->frameWidth(), form->width() - 2 * border);
    QVERIFY(boxes.texts().isEmpty());
    // Start-up went on after the skin.
    QCOMPARE(runState().NewsBase, PrimaryNewsBase);
    // Whatever the skin, the frame keeps its design size of 777 x 534 on a first run.
    QCOMPARE(QSize(form->ui()->suiForm1->frameWidth(), form->ui()->suiForm1->frameHeight()), QSize(777, 534));
}

LUMORA_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
