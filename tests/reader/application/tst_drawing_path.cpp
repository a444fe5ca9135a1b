// Which way the window draws: the user's own variables first, then whether a GPU is there.
#include "application/drawing_path.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

Q_DECLARE_METATYPE(DrawingPath)

class DrawingPathTest : public QObject {
    Q_OBJECT

private slots:
    void chosenFromVariablesThenDevice_data();
    void chosenFromVariablesThenDevice();
    void gpuDeviceIsOneThisUserMayOpen_data();
    void gpuDeviceIsOneThisUserMayOpen();
};

void DrawingPathTest::chosenFromVariablesThenDevice_data() {
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<bool>("gpu");
    QTest::addColumn<DrawingPath>("path");
    const auto openGl = DrawingPath::OpenGL;
    const auto software = DrawingPath::Software;
    QTest::newRow("GPU") << QStringList() << true << openGl;
    QTest::newRow("no GPU") << QStringList() << false << software;
    QTest::newRow("software scene graph chosen")
        << QStringList{"QT_QUICK_BACKEND=software"} << true << software;
    QTest::newRow("another scene graph chosen") << QStringList{"QT_QUICK_BACKEND=rhi"} << false << openGl;
    QTest::newRow("no OpenGL for X11") << QStringList{"QT_XCB_GL_INTEGRATION=none"} << true << software;
    QTest::newRow("GLX for X11") << QStringList{"QT_XCB_GL_INTEGRATION=xcb_glx"} << false << openGl;
    QTest::newRow("scene graph before X11's choice")
        << QStringList{"QT_QUICK_BACKEND=software", "QT_XCB_GL_INTEGRATION=xcb_glx"} << true << software;
    QTest::newRow("Mesa made software") << QStringList{"LIBGL_ALWAYS_SOFTWARE=1"} << true << software;
    QTest::newRow("Mesa's switch off") << QStringList{"LIBGL_ALWAYS_SOFTWARE=0"} << true << openGl;
    QTest::newRow("Mesa's switch false") << QStringList{"LIBGL_ALWAYS_SOFTWARE=false"} << true << openGl;
    QTest::newRow("X11's choice before Mesa's")
        << QStringList{"QT_XCB_GL_INTEGRATION=xcb_egl", "LIBGL_ALWAYS_SOFTWARE=1"} << false << openGl;
}

void DrawingPathTest::chosenFromVariablesThenDevice() {
    QFETCH(QStringList, variables);
    QFETCH(bool, gpu);
    QFETCH(DrawingPath, path);
    QHash<QByteArray, QByteArray> environment;
    for (const QString &variable : variables)
        environment.insert(variable.section('=', 0, 0).toUtf8(), variable.section('=', 1).toUtf8());
    const auto lookUp = [&](const char *name) { return environment.value(name); };
    QCOMPARE(chooseDrawingPath(lookUp, gpu), path);
}

void DrawingPathTest::gpuDeviceIsOneThisUserMayOpen_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("openable");
    QTest::addColumn<bool>("reachable");
    QTest::newRow("none") << QStringList() << true << false;
    QTest::newRow("render node") << QStringList{"dri/renderD128"} << true << true;
    QTest::newRow("card") << QStringList{"dri/card0"} << true << true;
    QTest::newRow("NVIDIA's own") << QStringList{"nvidia0"} << true << true;
    QTest::newRow("other names") << QStringList{"dri/by-path", "dri/controlD64", "nvidiactl", "card0"} << true
                                 << false;
    QTest::newRow("not this user's") << QStringList{"dri/card0", "dri/renderD128", "nvidia0"} << false
                                     << false;
}

void DrawingPathTest::gpuDeviceIsOneThisUserMayOpen() {
    QFETCH(QStringList, files);
    QFETCH(bool, openable);
    QFETCH(bool, reachable);
    if (!openable && geteuid() == 0)
        QSKIP("the superuser may open every device");
    QTemporaryDir devices;
    QVERIFY(QDir(devices.path()).mkpath(QStringLiteral("dri")));
    for (const QString &name : files) {
        QFile file(devices.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (!openable)
            QVERIFY(file.setPermissions(QFile::ReadOwner));
    }
    QCOMPARE(gpuDeviceReachable(QFile::encodeName(devices.path()).constData()), reachable);
}

QTEST_GUILESS_MAIN(DrawingPathTest)
#include "tst_drawing_path.moc"
