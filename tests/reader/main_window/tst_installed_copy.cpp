// A copy whose folder cannot be written (installed for everyone): start-up and close through the
// real window keep their files in the user's configuration folder. "/proc/" stands for the
// program's folder: nobody, root included, can create a file there.
#include "error_box_catcher.h"
#include "file_bytes.h"
#include "reader_fixture.h"
#include "test_main.h"

#include "application/application.h"
#include "main_window/local_page.h"
#include "main_window/run_state.h"
#include "ui_Unit1.h"

#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <QUrl>

namespace {
const QString InstalledProgram = QStringLiteral("/proc/lumora");

// A reader whose executable is InstalledProgram and whose XDG_CONFIG_HOME is <fixture>/config.
class InstalledReader : public ReaderFixture {
public:
    InstalledReader() : m_oldXdg(qgetenv("XDG_CONFIG_HOME")) {
        Application->setExeNameForTesting(InstalledProgram);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
    }
    ~InstalledReader() { qputenv("XDG_CONFIG_HOME", m_oldXdg); }
    QString userFile(const QString &name) const { return path("config/lumora/") + name; }
    void writeUserFile(const QString &name, const QByteArray &bytes) const {
        QVERIFY(QDir().mkpath(path("config/lumora")));
        writeFile("config/lumora/" + name, bytes);
    }

private:
    QByteArray m_oldXdg;
};
} // namespace

class InstalledCopyTest : public QObject {
    Q_OBJECT

private slots:
    void firstRunMakesTheUserFolder();
    void storedSettingsAndSkinComeFromTheUserFolder();
    void userFolderThatCannotBeMadeIsReported();
};

void InstalledCopyTest::firstRunMakesTheUserFolder() {
    InstalledReader reader;
    ErrorBoxCatcher boxes;
    TForm1 *form = reader.start();
    QCOMPARE(runState().ProgramDir, QByteArray("/proc/"));
    QCOMPARE(runState().FilesDir, QFile::encodeName(reader.userFile("")));
    QCOMPARE(contentsOf(reader.userFile("temp.htm")), PlaceholderPage);
    QVERIFY(reader.waitForBothPanes());
    const QString placeholderUrl = QUrl::fromLocalFile(reader.userFile("temp.htm")).toString();
    QCOMPARE(reader.web1Completions().first().at(0).toString(), placeholderUrl);
    QCOMPARE(reader.web2Completions().first().at(0).toString(), placeholderUrl);
    const QRect screen = form->screen()->geometry();
    QCOMPARE(form->geometry(),
             QRect(QPoint((screen.width() - 779) / 2, (screen.height() - 535) / 2), QSize(779, 535)));

    reader.close();
    QVERIFY(boxes.texts().isEmpty());
    const QByteArray expected = "[option]\r\nnewsurl=" + PrimaryNewsBase +
                                "\r\nwidth=777\r\nheight=534\r\nleft=" + QByteArray::number(form->x()) +
                                "\r\ntop=" + QByteArray::number(form->y()) + "\r\n";
    QCOMPARE(contentsOf(reader.userFile("config.ini")), expected);
}

void InstalledCopyTest::storedSettingsAndSkinComeFromTheUserFolder() {
    InstalledReader reader;
    reader.writeUserFile("config.ini", "[option]\r\nnewsurl=" + MirrorNewsBase +
                                           "\r\nwidth=700\r\nheight=480\r\n"
                                           "left=40\r\ntop=30\r\n");
    QFile night(QStringLiteral(LUMORA_SOURCE_DIR "/src/reader/resources/skins/Night.sui"));
    QVERIFY(night.open(QIODevice::ReadOnly));
    reader.writeUserFile("skin.sui", night.readAll());
    ErrorBoxCatcher boxes;
    TForm1 *form = reader.start();
    QCOMPARE(runState().NewsBase, MirrorNewsBase);
    QCOMPARE(QSize(form->ui()->suiForm1->frameWidth(), form->ui()->suiForm1->frameHeight()), QSize(700, 480));
    QCOMPARE(form->pos(), QPoint(40, 30));
    QCOMPARE(form->ui()->suiForm1->borderWidth(), 2); // the dark skin's border

    form->move(60, 70);
    reader.close();
    QVERIFY(boxes.texts().isEmpty());
    QCOMPARE(contentsOf(reader.userFile("config.ini")),
             "[option]\r\nnewsurl=" + MirrorNewsBase +
                 "\r\nwidth=700\r\nheight=480\r\nleft=60\r\ntop=70\r\n");
}

void InstalledCopyTest::userFolderThatCannotBeMadeIsReported() {
    InstalledReader reader;
    reader.writeFile("config", "a file where the folder should be");
    ErrorBoxCatcher boxes;
    TForm1 *form = reader.start();
    QCOMPARE(boxes.texts(), QStringList{"Path not found."});
    QVERIFY(form->isVisible());
    QCOMPARE(form->size(), QSize(779, 535));
    QVERIFY(runState().NewsBase.isEmpty()); // start-up ended at the local page, as for any folder
    QCOMPARE(contentsOf(reader.path("config")), QByteArray("a file where the folder should be"));
}

LUMORA_TEST_MAIN(InstalledCopyTest)
#include "tst_installed_copy.moc"
