// The window at a scale factor (QT_SCALE_FACTOR or QT_SCREEN_SCALE_FACTORS, set by CTest for
// each run of this test), as the X server shows it: every side of the frame's border, of the
// title bar and its buttons and of both group boxes is whole and crisp, and the icons are drawn
// for the device's pixels.
#include "reader_fixture.h"
#include "test_main.h"

#include "html_view/web_browser.h"
#include "skin/title_bar_button.h"
#include "ui_Unit1.h"

#include <QIcon>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

namespace {
// Where the rounding of a widget's edges puts a logical coordinate among the device's pixels:
// halves go up, as Qt rounds a widget's area.
int device(qreal logical, qreal scale) {
    return qRound(logical * scale);
}

// The device pixels a widget is drawn on, in the window's image.
QRect deviceRect(const QWidget *widget, const QWidget *window, qreal scale, int topInset = 0) {
    const QPoint at = widget->mapTo(window, QPoint(0, 0));
    return QRect(QPoint(device(at.x(), scale), device(at.y() + topInset, scale)),
                 QPoint(device(at.x() + widget->width(), scale), device(at.y() + widget->height(), scale)) -
                     QPoint(1, 1));
}

// Empty when count pixels from start, step by step, are all exactly color; else what is wrong.
QString run(const QImage &image, QPoint start, QPoint step, int count, const QColor &color) {
    for (int i = 0; i < count; ++i) {
        const QPoint p = start + i * step;
        if (!image.rect().contains(p))
            return QStringLiteral("(%1, %2) is outside the window").arg(p.x()).arg(p.y());
        if (image.pixel(p) != color.rgb())
            return QStringLiteral("(%1, %2) is %3, not %4")
                .arg(p.x())
                .arg(p.y())
                .arg(image.pixelColor(p).name(), color.name());
    }
    return QString();
}

// The four sides of a rectangle outline, each `thickness` pixels wide inside box, whole in color;
// the top side only left of captionFrom and right of captionTo (a caption may break it there). The
// pixels just outside and just inside the middle of each side are not color: no line is doubled
// or smeared over its neighbours.
QString outline(const QImage &image, const QRect &box, int thickness, const QColor &color,
                int captionFrom = -1, int captionTo = -1) {
    QStringList wrong;
    auto check = [&](const QString &side, const QString &what) {
        if (!what.isEmpty())
            wrong << side + ": " + what;
    };
    for (int k = 0; k < thickness; ++k) {
        check("left", run(image, QPoint(box.left() + k, box.top()), QPoint(0, 1), box.height(), color));
        check("right", run(image, QPoint(box.right() - k, box.top()), QPoint(0, 1), box.height(), color));
        check("bottom", run(image, QPoint(box.left(), box.bottom() - k), QPoint(1, 0), box.width(), color));
        if (captionFrom < 0) {
            check("top", run(image, QPoint(box.left(), box.top() + k), QPoint(1, 0), box.width(), color));
        } else {
            check("top", run(image, QPoint(box.left(), box.top() + k), QPoint(1, 0), captionFrom - box.left(),
                             color));
            check("top", run(image, QPoint(captionTo, box.top() + k), QPoint(1, 0),
                             box.right() + 1 - captionTo, color));
        }
    }
    const QPoint middle = box.center();
    const QList<std::pair<QString, QPoint>> neighbours{
        {"left, outside", QPoint(box.left() - 1, middle.y())},
        {"left, inside", QPoint(box.left() + thickness, middle.y())},
        {"right, outside", QPoint(box.right() + 1, middle.y())},
        {"right, inside", QPoint(box.right() - thickness, middle.y())},
        {"bottom, outside", QPoint(middle.x(), box.bottom() + 1)},
        {"bottom, inside", QPoint(middle.x(), box.bottom() - thickness)},
        {"top, outside", QPoint(box.right() - 10, box.top() - 1)},
        {"top, inside", QPoint(box.right() - 10, box.top() + thickness)}};
    for (const auto &[side, p] : neighbours)
        if (image.rect().contains(p) && image.pixel(p) == color.rgb())
            wrong << side + QStringLiteral(": (%1, %2) is the line's colour too").arg(p.x()).arg(p.y());
    return wrong.join("; ");
}
} // namespace

class ScaledDrawingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void frameBorder();
    void titleBar();
    void groupBoxes_data();
    void groupBoxes();
    void saveIconIsDrawnForTheDevice();
    void windowOffersSeveralIconSizes();

private:
    QImage shown() const;

    std::unique_ptr<ReaderFixture> m_reader;
    qreal m_scale = 1;
    int m_line = 1; // the device pixels of a one-pixel line
};

void ScaledDrawingTest::initTestCase() {
    m_reader = std::make_unique<ReaderFixture>();
    // The design's size, whole on the test's X screen (CTest gives it one of 1800 x 1200) at a scale of 2.
    m_reader->writeFile("config.ini", "[option]\r\nwidth=777\r\nheight=534\r\nleft=10\r\ntop=10\r\n");
    TForm1 *form = m_reader->start();
    QVERIFY(m_reader->waitForBothPanes());
    m_scale = form->devicePixelRatioF();
    const QByteArray asked = qgetenv("QT_SCALE_FACTOR").isEmpty() ? qgetenv("QT_SCREEN_SCALE_FACTORS")
                                                                  : qgetenv("QT_SCALE_FACTOR");
    qInfo("scale %g (asked for %s)", m_scale, asked.constData());
    if (!asked.isEmpty())
        QCOMPARE(m_scale, asked.toDouble());
    m_line = qMax(1, qRound(m_scale));
    QTRY_COMPARE(shown().size(), QSize(device(form->width(), m_scale), device(form->height(), m_scale)));
}

void ScaledDrawingTest::cleanupTestCase() {
    m_reader.reset();
}

// The window's pixels as the X server has them.
QImage ScaledDrawingTest::shown() const {
    TForm1 *form = m_reader->form();
    return form->screen()->grabWindow(form->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

void ScaledDrawingTest::frameBorder() {
    TForm1 *form = m_reader->form();
    TsuiForm *frame = form->ui()->suiForm1;
    const int b = frame->borderWidth();
    QVERIFY(b > 0);
    const QColor border = frame->borderColor();
    QImage image;
    // Left, right, bottom: the strips between the window's edge and the frame's rounded edges.
    auto strips = [&] {
        image = shown();
        const int frameLeft = device(b, m_scale);
        const int frameRight = device(form->width() - b, m_scale);
        const int frameBottom = device(form->height() - b, m_scale);
        QStringList wrong;
        for (int x = 0; x < frameLeft; ++x)
            wrong << run(image, QPoint(x, 0), QPoint(0, 1), image.height(), border);
        for (int x = frameRight; x < image.width(); ++x)
            wrong << run(image, QPoint(x, 0), QPoint(0, 1), image.height(), border);
        for (int y = frameBottom; y < image.height(); ++y)
            wrong << run(image, QPoint(0, y), QPoint(1, 0), image.width(), border);
        // The frame begins where the strips end.
        for (QPoint inside :
             {QPoint(frameLeft, image.height() / 2), QPoint(frameRight - 1, image.height() / 2),
              QPoint(image.width() / 2, frameBottom - 1)})
            if (image.pixel(inside) == border.rgb())
                wrong << QStringLiteral("(%1, %2) in the frame is the border's colour")
                             .arg(inside.x())
                             .arg(inside.y());
        wrong.removeAll(QString());
        return wrong.join("; ");
    };
    QTRY_COMPARE(strips(), QString());
}

void ScaledDrawingTest::titleBar() {
    TForm1 *form = m_reader->form();
    TsuiForm *frame = form->ui()->suiForm1;
    const SkinStyle::TitleBar &look = frame->titleBarLook();
    const QImage image = shown();
    const QPoint at = frame->mapTo(form, QPoint(0, 0));
    const QRect bar(QPoint(device(at.x(), m_scale), 0),
                    QPoint(device(at.x() + frame->width(), m_scale), device(look.height, m_scale)) -
                        QPoint(1, 1));

    // The light line along its top and the dark one along its bottom, each one line wide.
    const QColor light = look.gradientStart.lighter(130);
    const QColor dark = look.gradientEnd.darker(140);
    for (int k = 0; k < m_line; ++k) {
        QCOMPARE(run(image, QPoint(bar.left(), bar.top() + k), QPoint(1, 0), bar.width(), light), QString());
        QCOMPARE(run(image, QPoint(bar.left(), bar.bottom() - k), QPoint(1, 0), bar.width(), dark),
                 QString());
    }
    QVERIFY(image.pixel(bar.center().x(), bar.top() + m_line) != light.rgb());
    QVERIFY(image.pixel(bar.center().x(), bar.bottom() - m_line) != dark.rgb());
    QCOMPARE(image.pixel(bar.center().x(), bar.bottom() + 1), frame->color().rgb());

    // Each button's outline: its straight stretches (between the round corners) whole.
    const QColor edge = look.buttonColor.darker(160);
    const int corner = int(std::ceil(3 * m_scale)) + 1;
    for (TitleButton kind : kTitleButtonOrder) {
        const QRect button = deviceRect(frame->titleButton(kind), form, m_scale);
        const QByteArray which = QByteArray::number(int(kind));
        for (int k = 0; k < m_line; ++k) {
            const int down = button.height() - 2 * corner;
            const int across = button.width() - 2 * corner;
            QVERIFY2(run(image, QPoint(button.left() + k, button.top() + corner), QPoint(0, 1), down, edge)
                         .isEmpty(),
                     which + " left");
            QVERIFY2(run(image, QPoint(button.right() - k, button.top() + corner), QPoint(0, 1), down, edge)
                         .isEmpty(),
                     which + " right");
            QVERIFY2(run(image, QPoint(button.left() + corner, button.top() + k), QPoint(1, 0), across, edge)
                         .isEmpty(),
                     which + " top");
            QVERIFY2(
                run(image, QPoint(button.left() + corner, button.bottom() - k), QPoint(1, 0), across, edge)
                    .isEmpty(),
                which + " bottom");
        }
        QVERIFY2(image.pixel(button.left() - 1, button.center().y()) != edge.rgb(), which);
        QVERIFY2(image.pixel(button.left() + m_line, button.center().y()) != edge.rgb(), which);
    }
}

void ScaledDrawingTest::groupBoxes_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("资讯标题") << "gb1";
    QTest::newRow("资讯内容") << "gb2";
}

void ScaledDrawingTest::groupBoxes() {
    QFETCH(QString, name);
    TForm1 *form = m_reader->form();
    auto *box = form->findChild<TsuiGroupBox *>(name);
    QVERIFY(box);
    const QFontMetrics metrics(box->font());
    const int lineY = metrics.height() / 2;
    const QRect outlineRect = deviceRect(box, form, m_scale, lineY);
    // The caption breaks the top side from 8 pixels in, over its text and 2 pixels either side.
    const int left = box->mapTo(form, QPoint(0, 0)).x();
    const int captionFrom = device(left + 8, m_scale);
    const int captionTo = device(left + 12 + metrics.horizontalAdvance(box->caption()), m_scale);
    QCOMPARE(outline(shown(), outlineRect, m_line, box->borderColor(), captionFrom, captionTo), QString());
}

// The icon is drawn from its vector image at the size it takes on the device, not scaled up
// from a 32-pixel image: every opaque pixel is the one the vector image gives at that size.
void ScaledDrawingTest::saveIconIsDrawnForTheDevice() {
    TForm1 *form = m_reader->form();
    TImage *icon = form->ui()->Image1;
    QVERIFY(!icon->hasFocus());
    const QRect area = deviceRect(icon, form, m_scale);
    QCOMPARE(area.width(), device(icon->mapTo(form, QPoint(32, 0)).x(), m_scale) -
                               device(icon->mapTo(form, QPoint(0, 0)).x(), m_scale));
    const QImage expected = QIcon(QStringLiteral(":/icons/save.svg"))
                                .pixmap(area.size(), 1.0)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(expected.size(), area.size());
    const QImage image = shown();
    int opaque = 0;
    QStringList wrong;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const QColor want = expected.pixelColor(x, y);
            if (want.alpha() != 255)
                continue;
            ++opaque;
            const QColor got = image.pixelColor(area.topLeft() + QPoint(x, y));
            if (got.rgb() != want.rgb() && wrong.size() < 5)
                wrong << QStringLiteral("(%1, %2) %3 not %4").arg(x).arg(y).arg(got.name(), want.name());
        }
    QVERIFY(opaque > area.width() * area.height() / 2);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
}

// What the window manager is offered, read from the X server.
void ScaledDrawingTest::windowOffersSeveralIconSizes() {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-id", QString::number(m_reader->form()->winId()), "_NET_WM_ICON"});
    QVERIFY(xprop.waitForFinished(10000));
    const QString text = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    QList<int> sides;
    const QRegularExpression icon(QStringLiteral("Icon \\((\\d+) x (\\d+)\\)"));
    for (auto it = icon.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QCOMPARE(match.captured(1), match.captured(2));
        sides << match.captured(1).toInt();
    }
    // Qt hands the window system images in the device's pixels: 16 x 16 at a scale of 1.5 is 24 x 24.
    QVERIFY(sides.size() >= 5);
    for (int side : {16, 32, 48, 64}) {
        const int onDevice = qRound(side * m_scale);
        QVERIFY2(
            sides.contains(onDevice),
            qPrintable(QStringLiteral("no %1 x %1 image among %2 images").arg(onDevice).arg(sides.size())));
    }
}

LUMORA_TEST_MAIN(ScaledDrawingTest)
#include "tst_scaled_drawing.moc"
