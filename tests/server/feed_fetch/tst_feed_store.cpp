// What is kept of a feed across restarts comes back as it was written; feeds no longer listed go.
#include "feed_fetch/feed_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFeedStore : public QObject {
    Q_OBJECT

private slots:
    void keptAcrossRestarts();
    void unreadableFileIsNothingKept();
    void onlyListedFeedsAreKept();
};

void TestFeedStore::keptAcrossRestarts() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("state/nested"));
    FeedRecord record;
    record.address = QStringLiteral("https://a.example.cn/feed.xml");
    record.title = QStringLiteral("人民网");
    const QDateTime time(QDate(2024, 6, 1), QTime(8, 0, 0, 123), Qt::UTC);
    record.items << FeedItem{QStringLiteral("标题"), QStringLiteral("https://a.example.cn/1"),
                             QStringLiteral("id-1"), time,
                             QStringLiteral("摘要"), time.addSecs(60)};
    record.items << FeedItem{QStringLiteral("无日期"),
                             QStringLiteral("https://a.example.cn/2"),
                             QString(),
                             QDateTime(),
                             QString(),
                             time};
    record.etag = "\"abc\"";
    record.lastModified = "Sat, 01 Jun 2024 08:00:00 GMT";
    record.lastSuccess = time;
    record.lastFailure = time.addSecs(900);
    record.failure = {FetchFailure::Kind::HttpStatus, QStringLiteral("503")};
    record.failuresInARow = 2;
    FeedStore store(folder);
    QVERIFY2(store.save(record), qPrintable(store.errorString()));

    const FeedRecord read = FeedStore(folder).load(record.address);
    QCOMPARE(read.title, record.title);
    QCOMPARE(read.items.size(), 2);
    QCOMPARE(read.items[0].title, record.items[0].title);
    QCOMPARE(read.items[0].link, record.items[0].link);
    QCOMPARE(read.items[0].id, record.items[0].id);
    QCOMPARE(read.items[0].published, time);
    QCOMPARE(read.items[0].seen, time.addSecs(60));
    QCOMPARE(read.items[0].summary, record.items[0].summary);
    QVERIFY(!read.items[1].published.isValid());
    QCOMPARE(read.etag, record.etag);
    QCOMPARE(read.lastModified, record.lastModified);
    QCOMPARE(read.lastSuccess, record.lastSuccess);
    QCOMPARE(read.lastFailure, record.lastFailure);
    QCOMPARE(int(read.failure.kind), int(FetchFailure::Kind::HttpStatus));
    QCOMPARE(read.failure.detail, QStringLiteral("503"));
    QCOMPARE(read.failuresInARow, 2);
    QVERIFY(FeedStore(folder).load(QStringLiteral("https://other.example.cn/")).items.isEmpty());
}

void TestFeedStore::unreadableFileIsNothingKept() {
    QTemporaryDir dir;
    FeedStore store(dir.path());
    FeedRecord record;
    record.address = QStringLiteral("https://a.example.cn/feed.xml");
    record.items << FeedItem{QStringLiteral("t"), QStringLiteral("https://a.example.cn/1"), {}, {}, {}, {}};
    QVERIFY(store.save(record));
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile file(dir.filePath(files.first()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"address\": \"https://a.example.cn/feed.xml\", \"items\": [");
    file.close();
    const FeedRecord read = store.load(record.address);
    QCOMPARE(read.address, record.address);
    QVERIFY(read.items.isEmpty());
}

void TestFeedStore::onlyListedFeedsAreKept() {
    QTemporaryDir dir;
    FeedStore store(dir.path());
    for (const char *address :
         {"https://a.example.cn/1", "https://a.example.cn/2", "https://a.example.cn/3"}) {
        FeedRecord record;
        record.address = QString::fromLatin1(address);
        QVERIFY(store.save(record));
    }
    QFile::copy(QFINDTESTDATA("tst_feed_store.cpp"), dir.filePath(QStringLiteral("unrelated.txt")));
    store.keepOnly({QStringLiteral("https://a.example.cn/2")});
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("feed-*.json")}, QDir::Files).size(), 1);
    QCOMPARE(store.load(QStringLiteral("https://a.example.cn/2")).address,
             QStringLiteral("https://a.example.cn/2"));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("unrelated.txt"))));
}

QTEST_APPLESS_MAIN(TestFeedStore)
#include "tst_feed_store.moc"
