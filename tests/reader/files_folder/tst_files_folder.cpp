// Where a run keeps its files: beside the program, or in the user's configuration folder.
#include "files_folder/files_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {
const QString ProgramDir = QStringLiteral("/opt/lumora/bin/");

QStringList everythingIn(const QString &dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

bool touch(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Sets or removes an environment variable for one test and puts it back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QString &value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnv() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};
} // namespace

class FilesFolderTest : public QObject {
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void probe_data();
    void probe();
    void thisProcess_data();
    void thisProcess();
    void skinLookup_data();
    void skinLookup();

private:
    QTemporaryDir m_probeRoot;
};

void FilesFolderTest::choice_data() {
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("xdgConfigHome");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QStringList>("skinDirs");

    const QStringList besideProgram{ProgramDir};
    QTest::newRow("writable, XDG_CONFIG_HOME set") << true << "/srv/cfg"
                                                   << "/home/u" << ProgramDir << besideProgram;
    QTest::newRow("writable, XDG_CONFIG_HOME unset") << true << ""
                                                     << "/home/u" << ProgramDir << besideProgram;
    QTest::newRow("unwritable, XDG_CONFIG_HOME set")
        << false << "/srv/cfg"
        << "/home/u"
        << "/srv/cfg/lumora/" << QStringList{"/srv/cfg/lumora/", ProgramDir};
    QTest::newRow("unwritable, XDG_CONFIG_HOME with trailing slashes")
        << false << "/srv//cfg/"
        << "/home/u"
        << "/srv/cfg/lumora/" << QStringList{"/srv/cfg/lumora/", ProgramDir};
    QTest::newRow("unwritable, XDG_CONFIG_HOME unset")
        << false << ""
        << "/home/u"
        << "/home/u/.config/lumora/" << QStringList{"/home/u/.config/lumora/", ProgramDir};
    // The XDG rules say a relative path is invalid and must be ignored.
    QTest::newRow("unwritable, XDG_CONFIG_HOME relative")
        << false << "cfg"
        << "/home/u/"
        << "/home/u/.config/lumora/" << QStringList{"/home/u/.config/lumora/", ProgramDir};
    QTest::newRow("unwritable, no home at all") << false << ""
                                                << "" << ProgramDir << besideProgram;
    QTest::newRow("unwritable, relative home") << false << ""
                                               << "u" << ProgramDir << besideProgram;
}

void FilesFolderTest::choice() {
    QFETCH(bool, writable);
    QFETCH(QString, xdgConfigHome);
    QFETCH(QString, home);
    QFETCH(QString, dir);
    QFETCH(QStringList, skinDirs);

    const FilesFolder folder = filesFolderFor(ProgramDir, writable, UserEnvironment{xdgConfigHome, home});
    QCOMPARE(folder.dir, dir);
    QCOMPARE(folder.skinDirs, skinDirs);
}

void FilesFolderTest::probe_data() {
    QTest::addColumn<QString>("dir");
    QTest::addColumn<bool>("canCreate");

    QVERIFY(m_probeRoot.isValid());
    const QString root = m_probeRoot.path() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(root + "writable"));
    QVERIFY(touch(root + "writable/config.ini"));
    QVERIFY(touch(root + "a file"));
    QVERIFY(QDir().mkpath(root + "read-only"));
    QVERIFY(QFile::setPermissions(root + "read-only",
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));

    QTest::newRow("writable folder") << root + "writable/" << true;
    QTest::newRow("writable folder, no trailing slash") << root + "writable" << true;
    QTest::newRow("missing folder") << root + "missing/" << false;
    QTest::newRow("a file, not a folder") << root + "a file/" << false;
    // The permission bits do not bind root; trying is what tells.
    QTest::newRow("folder without write permission") << root + "read-only/" << (::geteuid() == 0);
    QTest::newRow("folder of a file system nobody writes to") << QStringLiteral("/proc/") << false;
}

void FilesFolderTest::probe() {
    QFETCH(QString, dir);
    QFETCH(bool, canCreate);

    const QStringList before = everythingIn(dir);
    QCOMPARE(canCreateFileIn(dir), canCreate);
    QCOMPARE(everythingIn(dir), before); // the probe leaves nothing behind
}

void FilesFolderTest::thisProcess_data() {
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("xdgSet");
    QTest::addColumn<QString>("expected"); // relative to the test's folder

    QTest::newRow("writable program folder") << true << true << "program/";
    QTest::newRow("unwritable, XDG_CONFIG_HOME set") << false << true << "xdg/config/lumora/";
    QTest::newRow("unwritable, XDG_CONFIG_HOME unset") << false << false << "home/.config/lumora/";
}

void FilesFolderTest::thisProcess() {
    QFETCH(bool, writable);
    QFETCH(bool, xdgSet);
    QFETCH(QString, expected);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString root = temp.path() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(root + "program"));
    QVERIFY(QDir().mkpath(root + "home"));
    const ScopedEnv home("HOME", root + "home");
    const ScopedEnv xdg("XDG_CONFIG_HOME", xdgSet ? root + "xdg/config" : QString());
    const QString programDir = writable ? root + "program/" : QStringLiteral("/proc/");

    const FilesFolder folder = chooseFilesFolder(programDir);
    QCOMPARE(folder.dir, root + expected);
    QVERIFY(QFileInfo(folder.dir).isDir());
    if (writable) {
        QVERIFY(everythingIn(root + "program").isEmpty());
        QVERIFY(everythingIn(root + "home").isEmpty());
        QVERIFY(!QFileInfo::exists(root + "xdg"));
        return;
    }
    // Every folder made on the way is the user's alone; the home folder is left as it was.
    const auto privateToUser = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QString made = xdgSet ? root + "xdg" : root + "home/.config";
    for (QString dir = QDir::cleanPath(folder.dir); dir.startsWith(made); dir = QFileInfo(dir).path())
        QCOMPARE(QFileInfo(dir).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 privateToUser);
    QVERIFY(QFileInfo(root + "home").permissions().testFlag(QFile::ReadOther));
    QCOMPARE(chooseFilesFolder(programDir).dir, folder.dir); // an existing folder is simply used
}

void FilesFolderTest::skinLookup_data() {
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("inUserFolder"); // "file", "folder" or "" for no skin.sui there
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<QString>("found"); // "user", "program" or ""

    QTest::newRow("unwritable, both: the user's first") << false << "file" << true << "user";
    QTest::newRow("unwritable, only beside the program") << false << "" << true << "program";
    QTest::newRow("unwritable, only the user's") << false << "file" << false << "user";
    QTest::newRow("unwritable, none") << false << "" << false << "";
    QTest::newRow("unwritable, the user's is a folder") << false << "folder" << true << "program";
    QTest::newRow("writable, both: beside the program") << true << "file" << true << "program";
    QTest::newRow("writable, only the user's: not looked at") << true << "file" << false << "";
}

void FilesFolderTest::skinLookup() {
    QFETCH(bool, writable);
    QFETCH(QString, inUserFolder);
    QFETCH(bool, besideProgram);
    QFETCH(QString, found);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString root = temp.path() + QLatin1Char('/');
    const QString programDir = root + "program/";
    const QString userDir = root + "config/lumora/";
    QVERIFY(QDir().mkpath(programDir));
    QVERIFY(QDir().mkpath(userDir));
    if (inUserFolder == "file")
        QVERIFY(touch(userDir + "skin.sui"));
    else if (inUserFolder == "folder")
        QVERIFY(QDir().mkpath(userDir + "skin.sui"));
    if (besideProgram)
        QVERIFY(touch(programDir + "skin.sui"));

    const FilesFolder folder =
        filesFolderFor(programDir, writable, UserEnvironment{root + "config", root + "home"});
    const QString expected = found == "user"      ? userDir + "skin.sui"
                             : found == "program" ? programDir + "skin.sui"
                                                  : "";
    QCOMPARE(findSkinFile(folder), expected);
}

QTEST_APPLESS_MAIN(FilesFolderTest)
#include "tst_files_folder.moc"
