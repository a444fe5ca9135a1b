// The feeds file: what it lists, and each line it cannot use reported with its number.
#include "feeds/feeds_file.h"

#include <QTest>

class TestFeedsFile : public QObject {
    Q_OBJECT

private slots:
    void readsLines_data();
    void readsLines();
};

void TestFeedsFile::readsLines_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("feeds"); // "page address line"
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("comments, blank lines, tabs, CRLF")
        << QByteArray(
               "\xef\xbb\xbf# 人民网\r\n\r\nnews.htm\thttp://a.example.cn/rss.xml\r\n  # indented comment\n"
               "sports.htm   https://b.example.cn/s.xml  \n")
        << QStringList{"news.htm http://a.example.cn/rss.xml 3", "sports.htm https://b.example.cn/s.xml 5"}
        << QStringList{};
    QTest::newRow("lines that cannot be used")
        << QByteArray("news.htm\nfoo.htm http://a.example.cn/\nnews.htm ftp://a.example.cn/\n"
                      "news.htm http://a.example.cn/ extra\nnews.htm javascript:alert(1)\n"
                      "lady.htm http://ok.example.cn/\nlady.htm http://ok.example.cn/\n")
        << QStringList{"lady.htm http://ok.example.cn/ 6"}
        << QStringList{"line 1", "line 2", "line 3", "line 4", "line 5", "line 7"};
    QTest::newRow("one feed for two pages")
        << QByteArray("news.htm http://x.example.cn/\nedu.htm http://x.example.cn/")
        << QStringList{"news.htm http://x.example.cn/ 1", "edu.htm http://x.example.cn/ 2"} << QStringList{};
}

void TestFeedsFile::readsLines() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, feeds);
    QFETCH(QStringList, problems);
    const FeedsList list = parseFeedsFile(content);
    QStringList read;
    for (const FeedEntry &entry : list.feeds)
        read << QStringLiteral("%1 %2 %3").arg(entry.page, entry.address).arg(entry.line);
    QCOMPARE(read, feeds);
    QStringList reported;
    for (const QString &problem : list.problems)
        reported << problem.section(u':', 0, 0);
    QCOMPARE(reported, problems);
}

QTEST_APPLESS_MAIN(TestFeedsFile)
#include "tst_feeds_file.moc"
