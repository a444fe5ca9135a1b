#include "html_view/engine_switches.h"

#include <QTest>

class EngineSwitchesTest : public QObject {
    Q_OBJECT

private slots:
    void usersSwitchesAreKept_data();
    void usersSwitchesAreKept();
};

void EngineSwitchesTest::usersSwitchesAreKept_data() {
    QTest::addColumn<QByteArray>("users");
    QTest::addColumn<QByteArray>("seen");
    const QByteArray ours = "--no-unsandboxed-zygote --process-per-site";
    const QByteArray feature = "ProcessSharingWithDefaultSiteInstances";
    QTest::newRow("none") << QByteArray() << "--disable-features=" + feature + ' ' + ours;
    QTest::newRow("spaces only") << QByteArray("  \t ") << "--disable-features=" + feature + ' ' + ours;
    QTest::newRow("others") << QByteArray(" --enable-logging  --v=1 ")
                            << "--enable-logging --v=1 --disable-features=" + feature + ' ' + ours;
    // The engine keeps only the last list of features to turn off: ours joins it.
    QTest::newRow("user's features off") << QByteArray("--disable-features=A,B --v=1")
                                         << "--disable-features=A,B," + feature + " --v=1 " + ours;
    QTest::newRow("two lists, the last counts")
        << QByteArray("--disable-features=A --disable-features=B")
        << "--disable-features=A --disable-features=B," + feature + ' ' + ours;
    QTest::newRow("empty list") << QByteArray("--disable-features=")
                                << "--disable-features=" + feature + ' ' + ours;
    QTest::newRow("features on stay on") << QByteArray("--enable-features=C")
                                         << "--enable-features=C --disable-features=" + feature + ' ' + ours;
}

void EngineSwitchesTest::usersSwitchesAreKept() {
    QFETCH(QByteArray, users);
    QFETCH(QByteArray, seen);
    QCOMPARE(EngineSwitches::withOurs(users), seen);
}

QTEST_GUILESS_MAIN(EngineSwitchesTest)
#include "tst_engine_switches.moc"
