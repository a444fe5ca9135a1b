// The feeds file: what it lists, each line it cannot use reported with its number, and which items
// a line's keep words let through to its page.
#include "feeds/feeds_file.h"

#include <QTest>

class TestFeedsFile : public QObject {
    Q_OBJECT

private slots:
    void readsLines_data();
    void readsLines();
    void readsKeepWords_data();
    void readsKeepWords();
    void keepWordsGoWithTheirPage();
    void keepsItem_data();
    void keepsItem();
    void keptItems_data();
    void keptItems();
};

namespace {

FeedItem item(const QString &title, const QString &summary = {}) {
    FeedItem made;
    made.title = title;
    made.summary = summary;
    return made;
}

} // namespace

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

void TestFeedsFile::readsKeepWords_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("feeds");    // "page line: word|word"
    QTest::addColumn<QStringList>("problems"); // "line N: " and a part of what is said
    QTest::newRow("words parted by spaces, ASCII and Chinese commas")
        << QByteArray(
               "house.htm https://a.example.cn/f.xml   keep: 楼市, 房价，房地产、物业\u3000Housing  \n")
        << QStringList{"house.htm 1: 楼市|房价|房地产|物业|Housing"} << QStringList{};
    QTest::newRow("no space after the colon, a Chinese colon, any case, a word twice")
        << QByteArray("auto.htm https://a.example.cn/f.xml keep:汽车,新能源车\n"
                      "lady.htm https://a.example.cn/f.xml KEEP：女性 时尚 女性\n")
        << QStringList{"auto.htm 1: 汽车|新能源车", "lady.htm 2: 女性|时尚"} << QStringList{};
    QTest::newRow("lines without words still take every item")
        << QByteArray(
               "news.htm https://a.example.cn/f.xml\njingji.htm https://a.example.cn/f.xml keep: 股市\n")
        << QStringList{"news.htm 1: ", "jingji.htm 2: 股市"} << QStringList{};
    QTest::newRow("bad lines among good ones")
        << QByteArray("house.htm https://a.example.cn/f.xml keep:\n"
                      "house.htm https://a.example.cn/f.xml keep: ,，、\n"
                      "house.htm https://a.example.cn/f.xml 楼市 房价\n"
                      "# a comment\n"
                      "house.htm https://a.example.cn/f.xml keep 楼市\n"
                      "house.htm https://a.example.cn/f.xml keeps: 楼市\n"
                      "travel.htm https://b.example.cn/f.xml keep: 旅游\n"
                      "foo.htm https://a.example.cn/f.xml keep: 楼市\n"
                      "house.htm ftp://a.example.cn/f.xml keep: 楼市\n"
                      "travel.htm https://b.example.cn/f.xml keep: 景区\n"
                      "house.htm https://a.example.cn/f.xml keep: 楼市\n")
        << QStringList{"travel.htm 7: 旅游", "house.htm 11: 楼市"}
        << QStringList{"line 1: \"keep:\" names no words",
                       "line 2: \"keep:\" names no words",
                       "line 3: \"楼市 房价\" after the feed address",
                       "line 5: \"keep 楼市\" after the feed address",
                       "line 6: \"keeps: 楼市\" after the feed address",
                       "line 8: \"foo.htm\" is not one of the pages",
                       "line 9: \"ftp://a.example.cn/f.xml\" is not an http or https address",
                       "line 10: https://b.example.cn/f.xml is already listed for travel.htm"};
}

void TestFeedsFile::readsKeepWords() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, feeds);
    QFETCH(QStringList, problems);
    const FeedsList list = parseFeedsFile(content);
    QStringList read;
    for (const FeedEntry &entry : list.feeds)
        read << QStringLiteral("%1 %2: %3").arg(entry.page).arg(entry.line).arg(entry.keepWords.join(u'|'));
    QCOMPARE(read, feeds);
    QCOMPARE(list.problems.size(), problems.size());
    for (qsizetype i = 0; i < problems.size(); ++i)
        QVERIFY2(list.problems[i].startsWith(problems[i]), qPrintable(list.problems[i]));
}

void TestFeedsFile::keepWordsGoWithTheirPage() {
    const QString address = QStringLiteral("https://a.example.cn/f.xml");
    const FeedsList list = parseFeedsFile(
        "jingji.htm https://a.example.cn/f.xml\nhouse.htm https://a.example.cn/f.xml keep: 楼市\n");
    QCOMPARE(keepWordsFor(list.feeds, QStringLiteral("house.htm"), address), QStringList{"楼市"});
    QCOMPARE(keepWordsFor(list.feeds, QStringLiteral("jingji.htm"), address), QStringList{});
    QCOMPARE(keepWordsFor(list.feeds, QStringLiteral("house.htm"), QStringLiteral("https://b.example.cn/")),
             QStringList{});
}

void TestFeedsFile::keepsItem_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("kept");
    QTest::newRow("no words") << ""
                              << "" << QStringList{} << true;
    QTest::newRow("in the title") << "上海楼市回暖"
                                  << "成交量上升" << QStringList{"楼市"} << true;
    QTest::newRow("in the summary") << "一季度数据发布"
                                    << "多地房价企稳" << QStringList{"房价"} << true;
    QTest::newRow("in neither") << "股市收涨"
                                << "沪指涨1%" << QStringList{"楼市", "房价"} << false;
    QTest::newRow("the second word") << "新能源车销量创新高"
                                     << "" << QStringList{"汽车", "新能源车"} << true;
    QTest::newRow("characters apart are no word") << "楼下的市场"
                                                  << "" << QStringList{"楼市"} << false;
    QTest::newRow("title and summary are not joined") << "谈房"
                                                      << "价上涨" << QStringList{"房价"} << false;
    QTest::newRow("Latin letters in any case") << "TESLA recalls Model Y"
                                               << "" << QStringList{"tesla"} << true;
    QTest::newRow("Latin word in a summary, other case")
        << "发布会"
        << "新款 iPhone 亮相" << QStringList{"IPHONE"} << true;
}

void TestFeedsFile::keepsItem() {
    QFETCH(QString, title);
    QFETCH(QString, summary);
    QFETCH(QStringList, words);
    QFETCH(bool, kept);
    QCOMPARE(::keepsItem(item(title, summary), words), kept);
}

void TestFeedsFile::keptItems_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("no words: all, in order")
        << QStringList{} << QStringList{"楼市新政", "股市", "房价", "车市"};
    QTest::newRow("some, in order") << QStringList{"楼市", "房价"} << QStringList{"楼市新政", "房价"};
    QTest::newRow("none") << QStringList{"旅游"} << QStringList{};
}

void TestFeedsFile::keptItems() {
    QFETCH(QStringList, words);
    QFETCH(QStringList, kept);
    const QList<FeedItem> items{item("楼市新政"), item("股市"), item("房价"), item("车市")};
    QStringList titles;
    for (const FeedItem &one : ::keptItems(items, words))
        titles << one.title;
    QCOMPARE(titles, kept);
}

QTEST_APPLESS_MAIN(TestFeedsFile)
#include "tst_feeds_file.moc"
