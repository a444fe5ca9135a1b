// Article markup on its way out of the news server: what is kept, what goes, and that nothing in the
// input can turn into markup, script or an address of another kind.
#include "article_sanitizer/article_sanitizer.h"
#include "article_sanitizer/markup_bounds.h"
#include "article_sanitizer/sanitizer_limits.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

const QUrl PageUrl(QStringLiteral("https://news.example.org/world/2026/story.html"));

// Images are served from /stored/ under their file name; a file named tracker.gif is refused. The
// served address, resolved again, maps to itself, as the news server's own copies do.
SanitizePolicy storingPolicy() {
    SanitizePolicy policy;
    policy.pageUrl = PageUrl;
    policy.imageAddress = [](const QUrl &address) {
        const QString name = address.fileName();
        return name == u"tracker.gif" ? QString() : QStringLiteral("/stored/") + name;
    };
    return policy;
}

} // namespace

class TestArticleSanitizer : public QObject {
    Q_OBJECT

private slots:
    void keepsOnlyWhatAReaderNeeds_data();
    void keepsOnlyWhatAReaderNeeds();
    void noAddressButWebAddresses_data();
    void noAddressButWebAddresses();
    void defaultPolicyKeepsNoImage();
    void deepNestingIsFlattenedFast_data();
    void deepNestingIsFlattenedFast();
    void oversizedInputIsCutAtACharacter();
    void manyElementsAreCut();
    void markupBounds_data();
    void markupBounds();
};

void TestArticleSanitizer::keepsOnlyWhatAReaderNeeds_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    QTest::newRow("paragraphs, emphasis and Chinese text as they are")
        << "<p>中文标点：“引号”，全角　空格。<em>强调</em><strong>粗</strong></p>"
        << "<p>中文标点：“引号”，全角　空格。<em>强调</em><strong>粗</strong></p>";
    QTest::newRow("script and style go with their content")
        << "<p>a<script>alert(1)</script>b</p><style>p{color:red}</style><SCRIPT src=x.js></SCRIPT>"
        << "<p>ab</p>";
    QTest::newRow("frames, objects, media and forms' controls go with their content")
        << "<p>a<iframe src=\"https://evil.example/\">frame</iframe><object data=x><param name=a>object"
           "</object><embed src=x.swf><video src=v.mp4>no video</video><select><option>opt</select>"
           "<textarea>area</textarea><button>按钮</button>b</p>"
        << "<p>ab</p>";
    QTest::newRow("template and noscript go with their content")
        << "<template><p>t</p></template><noscript><p>js off</p></noscript><p>x</p>"
        << "<p>x</p>";
    QTest::newRow("svg and math go with their content")
        << "<p>a<svg "
           "onload=alert(1)><script>alert(2)</script><text>s</text></svg><math><mi>m</mi></math>b</p>"
        << "<p>ab</p>";
    QTest::newRow("markup after svg is kept") << "<svg><desc>d</desc></svg><p>out</p>"
                                              << "<p>out</p>";
    QTest::newRow("event handlers, style, class and id stripped")
        << "<p onclick=\"x()\" style=\"color:red\" class=\"c\" id=\"i\">t</p>"
           "<img src=\"a.jpg\" onerror=\"alert(1)\" width=\"9\" title=\"t\">"
        << "<p>t</p><img src=\"/stored/a.jpg\">";
    QTest::newRow("head, base, meta and link dropped, links against the page")
        << "<html><head><title>T</title><base href=\"https://evil.example/\"><meta http-equiv=refresh "
           "content=\"0;url=https://evil.example/\"><link rel=stylesheet href=s.css></head>"
           "<body><a href=\"p\">x</a></body></html>"
        << "<a href=\"https://news.example.org/world/2026/p\" rel=\"noopener noreferrer\">x</a>";
    QTest::newRow("nested forms unwrapped")
        << "<form action=\"/post\"><p>a<form><input name=q value=v>b</form></p></form><p>c</p>"
        << "<p>ab</p><p>c</p>";
    QTest::newRow("text that looks like markup is escaped")
        << "<p>1 &lt; 2 &amp;&amp; 3 > 2 &lt;script&gt;alert(1)&lt;/script&gt;</p>a < b"
        << "<p>1 &lt; 2 &amp;&amp; 3 &gt; 2 &lt;script&gt;alert(1)&lt;/script&gt;</p>a &lt; b";
    QTest::newRow("quotes in attributes escaped")
        << "<img src=x.png alt='say \"hi\" &amp; <go>'>"
        << "<img src=\"/stored/x.png\" alt=\"say &quot;hi&quot; &amp; &lt;go&gt;\">";
    QTest::newRow("comments dropped") << "a<!-- <script>alert(1)</script> -->b"
                                      << "ab";
    QTest::newRow("div and span unwrapped, blocks still part the text")
        << "<div class=\"x\"><span>一</span><span>二</span></div><div>三</div><section><p>四</p></section>"
        << "一二<br>三<p>四</p>";
    QTest::newRow("unknown and presentational elements unwrapped")
        << "<center><font color=red>红</font><my-widget>字</my-widget></center>"
        << "红字";
    QTest::newRow("h1 becomes h2, other headings stay") << "<h1>题</h1><h3 align=center>小</h3>"
                                                        << "<h2>题</h2><h3>小</h3>";
    QTest::newRow("empty paragraphs, links and inline elements collapse")
        << "<p></p><p> &nbsp; </p><p><br></p><p>x<em> </em>y</p><a href=\"/y\"></a><ul><li> </li></ul>"
        << "<p>x y</p>";
    QTest::newRow("table with its spans")
        << "<table border=1><tr><td colspan=\"2\" style=\"x\">a</td><td rowspan=0>b</td><th "
           "colspan=9999>c</th><td></td></tr></table>"
        << "<table><tbody><tr><td colspan=\"2\">a</td><td>b</td><th colspan=\"100\">c</th><td></td></tr>"
           "</tbody></table>";
    QTest::newRow("lists, start kept, empty item dropped")
        << "<ol start=\"3\" type=\"a\"><li>x</li><li></li></ol><ul><li>y<ul><li>z</li></ul></li></ul>"
        << "<ol start=\"3\"><li>x</li></ol><ul><li>y<ul><li>z</li></ul></li></ul>";
    QTest::newRow("figure with image and caption")
        << "<figure class=f><img src=\"/i/p.jpg\" alt=\"图\"><figcaption>说明</figcaption></figure>"
        << "<figure><img src=\"/stored/p.jpg\" alt=\"图\"><figcaption>说明</figcaption></figure>";
    QTest::newRow("pre keeps its white space and a leading line feed") << "<pre>\n\n  code &lt;x&gt;\n</pre>"
                                                                       << "<pre>\n\n  code &lt;x&gt;\n</pre>";
    QTest::newRow("blocks inside a paragraph unwrapped") << "<p>a<marquee><ul><li>x</li></ul></marquee>b</p>"
                                                         << "<p>a<br>x<br>b</p>";
    QTest::newRow("a link inside a link unwrapped")
        << "<a href=\"/1\">one<marquee><a href=\"/2\">two</a></marquee></a>"
        << "<a href=\"https://news.example.org/1\" rel=\"noopener noreferrer\">one<br>two</a>";
    QTest::newRow("table cell outside a table unwrapped") << "<p>a<td>cell</td>b</p>"
                                                          << "<p>acellb</p>";
    QTest::newRow("images mapped or dropped")
        << "<p><img src=\"photo.jpg\" alt=\"图 1\"></p><p><img src=\"https://t.example/tracker.gif\"></p>"
           "<p><img src=\"data:image/png;base64,AAAA\"><img alt=none></p>"
        << "<p><img src=\"/stored/photo.jpg\" alt=\"图 1\"></p>";
    QTest::newRow("carriage return and byte order mark as references") << "<p>a&#13;b</p>&#xFEFF;c"
                                                                       << "<p>a&#13;b</p>&#xFEFF;c";
    QTest::newRow("controls and noncharacters dropped") << "<p>a&#1;b&#x81;c&#xFDD0;d&#x10FFFF;e</p>"
                                                        << "<p>abcde</p>";
    QTest::newRow("a whole page: only its body")
        << "<!DOCTYPE html><html><head><title>T</title><style>b{}</style></head><body>\n <p>x</p>\n"
           "</body></html>"
        << "<p>x</p>";
}

void TestArticleSanitizer::keepsOnlyWhatAReaderNeeds() {
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(sanitizeArticleHtml(html, storingPolicy()), expected);
    // What is written comes back through the sanitizer unchanged.
    QCOMPARE(sanitizeArticleHtml(expected, storingPolicy()), expected);
}

void TestArticleSanitizer::noAddressButWebAddresses_data() {
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("expected"); // the href written, or empty for no link

    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "";
    QTest::newRow("mixed case") << "JaVaScRiPt:alert(1)"
                                << "";
    QTest::newRow("character reference") << "jav&#x61;script:alert(1)"
                                         << "";
    QTest::newRow("decimal reference") << "&#106;avascript:alert(1)"
                                       << "";
    QTest::newRow("named tab") << "java&Tab;script:alert(1)"
                               << "";
    QTest::newRow("tab") << "java\tscript:alert(1)"
                         << "";
    QTest::newRow("line feed") << "java\nscript:alert(1)"
                               << "";
    QTest::newRow("leading space") << " \n\fjavascript:alert(1)"
                                   << "";
    QTest::newRow("leading control: a path")
        << "\x01javascript:alert(1)"
        << "https://news.example.org/world/2026/%EF%BF%BDjavascript:alert(1)";
    QTest::newRow("colon as a reference") << "javascript&colon;alert(1)"
                                          << "";
    QTest::newRow("vbscript") << "vbscript:msgbox(1)"
                              << "";
    QTest::newRow("data") << "data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg=="
                          << "";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("http without host") << "http:foo"
                                       << "";
    QTest::newRow("relative with query and fragment")
        << "../other.html?x=1&amp;y=2#f"
        << "https://news.example.org/world/other.html?x=1&amp;y=2#f";
    QTest::newRow("root relative") << "/a b"
                                   << "https://news.example.org/a%20b";
    QTest::newRow("scheme relative") << "//cdn.example.net/p"
                                     << "https://cdn.example.net/p";
    QTest::newRow("http") << "http://example.com/新闻"
                          << "http://example.com/%E6%96%B0%E9%97%BB";
    QTest::newRow("user and password dropped") << "https://user:pw@example.com/"
                                               << "https://example.com/";
    QTest::newRow("quote encoded") << "/q&quot;&gt;&lt;script&gt;"
                                   << "https://news.example.org/q%22%3E%3Cscript%3E";
}

void TestArticleSanitizer::noAddressButWebAddresses() {
    QFETCH(QString, href);
    QFETCH(QString, expected);
    const QString link = sanitizeArticleHtml("<a href=\"" + href + "\">x</a>", storingPolicy());
    QCOMPARE(link, expected.isEmpty() ? QStringLiteral("x")
                                      : "<a href=\"" + expected + "\" rel=\"noopener noreferrer\">x</a>");
    // The same address as an image's is what the policy is asked about, or nothing is.
    QStringList asked;
    SanitizePolicy policy = storingPolicy();
    policy.imageAddress = [&asked](const QUrl &address) {
        asked << QString::fromLatin1(address.toEncoded());
        return QStringLiteral("/stored/i");
    };
    sanitizeArticleHtml("<img src=\"" + href + "\">", policy);
    QCOMPARE(asked,
             expected.isEmpty() ? QStringList() : QStringList{QString(expected).replace("&amp;", "&")});
}

void TestArticleSanitizer::defaultPolicyKeepsNoImage() {
    const QString html =
        QStringLiteral("<p><img src=\"https://example.com/a.jpg\">图<a href=\"/r\">r</a></p>");
    QCOMPARE(sanitizeArticleHtml(html, SanitizePolicy()), QStringLiteral("<p>图r</p>"));
    SanitizePolicy withPage;
    withPage.pageUrl = PageUrl;
    QCOMPARE(
        sanitizeArticleHtml(html, withPage),
        QStringLiteral("<p>图<a href=\"https://news.example.org/r\" rel=\"noopener noreferrer\">r</a></p>"));
}

void TestArticleSanitizer::deepNestingIsFlattenedFast_data() {
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("expected");
    const int deepest = kMaxKeptDepth;
    QTest::newRow("div") << "<div>"
                         << "</div>"
                         << "底<p>后</p>";
    QTest::newRow("blockquote") << "<blockquote>"
                                << "</blockquote>"
                                << QString("<blockquote>").repeated(deepest) + "底" +
                                       QString("</blockquote>").repeated(deepest) + "<p>后</p>";
    QTest::newRow("unclosed bold with attributes")
        << "<b class=x>"
        << "" << QString("<b>").repeated(deepest) + "底<br>后" + QString("</b>").repeated(deepest);
    QTest::newRow("list") << "<ul><li>"
                          << "</li></ul>"
                          << QString("<ul><li>").repeated(deepest / 2) + "底" +
                                 QString("</li></ul>").repeated(deepest / 2) + "<p>后</p>";
    QTest::newRow("table") << "<table><tr><td>"
                           << "</td></tr></table>"
                           << QString("<table><tbody><tr><td>").repeated(deepest / 4) + "底" +
                                  QString("</td></tr></tbody></table>").repeated(deepest / 4) + "<p>后</p>";
    QTest::newRow("unclosed svg") << "<svg><g>"
                                  << "" << QString();
}

void TestArticleSanitizer::deepNestingIsFlattenedFast() {
    QFETCH(QString, open);
    QFETCH(QString, close);
    QFETCH(QString, expected);
    // As deep as the start tag limit allows. Unguarded, gumbo takes minutes on this.
    const int levels = int(kMaxStartTags) / int(open.count(u'<')) - 1;
    const QString html = open.repeated(levels) + QStringLiteral("底") + close.repeated(levels) + "<p>后</p>";
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(sanitizeArticleHtml(html, storingPolicy()), expected);
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed()) + " ms"));
}

void TestArticleSanitizer::oversizedInputIsCutAtACharacter() {
    const QString html = "<p>" + QString(3 * 1024 * 1024, u'中');
    const qsizetype kept = (kMaxArticleInputBytes - 3) / 3;
    QCOMPARE(sanitizeArticleHtml(html, storingPolicy()), "<p>" + QString(kept, u'中') + "</p>");
}

void TestArticleSanitizer::manyElementsAreCut() {
    const QString html = QStringLiteral("<p>字").repeated(kMaxStartTags + 5000);
    QElapsedTimer timer;
    timer.start();
    const QString clean = sanitizeArticleHtml(html, storingPolicy());
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed()) + " ms"));
    QCOMPARE(clean, QStringLiteral("<p>字</p>").repeated(kMaxStartTags));
}

void TestArticleSanitizer::markupBounds_data() {
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<int>("maxDepth");
    QTest::addColumn<int>("maxStartTags");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("within the limit unchanged")
        << QByteArray("<div a='>'><p>x<span>y</span></div><!-- <div> -->") << 2 << 100
        << QByteArray("<div a='>'><p>x<span>y</span></div><!-- <div> -->");
    QTest::newRow("start and end tags past the limit taken out")
        << QByteArray("<div><section id=1><div>x</div></section>y</div>") << 1 << 100
        << QByteArray("<div>xy</div>");
    QTest::newRow("self-closing elements do not count")
        << QByteArray("<div><p>a<p>b<li>c<br><img src=x></div><span>d</span>") << 1 << 100
        << QByteArray("<div><p>a<p>b<li>c<br><img src=x></div><span>d</span>");
    QTest::newRow("script content is not read as tags")
        << QByteArray("<div><script>'<b>'</SCRIPT ><b>x</b></div>") << 1 << 100
        << QByteArray("<div><script>'<b>'</SCRIPT >x</div>");
    QTest::newRow("a table counts for four levels") << QByteArray("<b><table><tr><td>x</td></tr></table></b>")
                                                    << 4 << 100 << QByteArray("<b><tr><td>x</td></tr></b>");
    QTest::newRow("cut before the start tag past the count")
        << QByteArray("<p>1<p>2</p><br><br><img><b>5</b><i>6</i><u>7</u>") << 9 << 6
        << QByteArray("<p>1<p>2</p><br><br><img><b>5</b>");
}

void TestArticleSanitizer::markupBounds() {
    QFETCH(QByteArray, html);
    QFETCH(int, maxDepth);
    QFETCH(int, maxStartTags);
    QFETCH(QByteArray, expected);
    QCOMPARE(boundedMarkup(html, maxDepth, maxStartTags), expected);
}

QTEST_APPLESS_MAIN(TestArticleSanitizer)
#include "tst_article_sanitizer.moc"
