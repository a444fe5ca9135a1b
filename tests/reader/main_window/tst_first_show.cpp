// The window as the X server shows it while the reader starts: mapped once, never re-created,
// and its panes go from the frame's colour straight to the blue placeholder, whether it draws
// through OpenGL or in software.
#include "process_watch.h"
#include "wait_for.h"

#include "application/drawing_path.h"
#include "x_observer/x_window_watch.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr long kFrameColour = 0xE8E8E8;
constexpr long kPlaceholderBlue = 0x1453BA;

// Points of a pane, in the window: its centre and four points near its corners.
struct Pane {
    const char *name;
    QRect rect;
    QList<QPoint> points() const {
        const QRect inner = rect.adjusted(12, 12, -12, -12);
        return {rect.center(), inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()};
    }
};
// The design's panes with the built-in skin (border 1): frame at (1, 0), group boxes at (8, 32)
// and (8, 232) in it, each pane at (8, 16) in its group box.
const QPoint kTitleBarPoint(100, 10);
const Pane kPanes[] = {{"headline pane", QRect(17, 48, 745, 145)},
                       {"article pane", QRect(17, 248, 745, 273)}};

// Whether the process has an OpenGL driver loaded, from its memory map.
bool openGlDriverLoaded(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = maps.readAll();
    return text.contains("libGLX_mesa") || text.contains("_dri.so") || text.contains("libEGL_mesa");
}
} // namespace

class FirstShowTest : public QObject {
    Q_OBJECT

private slots:
    void mappedOnceAndPanesGoStraightToThePlaceholder_data();
    void mappedOnceAndPanesGoStraightToThePlaceholder();
};

void FirstShowTest::mappedOnceAndPanesGoStraightToThePlaceholder_data() {
    // The user's own choice of X11's OpenGL comes before the reader's, which depends on the GPU.
    QTest::addColumn<QString>("glIntegration");
    QTest::addColumn<bool>("openGl");
    QTest::newRow("OpenGL") << "xcb_glx" << true;
    QTest::newRow("software") << "none" << false;
    // Left to the reader: a machine without a GPU device draws in software.
    QTest::newRow("chosen here") << QString() << false;
}

void FirstShowTest::mappedOnceAndPanesGoStraightToThePlaceholder() {
    QFETCH(QString, glIntegration);
    QFETCH(bool, openGl);
    if (glIntegration.isEmpty() && gpuDeviceReachable())
        QSKIP("this machine has a GPU device");
    QTemporaryDir folder;
    const QString program = folder.filePath("lumora");
    QVERIFY(QFile::copy(LUMORA_BINARY, program));

    XWindowWatch watch;
    QVERIFY2(watch.connected(), "no X server");
    QProcess reader;
    reader.setWorkingDirectory(QDir::rootPath());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    if (!glIntegration.isEmpty())
        environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), glIntegration);
    reader.setProcessEnvironment(environment);
    reader.start(program, {});
    QVERIFY(reader.waitForStarted());
    watch.setProcess(pid_t(reader.processId()));

    uint32_t firstShown = 0;
    double firstFrameMs = 0;
    QStringList unexpected;
    auto panesArePainted = [&] {
        watch.poll();
        const uint32_t window = watch.shownWindow();
        if (!window)
            return false;
        if (!firstShown)
            firstShown = window;
        // Until its first frame a new window holds no picture at all; the title bar tells.
        if (!firstFrameMs) {
            const long title = watch.pixel(window, kTitleBarPoint.x(), kTitleBarPoint.y());
            if (title <= 0)
                return false;
            firstFrameMs = watch.msSinceStart();
        }
        bool allBlue = true;
        for (const Pane &pane : kPanes) {
            for (const QPoint &point : pane.points()) {
                const long colour = watch.pixel(window, point.x(), point.y());
                allBlue = allBlue && colour == kPlaceholderBlue;
                if (colour != kFrameColour && colour != kPlaceholderBlue && colour >= 0 &&
                    unexpected.size() < 20)
                    unexpected << QStringLiteral("%1 at %2 ms: #%3 at (%4, %5)")
                                      .arg(pane.name)
                                      .arg(watch.msSinceStart(), 0, 'f', 0)
                                      .arg(colour, 6, 16, QLatin1Char('0'))
                                      .arg(point.x())
                                      .arg(point.y());
            }
        }
        return allBlue;
    };
    const bool painted = waitFor(panesArePainted, 20000);
    const bool driverLoaded = openGlDriverLoaded(reader.processId());
    // What the reader sets for itself alone is not passed on to the programs it starts.
    const QList<qint64> children = childProcesses(reader.processId());
    QStringList passedOn;
    if (glIntegration.isEmpty()) {
        for (qint64 child : children) {
            for (const QByteArray &variable : processEnvironment(child)) {
                if (variable.startsWith("QT_XCB_GL_INTEGRATION="))
                    passedOn << QStringLiteral("%1: %2").arg(child).arg(QString::fromLocal8Bit(variable));
            }
        }
    }
    reader.terminate();
    QVERIFY(reader.waitForFinished(15000));
    QVERIFY2(painted, "the placeholders were never painted");

    QCOMPARE(watch.mapCount(), 1);
    for (const XWindowWatch::Event &event : watch.events())
        QVERIFY2(event.window == firstShown, "another window was mapped, or the first one re-created");
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
    QCOMPARE(driverLoaded, openGl);
    QVERIFY2(!children.isEmpty(), "the engine started no process");
    QVERIFY2(passedOn.isEmpty(), qPrintable(passedOn.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(FirstShowTest)
#include "tst_first_show.moc"
