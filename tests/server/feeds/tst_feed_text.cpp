// The pieces that turn what a feed writes into a page's text: markup to text, XML mended before
// parsing, dates, and the addresses a page may link to.
#include "feeds/feed_dates.h"
#include "feeds/feed_decoding.h"
#include "feeds/html_text.h"
#include "feeds/web_address.h"
#include "feeds/xml_repair.h"

#include <QTest>

class TestFeedText : public QObject {
    Q_OBJECT

private slots:
    void htmlBecomesText_data();
    void htmlBecomesText();
    void xmlIsMended_data();
    void xmlIsMended();
    void datesAreRead_data();
    void datesAreRead();
    void onlyWebAddresses_data();
    void onlyWebAddresses();
    void encodingIsChosen_data();
    void encodingIsChosen();
};

void TestFeedText::htmlBecomesText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::newRow("tags") << "<p>一<b>二</b></p><p>三</p>"
                          << "一二 三";
    QTest::newRow("script and style with their content")
        << "a<script>alert('x')</script>b<style>p{}</style>c<SCRIPT src=x></SCRIPT>d"
        << "abcd";
    QTest::newRow("comment") << "a<!-- <b>hidden</b> -->b"
                             << "ab";
    QTest::newRow("references") << "&lt;b&gt; &amp;amp; &#20013;&#x6587; &nbsp;&hellip;"
                                << "<b> &amp; 中文 …";
    QTest::newRow("less-than that is no tag") << "1 < 2 and 3<4"
                                              << "1 < 2 and 3<4";
    QTest::newRow("unfinished tag at the end") << "text <a href="
                                               << "text";
    QTest::newRow("white space and an ideographic space") << "  a \n\t b\u3000c  "
                                                          << "a b c";
    QTest::newRow("bidirectional override and controls") << "ab\u202Edc\u0007e"
                                                         << "abdce";
    QTest::newRow("invalid references") << "&#0; &#xD800; &#99999999; & x"
                                        << "\uFFFD \uFFFD \uFFFD & x";
}

void TestFeedText::htmlBecomesText() {
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(htmlToText(html), text);
}

void TestFeedText::xmlIsMended_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QByteArray>("mended");
    QTest::newRow("HTML entity") << QByteArray("a&nbsp;b&mdash;") << QByteArray("a&#160;b&#8212;");
    QTest::newRow("XML's own entities")
        << QByteArray("&amp;&lt;&gt;&quot;&apos;") << QByteArray("&amp;&lt;&gt;&quot;&apos;");
    QTest::newRow("stray ampersand") << QByteArray("R&D & co &;") << QByteArray("R&amp;D &amp; co &amp;;");
    QTest::newRow("unknown entity") << QByteArray("&foo;") << QByteArray("&amp;foo;");
    QTest::newRow("character references")
        << QByteArray("&#20013;&#x1;&#0;&#x4e2d;") << QByteArray("&#20013;&#x4e2d;");
    QTest::newRow("control characters") << QByteArray("a\x01\x0b\x1f\tb\r\n") << QByteArray("a\tb\r\n");
    QTest::newRow("CDATA and comments kept") << QByteArray("<![CDATA[&nbsp; & <b>]]><!-- & -->")
                                             << QByteArray("<![CDATA[&nbsp; & <b>]]><!-- & -->");
    QTest::newRow("document type dropped")
        << QByteArray("<?xml version='1.0'?><!DOCTYPE rss [<!ENTITY x \"]>\">]><rss/>")
        << QByteArray("<?xml version='1.0'?><rss/>");
}

void TestFeedText::xmlIsMended() {
    QFETCH(QByteArray, xml);
    QFETCH(QByteArray, mended);
    QCOMPARE(repairXml(xml), mended);
}

void TestFeedText::datesAreRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("utc");
    const QDateTime eight(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC);
    QTest::newRow("RFC 822") << "Sat, 01 Jun 2024 16:00:00 +0800" << eight;
    QTest::newRow("RFC 822, GMT") << "Sat, 01 Jun 2024 08:00:00 GMT" << eight;
    QTest::newRow("RFC 822, no day name, no seconds") << "1 Jun 2024 04:00 EDT" << eight;
    QTest::newRow("RFC 822, two-digit year") << "Sat, 01 Jun 24 08:00:00 Z" << eight;
    QTest::newRow("RFC 822, full month name") << "01 June 2024 08:00:00 +0000" << eight;
    QTest::newRow("RFC 3339") << "2024-06-01T10:00:00+02:00" << eight;
    QTest::newRow("RFC 3339, fraction and Z") << "2024-06-01T08:00:00.123Z" << eight.addMSecs(0);
    QTest::newRow("no zone: China Standard Time") << "2024-06-01 16:00:00" << eight;
    QTest::newRow("Chinese") << "2024年6月1日 16:00" << eight;
    QTest::newRow("date only") << "2024-06-02" << QDateTime(QDate(2024, 6, 1), QTime(16, 0), Qt::UTC);
    QTest::newRow("not a date") << "yesterday" << QDateTime();
    QTest::newRow("impossible day") << "2024-02-30T08:00:00Z" << QDateTime();
    QTest::newRow("unknown zone") << "Sat, 01 Jun 2024 08:00:00 XYZ" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void TestFeedText::datesAreRead() {
    QFETCH(QString, text);
    QFETCH(QDateTime, utc);
    const QDateTime parsed = parseFeedDate(text);
    QCOMPARE(parsed.isValid(), utc.isValid());
    if (utc.isValid())
        QCOMPARE(parsed.toSecsSinceEpoch(), utc.toSecsSinceEpoch());
}

void TestFeedText::onlyWebAddresses_data() {
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("address");
    QTest::newRow("absolute") << "https://a.example.org/x?y=1#z"
                              << "https://a.example.org/x?y=1#z";
    QTest::newRow("relative") << "../b/c.htm"
                              << "https://feeds.example.org/b/c.htm";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "";
    QTest::newRow("JavaScript with spaces") << "  JaVaScRiPt:alert(1)"
                                            << "";
    QTest::newRow("data") << "data:text/html,<script>alert(1)</script>"
                          << "";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("no host") << "http:///x"
                             << "";
    QTest::newRow("quotes and angle brackets encoded") << "https://a.example.org/\"'><script>"
                                                       << "https://a.example.org/%22%27%3E%3Cscript%3E";
    QTest::newRow("user info dropped") << "https://user:pw@a.example.org/"
                                       << "https://a.example.org/";
    QTest::newRow("non-ASCII host and path") << "https://例子.测试/新闻"
                                             << "https://xn--fsqu00a.xn--0zwm56d/%E6%96%B0%E9%97%BB";
}

void TestFeedText::onlyWebAddresses() {
    QFETCH(QString, reference);
    QFETCH(QString, address);
    QCOMPARE(webAddress(reference, QUrl(QStringLiteral("https://feeds.example.org/a/feed.xml"))), address);
}

void TestFeedText::encodingIsChosen_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("httpCharset");
    QTest::addColumn<QByteArray>("encoding");
    const QByteArray gbk("<?xml version=\"1.0\" encoding=\"gbk\"?><a>\xd6\xd0\xce\xc4</a>");
    const QByteArray utf8("<?xml version=\"1.0\" encoding=\"gbk\"?><a>\xe4\xb8\xad\xe6\x96\x87</a>");
    QTest::newRow("declared in XML") << gbk << QByteArray() << QByteArray("GB18030");
    QTest::newRow("HTTP header wins when it reads the bytes")
        << utf8 << QByteArray("utf-8") << QByteArray("UTF-8");
    QTest::newRow("XML declaration when the header's cannot read them")
        << gbk << QByteArray("utf-8") << QByteArray("GB18030");
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf<a/>") << QByteArray("gbk")
                                     << QByteArray("UTF-8");
    QTest::newRow("unknown label") << QByteArray("<a/>") << QByteArray("x-no-such") << QByteArray("UTF-8");
}

void TestFeedText::encodingIsChosen() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, httpCharset);
    QFETCH(QByteArray, encoding);
    QCOMPARE(decodeFeedBytes(bytes, httpCharset).encoding, encoding);
}

QTEST_APPLESS_MAIN(TestFeedText)
#include "tst_feed_text.moc"
