// When feeds are fetched: a few at a time, hurried for a page someone waits for, again after a
// refresh period, later and later while a feed keeps failing.
#include "feed_fetch/fetch_plan.h"

#include <QTest>

namespace {

constexpr qint64 Minute = 60 * 1000;

QStringList feedsOn(const QString &host, int count) {
    QStringList feeds;
    for (int i = 0; i < count; ++i)
        feeds << QStringLiteral("https://%1/%2.xml").arg(host).arg(i);
    return feeds;
}

FetchPlan::Settings settings() {
    FetchPlan::Settings s;
    s.refreshMs = 15 * Minute;
    return s;
}

} // namespace

class TestFetchPlan : public QObject {
    Q_OBJECT

private slots:
    void aFewAtATime();
    void hurriedFeedsGoFirst();
    void refreshAfterThePeriod();
    void backOffWhileFailing();
    void newListKeepsTheTiming();
};

void TestFetchPlan::aFewAtATime() {
    FetchPlan plan(settings());
    plan.setFeeds(feedsOn("a.example.cn", 5) + feedsOn("b.example.cn", 5) + feedsOn("c.example.cn", 5), 0);
    QStringList started = plan.start(0);
    QCOMPARE(started.size(), 4);
    QMap<QString, int> perHost;
    for (const QString &feed : started)
        ++perHost[QUrl(feed).host()];
    for (int count : perHost)
        QVERIFY(count <= 2);
    QVERIFY(plan.start(0).isEmpty()); // all four slots busy
    plan.done(started.first(), true, 1000);
    QCOMPARE(plan.start(1000).size(), 1);
}

void TestFetchPlan::hurriedFeedsGoFirst() {
    FetchPlan plan(settings());
    const QStringList waiting = feedsOn("a.example.cn", 1) + feedsOn("b.example.cn", 1) +
                                feedsOn("c.example.cn", 1) + feedsOn("d.example.cn", 1) +
                                feedsOn("e.example.cn", 1) + feedsOn("f.example.cn", 1);
    plan.setFeeds(waiting, 0);
    plan.hurry({waiting[5], waiting[4]});
    const QStringList started = plan.start(0);
    QVERIFY(started.contains(waiting[5]));
    QVERIFY(started.contains(waiting[4]));
}

void TestFetchPlan::refreshAfterThePeriod() {
    FetchPlan plan(settings());
    const QStringList feeds = feedsOn("a.example.cn", 20);
    plan.setFeeds(feeds, 0);
    QList<qint64> dues;
    for (const QString &feed : feeds) {
        plan.done(feed, true, 0);
        const qint64 due = plan.dueAt(feed);
        QVERIFY2(due >= 13.5 * Minute && due <= 16.5 * Minute, qPrintable(QString::number(due)));
        dues << due;
    }
    // Spread: they do not all come due at once.
    std::sort(dues.begin(), dues.end());
    QVERIFY(dues.last() - dues.first() > Minute);
    QCOMPARE(plan.nextDue(), dues.first());
    QVERIFY(plan.start(dues.first() - 1).isEmpty());
    QCOMPARE(plan.start(dues.first()).size(), 1);
}

void TestFetchPlan::backOffWhileFailing() {
    FetchPlan plan(settings());
    const QString feed = QStringLiteral("https://a.example.cn/feed.xml");
    plan.setFeeds({feed}, 0);
    qint64 now = 0;
    QList<int> periods;
    for (int failure = 1; failure <= 6; ++failure) {
        QCOMPARE(plan.start(now), QStringList{feed});
        plan.done(feed, false, now);
        QCOMPARE(plan.failuresInARow(feed), failure);
        const qint64 due = plan.dueAt(feed);
        periods << qRound(double(due - now) / plan.waitAfter(feed, 1));
        now = due;
    }
    QCOMPARE(periods, (QList<int>{1, 2, 4, 8, 8, 8}));
    QCOMPARE(plan.start(now), QStringList{feed});
    plan.done(feed, true, now);
    QCOMPARE(plan.failuresInARow(feed), 0);
    QCOMPARE(plan.dueAt(feed) - now, plan.waitAfter(feed, 0));
}

void TestFetchPlan::newListKeepsTheTiming() {
    FetchPlan plan(settings());
    const QString kept = QStringLiteral("https://a.example.cn/kept.xml");
    const QString dropped = QStringLiteral("https://a.example.cn/dropped.xml");
    const QString added = QStringLiteral("https://a.example.cn/added.xml");
    plan.setFeeds({kept, dropped}, 0);
    plan.start(0);
    plan.done(kept, true, 0);
    plan.done(dropped, true, 0);
    const qint64 keptDue = plan.dueAt(kept);
    plan.setFeeds({kept, added}, 5 * Minute);
    QCOMPARE(plan.dueAt(kept), keptDue);
    QCOMPARE(plan.dueAt(added), 5 * Minute);
    QCOMPARE(plan.dueAt(dropped), -1);
    QCOMPARE(plan.start(5 * Minute), QStringList{added});
}

QTEST_APPLESS_MAIN(TestFetchPlan)
#include "tst_fetch_plan.moc"
