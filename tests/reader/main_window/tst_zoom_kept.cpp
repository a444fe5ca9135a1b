// Each pane's zoom is kept: for every article the headline pane opens, and across a restart, in
// a section of its own in config.ini. Zoom is read from the pixels: a block 100 pixels wide.
#include "pane_input.h"
#include "quiet_period.h"
#include "reader_test_case.h"
#include "test_main.h"
#include "wait_for.h"

#include "html_view/web_browser.h"
#include "news_service/news_service.h"
#include "skin/sui_radio_button.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {
const QColor kHeadlineBlock(0x00, 0xa0, 0x00);
const QColor kArticleBlock(0xa0, 0x00, 0x00);
constexpr int kBlockRow = 10;

QByteArray block(const QColor &colour) {
    return "<div style='width:100px;height:40px;background:" + colour.name().toLatin1() + "'></div>";
}

// Two headlines side by side under the block, each 100 x 60 at 100 %.
QByteArray headlinePage() {
    const QByteArray link = "style='display:inline-block;width:100px;height:60px'";
    return "<title>" + SentinelTitle + "</title><body style='margin:0'>" + block(kHeadlineBlock) +
           "<a href='a1.htm' target='_blank' " + link + ">a1</a><a href='a2.htm' target='_blank' " + link +
           ">a2</a></body>";
}

QByteArray article(const QByteArray &name) {
    return "<title>" + name + "</title><body style='margin:0'>" + block(kArticleBlock) + "</body>";
}

// How many pixels of the row are the block's colour: its width on the screen.
int blockWidth(QWidget *pane, const QColor &colour) {
    const QImage image = pane->grab().toImage();
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += QColor(image.pixel(x, kBlockRow)) == colour;
    return count;
}

// The keys of a section of an INI text, in their order.
QStringList keysOf(const QString &text, const QString &section) {
    const qsizetype start = text.indexOf(QLatin1Char('[') + section + QLatin1Char(']'));
    if (start < 0)
        return {};
    QStringList keys;
    const QStringList lines = text.mid(start).split(QStringLiteral("\r\n"));
    for (qsizetype i = 1; i < lines.size() && !lines[i].startsWith(QLatin1Char('[')); ++i)
        if (!lines[i].isEmpty())
            keys << lines[i].section(QLatin1Char('='), 0, 0);
    return keys;
}
} // namespace

class ZoomKeptTest : public ReaderTestCase {
    Q_OBJECT

private slots:
    void zoomStaysWithEachPane();

private:
    void prepare() override;
    bool showHeadlines();
    // Clicks headline n (1 or 2) on the headline page shown at zoom and waits for its article.
    bool openArticle(int n, double zoom);
    void zoomWithKeys(TWebBrowser *pane, Qt::Key key, int times);
};

void ZoomKeptTest::prepare() {
    m_site->writePage("sports.htm", headlinePage());
    m_site->writePage("a1.htm", article("a1"));
    m_site->writePage("a2.htm", article("a2"));
}

bool ZoomKeptTest::showHeadlines() {
    QTest::mouseClick(m_reader->selector(2), Qt::LeftButton);
    return m_reader->waitForHeadline("/sports.htm") &&
           waitFor([&] { return blockWidth(m_reader->web1(), kHeadlineBlock) > 0; }, 5000);
}

bool ZoomKeptTest::openArticle(int n, double zoom) {
    QSignalSpy completions(m_reader->web2(), &TWebBrowser::OnDocumentComplete);
    QuietPeriod::watch(QuietPeriod::kRendererTakesInput);
    const QPoint headline(qRound((100 * n - 50) * zoom), qRound(70 * zoom));
    QTest::mouseClick(mouseTarget(m_reader->web1()), Qt::LeftButton, {}, headline);
    const QString name = QStringLiteral("/a%1.htm").arg(n);
    return waitFor([&] {
               return !completions.isEmpty() && completions.last().at(0).toString().endsWith(name);
           }) &&
           waitFor([&] { return blockWidth(m_reader->web2(), kArticleBlock) > 0; }, 5000);
}

void ZoomKeptTest::zoomWithKeys(TWebBrowser *pane, Qt::Key key, int times) {
    m_reader->form()->activateWindow();
    QWidget *target = mouseTarget(pane);
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(400, 20));
    QVERIFY(waitFor([&] { return QApplication::focusWidget() == target; }, 5000));
    for (int i = 0; i < times; ++i)
        QTest::keyClick(target, key, Qt::ControlModifier);
}

void ZoomKeptTest::zoomStaysWithEachPane() {
    QVERIFY(showHeadlines());
    zoomWithKeys(m_reader->web1(), Qt::Key_Plus, 2); // 110 %, 125 %
    QTRY_COMPARE_WITH_TIMEOUT(blockWidth(m_reader->web1(), kHeadlineBlock), 125, 5000);

    QVERIFY(openArticle(1, 1.25));
    QCOMPARE(blockWidth(m_reader->web2(), kArticleBlock), 100);
    zoomWithKeys(m_reader->web2(), Qt::Key_Minus, 1); // 90 %
    QTRY_COMPARE_WITH_TIMEOUT(blockWidth(m_reader->web2(), kArticleBlock), 90, 5000);

    // Another article opened from a headline keeps the article pane's zoom.
    QVERIFY(openArticle(2, 1.25));
    QTRY_COMPARE_WITH_TIMEOUT(blockWidth(m_reader->web2(), kArticleBlock), 90, 5000);

    m_reader->close();
    const QString config = QString::fromLatin1(m_reader->readFile("config.ini"));
    QCOMPARE(keysOf(config, "option"), (QStringList{"newsurl", "width", "height", "left", "top"}));
    QCOMPARE(keysOf(config, "zoom"), (QStringList{"web1", "web2"}));
    QVERIFY2(config.contains("[zoom]\r\nweb1=125\r\nweb2=90\r\n"), qPrintable(config));

    // The next start shows both panes' pages as they were left.
    m_reader->restart();
    QVERIFY(m_reader->waitForBothPanes());
    QVERIFY(showHeadlines());
    QTRY_COMPARE_WITH_TIMEOUT(blockWidth(m_reader->web1(), kHeadlineBlock), 125, 5000);
    QVERIFY(openArticle(1, 1.25));
    QTRY_COMPARE_WITH_TIMEOUT(blockWidth(m_reader->web2(), kArticleBlock), 90, 5000);
}

LUMORA_TEST_MAIN(ZoomKeptTest)
#include "tst_zoom_kept.moc"
