// The size and place stored at close come back unchanged at the next start, whatever the skin's
// border: the stored size is the frame's, and the window is the frame plus the border. The first
// start, without settings, centres the window at its design size. Both are read from the file and
// from the X server. CTest runs this at several scale factors, without and with a window manager.
#include "reader_fixture.h"
#include "test_main.h"

#include "ui_Unit1.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

namespace {
struct Stored {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
};

// The decimal value of key in the file the reader wrote (one [option] section), or -1.
int storedValue(const QString &text, const QString &key) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^%1=(-?\\d+)\r?$").arg(key), QRegularExpression::MultilineOption)
            .match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

Stored readStored(const QString &configPath) {
    QFile file(configPath);
    const QString text = file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    return {storedValue(text, "width"), storedValue(text, "height"), storedValue(text, "left"),
            storedValue(text, "top")};
}

// The window's place and size as the X server shows it, in device pixels.
QRect shownOnXServer(WId window) {
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    if (!xwininfo.waitForFinished(10000))
        return {};
    const QString info = QString::fromLatin1(xwininfo.readAllStandardOutput());
    auto field = [&info](const char *name) {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name))).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")};
}

// A rectangle of the program's pixels as the X server counts them at the program's scale.
QRect inDevicePixels(const QRect &rect, qreal scale) {
    return {qRound(rect.x() * scale), qRound(rect.y() * scale), qRound(rect.width() * scale),
            qRound(rect.height() * scale)};
}

// The size each window had when its window-system window was last made. A window made at one size
// and resized before it maps was seen to come out a device pixel larger each way under openbox
// at a scale of 1.5, now and then.
class MadeSizes : public QObject {
public:
    MadeSizes() { qApp->installEventFilter(this); }
    QSize of(const QWidget *window) const { return m_sizes.value(window); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::WinIdChange && watched->isWidgetType()) {
            const auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && widget->internalWinId())
                m_sizes.insert(widget, widget->size());
        }
        return false;
    }

private:
    QHash<const QWidget *, QSize> m_sizes;
};

QByteArray shippedSkin(const QString &name) {
    QFile file(QStringLiteral(LUMORA_SOURCE_DIR "/src/reader/resources/skins/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class StoredSizeTest : public QObject {
    Q_OBJECT

private slots:
    void restartsKeepSizeAndPlace_data();
    void restartsKeepSizeAndPlace();
};

void StoredSizeTest::restartsKeepSizeAndPlace_data() {
    QTest::addColumn<QByteArray>("skin");
    QTest::addColumn<int>("border");
    QTest::addColumn<QByteArray>("config"); // empty: the first start has no settings file

    const QByteArray stored = "[option]\r\nwidth=775\r\nheight=507\r\nleft=40\r\ntop=30\r\n";
    for (int border = 0; border <= 8; ++border)
        QTest::addRow("border %d", border) << "[Frame]\nBorderWidth=" + QByteArray::number(border) + "\n"
                                           << border << stored;
    QTest::newRow("no skin file") << QByteArray() << 1 << stored;
    for (const char *name : {"DeepBlue", "Silver", "Night"}) {
        const QByteArray skin = shippedSkin(QString::fromLatin1(name) + ".sui");
        QVERIFY(!skin.isEmpty());
        const int border = name == QByteArray("Night") ? 2 : 1;
        QTest::addRow("%s", name) << skin << border << stored;
        QTest::addRow("%s, first run", name) << skin << border << QByteArray();
    }
    QTest::newRow("border 8, odd size")
        << QByteArray("[Frame]\nBorderWidth=8\n") << 8
        << QByteArray("[option]\r\nwidth=333\r\nheight=221\r\nleft=7\r\ntop=9\r\n");
}

void StoredSizeTest::restartsKeepSizeAndPlace() {
    QFETCH(QByteArray, skin);
    QFETCH(int, border);
    QFETCH(QByteArray, config);

    ReaderFixture reader;
    if (!skin.isEmpty())
        reader.writeFile("skin.sui", skin);
    if (!config.isEmpty())
        reader.writeFile("config.ini", config);
    const QString configPath = reader.path("config.ini");

    MadeSizes made;
    TForm1 *form = reader.start();
    Stored first;
    if (!config.isEmpty()) {
        first = readStored(configPath);
    } else {
        // The design's frame, centred on the screen.
        const QSize window(777 + 2 * border, 534 + border);
        const QRect screen = form->screen()->geometry();
        first = {777, 534, screen.x() + (screen.width() - window.width()) / 2,
                 screen.y() + (screen.height() - window.height()) / 2};
    }
    for (int cycle = 1; cycle <= 3; ++cycle) {
        const QByteArray at = "cycle " + QByteArray::number(cycle);
        TsuiForm *frame = form->ui()->suiForm1;
        QCOMPARE(frame->borderWidth(), border);
        QVERIFY2(frame->frameWidth() == first.width && frame->frameHeight() == first.height,
                 at + ": frame " + QByteArray::number(frame->frameWidth()) + " x " +
                     QByteArray::number(frame->frameHeight()) + ", window " +
                     QByteArray::number(form->width()) + " x " + QByteArray::number(form->height()));
        // The window is the frame and the border, with the frame at (border, 0), and is made so.
        QCOMPARE(form->size(), QSize(frame->frameWidth() + 2 * border, frame->frameHeight() + border));
        QCOMPARE(made.of(form), form->size());
        QTRY_COMPARE(frame->geometry(), QRect(border, 0, frame->frameWidth(), frame->frameHeight()));
        // Where the X server shows it, and where the program takes it to be.
        const QRect window(QPoint(first.left, first.top), form->size());
        QTRY_COMPARE(shownOnXServer(form->winId()), inDevicePixels(window, form->devicePixelRatioF()));
        QTRY_COMPARE(form->pos(), window.topLeft());

        reader.close();
        const Stored stored = readStored(configPath);
        QVERIFY2(stored.width == first.width && stored.height == first.height,
                 at + ": stored " + QByteArray::number(stored.width) + " x " +
                     QByteArray::number(stored.height));
        QVERIFY2(stored.left == first.left && stored.top == first.top,
                 at + ": stored at " + QByteArray::number(stored.left) + ", " +
                     QByteArray::number(stored.top));
        if (cycle < 3)
            form = reader.restart();
    }
}

LUMORA_TEST_MAIN(StoredSizeTest)
#include "tst_stored_size.moc"
