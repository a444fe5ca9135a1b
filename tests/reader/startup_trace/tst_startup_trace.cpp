// The start-up trace: silent unless its category is turned on; then each step with the time since
// the process started, in order.
#include "startup_trace/startup_trace.h"

#include <QObject>
#include <QRegularExpression>
#include <QTest>

namespace {
QStringList captured;

void capture(QtMsgType, const QMessageLogContext &context, const QString &message) {
    if (QLatin1String(context.category) == QLatin1String("lumora.startup"))
        captured << message;
}
} // namespace

class TestStartupTrace : public QObject {
    Q_OBJECT

private slots:
    void init() {
        captured.clear();
        m_previousHandler = qInstallMessageHandler(capture);
    }
    void cleanup() {
        qInstallMessageHandler(m_previousHandler);
        QLoggingCategory::setFilterRules(QString());
    }

    void silentUnlessTurnedOn() {
        traceStartupStep("window made");
        QVERIFY2(captured.isEmpty(), qPrintable(captured.join(QLatin1Char('\n'))));
    }

    void stepsCarryTheirTimeSinceTheProcessStarted() {
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.startup.info=true"));
        QObject pane;
        pane.setObjectName(QStringLiteral("web1"));
        traceStartupStep("window made");
        QTest::qWait(30);
        traceStartupStep("engine starting", &pane);

        QCOMPARE(captured.size(), 2);
        const QRegularExpression line(QStringLiteral(R"(^ *(\d+\.\d) ms  (.*)$)"));
        const QRegularExpressionMatch first = line.match(captured.at(0));
        const QRegularExpressionMatch second = line.match(captured.at(1));
        QVERIFY2(first.hasMatch(), qPrintable(captured.at(0)));
        QVERIFY2(second.hasMatch(), qPrintable(captured.at(1)));
        QCOMPARE(first.captured(2), QStringLiteral("window made"));
        QCOMPARE(second.captured(2), QStringLiteral("engine starting (web1)"));
        // Counted from this process's start (a clock tick of 10 ms either way), not from boot.
        const double firstMs = first.captured(1).toDouble();
        const double secondMs = second.captured(1).toDouble();
        QVERIFY2(firstMs > -10 && firstMs < 60000, qPrintable(captured.at(0)));
        QVERIFY2(secondMs - firstMs >= 29, qPrintable(captured.join(QLatin1Char('\n'))));
    }

private:
    QtMessageHandler m_previousHandler = nullptr;
};

QTEST_GUILESS_MAIN(TestStartupTrace)
#include "tst_startup_trace.moc"
