#include "html_view/stalled_load_watch.h"

#include <QSignalSpy>
#include <QTest>

class StalledLoadWatchTest : public QObject {
    Q_OBJECT

private slots:
    void askedAgainOnlyWhenForgotten_data();
    void askedAgainOnlyWhenForgotten();
};

void StalledLoadWatchTest::askedAgainOnlyWhenForgotten_data() {
    // What the pane asked for and what the engine reported, in order: "ask X", "start",
    // "finish X", "stop"; then the address asked for again, if any.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("askedAgain");
    QTest::newRow("earlier page finishes, the later never starts")
        << QStringList{"ask a", "start", "ask b", "finish a"} << "b";
    QTest::newRow("both asked before the engine started")
        << QStringList{"ask a", "ask b", "start", "finish a"} << "b";
    QTest::newRow("earlier page finishes, the later starts")
        << QStringList{"ask a", "start", "ask b", "finish a", "start"} << "";
    QTest::newRow("earlier page fails, the later finishes")
        << QStringList{"ask a", "start", "ask b", "finish a", "finish b"} << "";
    QTest::newRow("the later replaces the earlier in the same load")
        << QStringList{"ask a", "start", "ask b", "finish b"} << "";
    QTest::newRow("loads stopped") << QStringList{"ask a", "start", "ask b", "stop"} << "";
    QTest::newRow("one page, redirected") << QStringList{"ask a", "start", "finish c"} << "";
    QTest::newRow("one page after another")
        << QStringList{"ask a", "start", "finish a", "ask b", "start", "finish b"} << "";
    QTest::newRow("a page of the reader's own finishes")
        << QStringList{"ask a", "start", "finish a", "start", "finish u"} << "";
    // The pane asks once more, as it does when told.
    QTest::newRow("asked again, then finishes")
        << QStringList{"ask a", "start", "ask b", "finish a", "wait", "ask b", "start", "finish b"} << "b";
}

void StalledLoadWatchTest::askedAgainOnlyWhenForgotten() {
    QFETCH(QStringList, events);
    QFETCH(QString, askedAgain);
    constexpr int graceMs = 40;
    StalledLoadWatch watch(nullptr, graceMs);
    QSignalSpy stalled(&watch, &StalledLoadWatch::stalled);
    const auto url = [](const QString &event) {
        return QUrl(QStringLiteral("http://news.test/") + event.back());
    };
    for (const QString &event : events) {
        if (event.startsWith(QLatin1String("ask ")))
            watch.loadRequested(url(event));
        else if (event == QLatin1String("start"))
            watch.loadStarted();
        else if (event.startsWith(QLatin1String("finish ")))
            watch.loadFinished(url(event));
        else if (event == QLatin1String("stop"))
            watch.loadStopped();
        else if (event == QLatin1String("wait"))
            QVERIFY(stalled.wait(graceMs * 50));
    }
    QTest::qWait(graceMs * 4);
    if (askedAgain.isEmpty()) {
        QCOMPARE(stalled.size(), 0);
    } else {
        QCOMPARE(stalled.size(), 1);
        QCOMPARE(stalled.first().first().toUrl(), url(askedAgain));
    }
}

QTEST_GUILESS_MAIN(StalledLoadWatchTest)
#include "tst_stalled_load_watch.moc"
