// The reader turns the engine's page accessibility on for itself, and leaves the user's choice.
#include "application/page_accessibility.h"

#include <QTest>

class PageAccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
};

void PageAccessibilityTest::choice_data() {
    QTest::addColumn<QByteArray>("set"); // "<unset>": not in the environment
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("unset: on") << QByteArray("<unset>") << QByteArray("1");
    QTest::newRow("user's 0: off") << QByteArray("0") << QByteArray("<unset>");
    QTest::newRow("user's own value kept") << QByteArray("yes") << QByteArray("yes");
    QTest::newRow("user's empty value kept") << QByteArray("") << QByteArray("");
}

void PageAccessibilityTest::choice() {
    QFETCH(QByteArray, set);
    QFETCH(QByteArray, after);
    constexpr char name[] = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";
    if (set == "<unset>")
        qunsetenv(name);
    else
        qputenv(name, set);
    enablePageAccessibility();
    QCOMPARE(qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray("<unset>"), after);
}

QTEST_APPLESS_MAIN(PageAccessibilityTest)
#include "tst_page_accessibility.moc"
