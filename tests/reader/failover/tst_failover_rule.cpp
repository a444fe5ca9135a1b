// The decision to switch news servers, from the title, the switches made and the base in use.
#include "failover/failover_rule.h"
#include "news_service/news_service.h"

#include <QTest>

using OptionalBase = std::optional<QByteArray>;
Q_DECLARE_METATYPE(OptionalBase)

class FailoverRuleTest : public QObject {
    Q_OBJECT

private slots:
    void decision_data();
    void decision();
};

void FailoverRuleTest::decision_data() {
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<OptionalBase>("expected");
    const OptionalBase stay;
    QTest::newRow("sentinel stays") << SentinelTitle << 0 << PrimaryNewsBase << stay;
    QTest::newRow("sentinel stays on the mirror") << SentinelTitle << 0 << MirrorNewsBase << stay;
    QTest::newRow("primary fails: mirror")
        << QByteArray("127.0.0.1") << 0 << PrimaryNewsBase << OptionalBase(MirrorNewsBase);
    QTest::newRow("mirror fails: primary")
        << QByteArray("x") << 0 << MirrorNewsBase << OptionalBase(PrimaryNewsBase);
    QTest::newRow("other base: primary")
        << QByteArray("x") << 0 << QByteArray("http://elsewhere/") << OptionalBase(PrimaryNewsBase);
    QTest::newRow("empty base: primary")
        << QByteArray("x") << 0 << QByteArray() << OptionalBase(PrimaryNewsBase);
    // The base is compared exactly: one without its last "/" is not the primary.
    QTest::newRow("primary without slash: primary")
        << QByteArray("x") << 0 << PrimaryNewsBase.chopped(1) << OptionalBase(PrimaryNewsBase);
    QTest::newRow("title in other case fails")
        << QByteArray("Vorn") << 0 << PrimaryNewsBase << OptionalBase(MirrorNewsBase);
    QTest::newRow("title with a blank fails")
        << SentinelTitle + ' ' << 0 << PrimaryNewsBase << OptionalBase(MirrorNewsBase);
    QTest::newRow("empty title fails")
        << QByteArray() << 0 << PrimaryNewsBase << OptionalBase(MirrorNewsBase);
    QTest::newRow("spent: stays") << QByteArray("x") << 1 << MirrorNewsBase << stay;
    QTest::newRow("spent twice: stays") << QByteArray("x") << 2 << PrimaryNewsBase << stay;
}

void FailoverRuleTest::decision() {
    QFETCH(QByteArray, title);
    QFETCH(int, count);
    QFETCH(QByteArray, base);
    QFETCH(OptionalBase, expected);
    QCOMPARE(failoverBase(title, count, base), expected);
}

QTEST_APPLESS_MAIN(FailoverRuleTest)
#include "tst_failover_rule.moc"
