// The reader's record in config.ini: keys, defaults, how a bad value reads, the order of writing.
#include "errors/errors.h"
#include "file_bytes.h"
#include "ini_store/ini_file.h"
#include "news_service/news_service.h"
#include "settings/reader_settings.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
using Position = ReaderSettings::Position;
} // namespace

class ReaderSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void read_data();
    void read();
    void zoom_data();
    void zoom();
    void firstCloseWritesTheKeysInOrder();
    void closeKeepsWhatElseTheFileHolds();
    void zoomBackToNormalIsWritten();
    void positionKeptByTheWindowSystemIsPutBack_data();
    void positionKeptByTheWindowSystemIsPutBack();
    void unwritableFileStopsAtTheFirstKey();

private:
    QString configPath() const { return m_dir->filePath("config.ini"); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void ReaderSettingsTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void ReaderSettingsTest::read_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("newsUrl");
    QTest::addColumn<QList<int>>("sizeAndPlace"); // width, height, left, top
    const QList<int> defaults{775, 507, 15, 33};
    QTest::newRow("no section") << QByteArray("[other]\nwidth=1\n") << PrimaryNewsBase << defaults;
    QTest::newRow("every key") << QByteArray(
                                      "[option]\nnewsurl=http://a/\nwidth=800\nheight=600\nleft=-7\ntop=9\n")
                               << QByteArray("http://a/") << QList<int>{800, 600, -7, 9};
    QTest::newRow("names without regard to case") << QByteArray("[OPTION]\nNewsURL=http://b/\nWIDTH=640\n")
                                                  << QByteArray("http://b/") << QList<int>{640, 507, 15, 33};
    QTest::newRow("hexadecimal and blanks")
        << QByteArray("[option]\nwidth=0x300\nheight=$100\nleft=  -3\ntop=+4\n") << PrimaryNewsBase
        << QList<int>{768, 256, -3, 4};
    QTest::newRow("not numbers") << QByteArray("[option]\nwidth=abc\nheight=12px\nleft=\ntop=0x\n")
                                 << PrimaryNewsBase << defaults;
    QTest::newRow("beyond 32 bits") << QByteArray("[option]\nwidth=4294967296\n") << PrimaryNewsBase
                                    << defaults;
    QTest::newRow("empty newsurl is an empty base")
        << QByteArray("[option]\nnewsurl=\n") << QByteArray() << defaults;
    QTest::newRow("newsurl without a slash as it is")
        << QByteArray("[option]\nnewsurl=http://c/news\n") << QByteArray("http://c/news") << defaults;
}

void ReaderSettingsTest::read() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, newsUrl);
    QFETCH(QList<int>, sizeAndPlace);
    QVERIFY(writeFile(configPath(), file));
    const ReaderSettings settings = ReaderSettings::read(TIniFile(configPath()));
    QCOMPARE(settings.newsUrl, newsUrl);
    QCOMPARE((QList<int>{settings.width, settings.height, settings.left, settings.top}), sizeAndPlace);
}

void ReaderSettingsTest::zoom_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("web1");
    QTest::addColumn<int>("web2");
    QTest::newRow("no section") << QByteArray("[option]\nwidth=800\n") << 100 << 100;
    QTest::newRow("both") << QByteArray("[zoom]\nweb1=125\nweb2=67\n") << 125 << 67;
    QTest::newRow("bounds kept") << QByteArray("[zoom]\nweb1=25\nweb2=500\n") << 25 << 500;
    QTest::newRow("outside the bounds") << QByteArray("[zoom]\nweb1=24\nweb2=501\n") << 100 << 100;
    QTest::newRow("not numbers") << QByteArray("[zoom]\nweb1=1.5\nweb2=big\n") << 100 << 100;
    QTest::newRow("hexadecimal") << QByteArray("[ZOOM]\nWeb1=0x96\n") << 150 << 100;
    QTest::newRow("only in [option]") << QByteArray("[option]\nweb1=150\n") << 100 << 100;
}

void ReaderSettingsTest::zoom() {
    QFETCH(QByteArray, file);
    QFETCH(int, web1);
    QFETCH(int, web2);
    QVERIFY(writeFile(configPath(), file));
    const ReaderSettings settings = ReaderSettings::read(TIniFile(configPath()));
    QCOMPARE(settings.web1Zoom, web1);
    QCOMPARE(settings.web2Zoom, web2);
}

void ReaderSettingsTest::firstCloseWritesTheKeysInOrder() {
    ReaderSettings settings = ReaderSettings::defaults();
    settings.width = 777;
    settings.height = 534;
    settings.left = -250;
    settings.top = 244;
    settings.web2Zoom = 150;
    TIniFile ini(configPath());
    settings.write(ini, Position::Known);
    QCOMPARE(contentsOf(configPath()), "[option]\r\nnewsurl=" + PrimaryNewsBase +
                                           "\r\nwidth=777\r\nheight=534\r\nleft=-250\r\ntop=244\r\n"
                                           "[zoom]\r\nweb2=150\r\n");
    // What is written reads back the same.
    const ReaderSettings back = ReaderSettings::read(ini);
    QCOMPARE((QList<int>{back.width, back.height, back.left, back.top, back.web1Zoom, back.web2Zoom}),
             (QList<int>{777, 534, -250, 244, 100, 150}));
}

void ReaderSettingsTest::closeKeepsWhatElseTheFileHolds() {
    QVERIFY(
        writeFile(configPath(),
                  "; mine\r\n[zoom]\r\nweb2=80\r\n[option]\r\nextra=1\r\nwidth=0x300\r\n[other]\r\nx=y\r\n"));
    TIniFile ini(configPath());
    ReaderSettings settings = ReaderSettings::read(ini);
    settings.write(ini, Position::Known);
    QCOMPARE(contentsOf(configPath()),
             "; mine\r\n[zoom]\r\nweb2=80\r\n[option]\r\nextra=1\r\nwidth=768\r\nnewsurl=" + PrimaryNewsBase +
                 "\r\nheight=507\r\nleft=15\r\ntop=33\r\n[other]\r\nx=y\r\n");
}

void ReaderSettingsTest::zoomBackToNormalIsWritten() {
    QVERIFY(writeFile(configPath(), "[option]\r\n[zoom]\r\nweb1=150\r\n"));
    TIniFile ini(configPath());
    ReaderSettings settings = ReaderSettings::read(ini);
    QCOMPARE(settings.web1Zoom, 150);
    settings.web1Zoom = 100;
    settings.write(ini, Position::Known);
    QVERIFY(contentsOf(configPath()).endsWith("[zoom]\r\nweb1=100\r\n"));
    QCOMPARE(ReaderSettings::read(ini).web1Zoom, 100);
}

void ReaderSettingsTest::positionKeptByTheWindowSystemIsPutBack_data() {
    QTest::addColumn<QByteArray>("atStart");
    QTest::addColumn<QByteArray>("whileRunning"); // empty: as at start
    QTest::addColumn<QByteArray>("atClose");
    const QByteArray head = "[option]\r\nnewsurl=u\r\nwidth=775\r\nheight=507\r\n";
    const QByteArray zoom = "[zoom]\r\nweb1=125\r\n";
    QTest::newRow("kept to the byte") << head + "left=0x10\r\ntop= 33\r\n"
                                      << QByteArray() << head + "left=0x10\r\ntop= 33\r\n" + zoom;
    QTest::newRow("none added") << head << QByteArray() << head + zoom;
    QTest::newRow("lost while running, written back")
        << head + "left=0x10\r\ntop=7\r\n"
        << QByteArray("[option]\r\n") << head + "left=0x10\r\ntop=7\r\n" + zoom;
}

void ReaderSettingsTest::positionKeptByTheWindowSystemIsPutBack() {
    QFETCH(QByteArray, atStart);
    QFETCH(QByteArray, whileRunning);
    QFETCH(QByteArray, atClose);
    QVERIFY(writeFile(configPath(), atStart));
    TIniFile ini(configPath());
    ReaderSettings settings = ReaderSettings::read(ini);
    if (!whileRunning.isEmpty())
        QVERIFY(writeFile(configPath(), whileRunning));
    // Where the compositor placed the window says nothing; it must not be written.
    settings.left = 400;
    settings.top = 300;
    settings.newsUrl = "u";
    settings.web1Zoom = 125;
    settings.write(ini, Position::KeptByWindowSystem);
    QCOMPARE(contentsOf(configPath()), atClose);
}

void ReaderSettingsTest::unwritableFileStopsAtTheFirstKey() {
    // A folder where the file should be cannot be replaced by a file.
    QVERIFY(QDir(m_dir->path()).mkdir("config.ini"));
    TIniFile ini(configPath());
    try {
        ReaderSettings::defaults().write(ini, Position::Known);
        QFAIL("writing into a folder did not fail");
    } catch (const EIniFileException &error) {
        QCOMPARE(error.message(), "Unable to write to " + configPath());
    }
}

QTEST_GUILESS_MAIN(ReaderSettingsTest)
#include "tst_reader_settings.moc"
