// The program itself on the window systems of a Linux desktop: X11, Wayland, or both at once.
// Everything is seen from outside: the X server's windows, the compositor's scene graph, the
// settings file after the program has closed.
#include "program_copy.h"
#include "weston_session.h"
#include "x_display.h"

#include <QDeadlineTimer>
#include <QTest>

#include <functional>
#include <optional>

namespace {
const QString kWayland = QStringLiteral("Wayland");
const QString kX11 = QStringLiteral("X11");
const QByteArray kNoFile = QByteArrayLiteral("<no file>");

// Position texts in forms that a rewrite would change: the hexadecimal and "$" forms.
const QByteArray kStoredSettings =
    QByteArrayLiteral("[option]\r\nnewsurl=http://news.example.org/\r\n"
                      "width=0x2BC\r\nheight=$1F4\r\nleft=0x10\r\ntop=$50\r\n");
const QSize kStoredWindow(702, 501); // the 700 x 500 frame
const QPoint kStoredPosition(16, 80);

QByteArray settingsWithPosition(QSize window, const QByteArray &left, const QByteArray &top) {
    return "[option]\r\nnewsurl=http://news.example.org/\r\nwidth=" + QByteArray::number(window.width() - 2) +
           "\r\nheight=" + QByteArray::number(window.height() - 1) + "\r\nleft=" + left + "\r\ntop=" + top +
           "\r\n";
}

// The environment of a Wayland desktop session, before the test adds its displays.
QProcessEnvironment desktopSession() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    return environment;
}

std::optional<QRect> onlyWindow(const QList<QRect> &windows) {
    return windows.size() == 1 ? std::optional(windows.first()) : std::nullopt;
}

std::optional<QRect> onlyWindow(const QList<WestonView> &views) {
    return views.size() == 1 ? std::optional(views.first().geometry) : std::nullopt;
}

// The geometry once the program shows one window that has stayed put for a second: the reader
// creates its window again for the HTML panes shortly after first showing it.
std::optional<QRect> settledWindow(const std::function<std::optional<QRect>()> &read, int timeoutMs = 30000) {
    const QDeadlineTimer deadline(timeoutMs);
    std::optional<QRect> last;
    while (!deadline.hasExpired()) {
        const std::optional<QRect> now = read();
        if (now && now == last)
            return now;
        last = now;
        QTest::qWait(now ? 1000 : 100);
    }
    return std::nullopt;
}

QString describe(const std::optional<QRect> &rect) {
    if (!rect)
        return QStringLiteral("none");
    return QStringLiteral("%1,%2 %3x%4").arg(rect->x()).arg(rect->y()).arg(rect->width()).arg(rect->height());
}
} // namespace

class WindowSystemsTest : public QObject {
    Q_OBJECT

private slots:
    void windowSystemChoice_data();
    void windowSystemChoice();
    void waylandKeepsTheStoredPosition_data();
    void waylandKeepsTheStoredPosition();
    void titleBarAndEdgesUseTheWindowSystem_data();
    void titleBarAndEdgesUseTheWindowSystem();
};

void WindowSystemsTest::windowSystemChoice_data() {
    QTest::addColumn<bool>("withX11");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QByteArray>("choice"); // QT_QPA_PLATFORM when chosen
    QTest::addColumn<QString>("expected");

    QTest::newRow("X11 and Wayland, nothing chosen") << true << false << QByteArray() << kX11;
    QTest::newRow("X11 and Wayland, empty choice") << true << true << QByteArray() << kX11;
    QTest::newRow("X11 and Wayland, Wayland chosen") << true << true << QByteArray("wayland") << kWayland;
    QTest::newRow("Wayland only, nothing chosen") << false << false << QByteArray() << kWayland;
    QTest::newRow("Wayland only, Wayland chosen") << false << true << QByteArray("wayland") << kWayland;
}

// Where X11 is at hand the reader runs there and keeps its position as ever; on Wayland it
// stores its size and leaves the stored position's texts as they were.
void WindowSystemsTest::windowSystemChoice() {
    QFETCH(bool, withX11);
    QFETCH(bool, chosen);
    QFETCH(QByteArray, choice);
    QFETCH(QString, expected);

    QString error;
    PrivateXServer x;
    QVERIFY2(x.start(&error), qPrintable(error));
    WestonSession weston;
    QVERIFY2(weston.start({"--backend=headless-backend.so", "--width=1280", "--height=1024"},
                          QProcessEnvironment::systemEnvironment(), &error),
             qPrintable(error));
    ProgramCopy program;
    QVERIFY2(program.create(&error), qPrintable(error));
    QVERIFY(program.writeFile("config.ini", kStoredSettings));

    QProcessEnvironment environment = weston.clientEnvironment(desktopSession());
    if (withX11)
        environment.insert(QStringLiteral("DISPLAY"), x.display());
    if (chosen)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(choice));
    QVERIFY2(program.start(environment, &error), qPrintable(error));
    const qint64 pid = program.pid();

    if (expected == kWayland) {
        const std::optional<QRect> window =
            settledWindow([&] { return onlyWindow(weston.toplevelsOf(pid)); });
        QVERIFY2(window, qPrintable("no Wayland window:\n" + program.output()));
        QCOMPARE(window->size(), kStoredWindow);
        QVERIFY(xWindowsOf(x.display(), pid).isEmpty());
    } else {
        const std::optional<QRect> window =
            settledWindow([&] { return onlyWindow(xWindowsOf(x.display(), pid)); });
        QVERIFY2(window, qPrintable("no X11 window:\n" + program.output()));
        QCOMPARE(*window, QRect(kStoredPosition, kStoredWindow)); // no window manager: where it asked to be
        QVERIFY(weston.viewsOf(pid).isEmpty());
    }
    QVERIFY2(program.stop(&error), qPrintable(error));
    QCOMPARE(program.readFile("config.ini"), expected == kWayland
                                                 ? settingsWithPosition(kStoredWindow, "0x10", "$50")
                                                 : settingsWithPosition(kStoredWindow, "16", "80"));
}

void WindowSystemsTest::waylandKeepsTheStoredPosition_data() {
    QTest::addColumn<QByteArray>("settings");  // or kNoFile
    QTest::addColumn<QByteArray>("duringRun"); // the settings file is given these bytes meanwhile, or kNoFile
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray news = "newsurl=http://news.example.org/\r\n";
    QTest::newRow("signed texts stay, size is stored")
        << "[option]\r\n" + news + "width=0x280\r\nheight=$1E0\r\nleft=-0x10\r\ntop=+0040\r\n"
        << kNoFile << QSize(642, 481)
        << "[option]\r\n" + news + "width=640\r\nheight=480\r\nleft=-0x10\r\ntop=+0040\r\n";
    const QByteArray odd =
        "[Option]\r\n" + news + "Left = \"0x10\" \r\nTOP=12abc\r\nwidth=640\r\nheight=480\r\n";
    QTest::newRow("quoted, padded and unreadable texts stay") << odd << kNoFile << QSize(642, 481) << odd;
    const QByteArray noPosition =
        "; mine\r\n[option]\r\n" + news + "width=640\r\nheight=480\r\n[view]\r\nleft=5\r\n";
    QTest::newRow("no position stored, none added") << noPosition << kNoFile << QSize(642, 481) << noPosition;
    QTest::newRow("position only in a later block")
        << "[option]\r\n" + news + "[view]\r\n[option]\r\ntop=9\r\n"
        << kNoFile << QSize(777, 508)
        << "[option]\r\n" + news + "width=775\r\nheight=507\r\n[view]\r\n[option]\r\ntop=9\r\n";
    QTest::newRow("first run") << kNoFile << kNoFile << QSize(779, 535)
                               << QByteArray("[option]\r\nnewsurl=" LUMORA_PRIMARY_NEWS_BASE
                                             "\r\nwidth=777\r\nheight=534\r\n");

    // What was read at start-up is what the close puts back.
    const QByteArray stored = "[option]\r\n" + news + "width=640\r\nheight=480\r\nleft=0x10\r\ntop=$50\r\n";
    QTest::newRow("file emptied meanwhile") << stored << QByteArray() << QSize(642, 481) << stored;
    QTest::newRow("position changed meanwhile")
        << stored << QByteArray("[option]\r\ntop= 7\r\nleft=0x10\r\n") << QSize(642, 481)
        << "[option]\r\ntop=$50\r\nleft=0x10\r\n" + news + "width=640\r\nheight=480\r\n";
}

void WindowSystemsTest::waylandKeepsTheStoredPosition() {
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, duringRun);
    QFETCH(QSize, window);
    QFETCH(QByteArray, expected);

    QString error;
    WestonSession weston;
    QVERIFY2(weston.start({"--backend=headless-backend.so", "--width=1280", "--height=1024"},
                          QProcessEnvironment::systemEnvironment(), &error),
             qPrintable(error));
    ProgramCopy program;
    QVERIFY2(program.create(&error), qPrintable(error));
    if (settings != kNoFile)
        QVERIFY(program.writeFile("config.ini", settings));

    QProcessEnvironment environment = weston.clientEnvironment(desktopSession());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    QVERIFY2(program.start(environment, &error), qPrintable(error));
    const std::optional<QRect> shown =
        settledWindow([&] { return onlyWindow(weston.toplevelsOf(program.pid())); });
    QVERIFY2(shown, qPrintable("no Wayland window:\n" + program.output()));
    QCOMPARE(shown->size(), window);
    if (duringRun != kNoFile)
        QVERIFY(program.writeFile("config.ini", duringRun));

    QVERIFY2(program.stop(&error), qPrintable(error));
    QCOMPARE(program.readFile("config.ini"), expected);
}

void WindowSystemsTest::titleBarAndEdgesUseTheWindowSystem_data() {
    QTest::addColumn<QString>("windowSystem");
    QTest::addColumn<QPoint>("grab"); // in the window
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<bool>("moves"); // or resizes at the bottom right corner

    QTest::newRow("Wayland, title bar") << kWayland << QPoint(300, 15) << QPoint(-100, 60) << true;
    QTest::newRow("Wayland, bottom right corner")
        << kWayland << QPoint(700, 499) << QPoint(-50, -40) << false;
    QTest::newRow("X11 window manager, title bar") << kX11 << QPoint(300, 15) << QPoint(100, 60) << true;
    QTest::newRow("X11 window manager, bottom right corner")
        << kX11 << QPoint(700, 499) << QPoint(-50, -40) << false;
}

// A real pointer drags the skinned title bar and corner; the window system moves and resizes the
// window (a Wayland client cannot move itself at all), and the settings file stores the result.
void WindowSystemsTest::titleBarAndEdgesUseTheWindowSystem() {
    QFETCH(QString, windowSystem);
    QFETCH(QPoint, grab);
    QFETCH(QPoint, delta);
    QFETCH(bool, moves);

    QString error;
    PrivateXServer x;
    QVERIFY2(x.start(&error), qPrintable(error));
    QProcessEnvironment xEnvironment = QProcessEnvironment::systemEnvironment();
    xEnvironment.insert(QStringLiteral("DISPLAY"), x.display());
    ProgramCopy program;
    QVERIFY2(program.create(&error), qPrintable(error));
    QVERIFY(program.writeFile("config.ini", kStoredSettings));

    // The pointer reaches a Wayland client through a compositor whose output is a window on the
    // X server, at its top left corner and unscaled, so both share coordinates.
    WestonSession weston;
    QProcessEnvironment environment = desktopSession();
    std::function<std::optional<QRect>()> window;
    if (windowSystem == kWayland) {
        QVERIFY2(weston.start({"--backend=x11-backend.so", "--use-pixman", "--width=1200", "--height=900"},
                              xEnvironment, &error),
                 qPrintable(error));
        environment = weston.clientEnvironment(environment);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        window = [&] { return onlyWindow(weston.toplevelsOf(program.pid())); };
    } else {
        QVERIFY2(x.startWindowManager(&error), qPrintable(error));
        environment.insert(QStringLiteral("DISPLAY"), x.display());
        window = [&] { return onlyWindow(xWindowsOf(x.display(), program.pid())); };
    }
    QVERIFY2(program.start(environment, &error), qPrintable(error));
    const std::optional<QRect> before = settledWindow(window);
    QVERIFY2(before, qPrintable("no window:\n" + program.output()));
    QCOMPARE(before->size(), kStoredWindow);

    QVERIFY2(dragPointer(x.display(), before->topLeft() + grab, delta, &error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(window() != before, 5000);
    const std::optional<QRect> after = settledWindow(window);
    QVERIFY(after);
    const QString seen = describe(before) + " -> " + describe(after);
    if (moves) {
        QCOMPARE(after->size(), before->size());
        // A window manager may start the move from where the pointer is when asked: one step in.
        const QPoint moved = after->topLeft() - before->topLeft();
        QVERIFY2(moved == delta || moved == delta - delta / kDragSteps, qPrintable(seen));
    } else {
        QCOMPARE(after->topLeft(), before->topLeft());
        QCOMPARE(after->size(), before->size() + QSize(delta.x(), delta.y()));
    }

    QVERIFY2(program.stop(&error), qPrintable(error));
    QCOMPARE(program.readFile("config.ini"),
             windowSystem == kWayland ? settingsWithPosition(after->size(), "0x10", "$50")
                                      : settingsWithPosition(after->size(), QByteArray::number(after->x()),
                                                             QByteArray::number(after->y())));
}

QTEST_GUILESS_MAIN(WindowSystemsTest)
#include "tst_window_systems.moc"
