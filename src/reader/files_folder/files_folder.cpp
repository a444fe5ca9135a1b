#include "files_folder/files_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <pwd.h>
#include <unistd.h>

namespace {
QString withSlash(const QString &dir) {
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

QString accountHome() {
    const passwd *account = ::getpwuid(::geteuid());
    return account && account->pw_dir ? QFile::decodeName(account->pw_dir) : QString();
}

// Creates the folder and the missing folders above it. New folders are private to the user,
// as the XDG base directory rules ask for the configuration folder.
bool makeFolder(const QString &dir) {
    const QString path = QDir::cleanPath(dir);
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).path();
    if (parent == path || !makeFolder(parent))
        return false;
    return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
           QFileInfo(path).isDir();
}

// Empty when there is no home folder to put it in.
QString userFilesDir(const UserEnvironment &env) {
    if (QDir::isAbsolutePath(env.xdgConfigHome))
        return withSlash(QDir::cleanPath(env.xdgConfigHome)) + QStringLiteral("lumora/");
    if (QDir::isAbsolutePath(env.home))
        return withSlash(QDir::cleanPath(env.home)) + QStringLiteral(".config/lumora/");
    return QString();
}
} // namespace

UserEnvironment UserEnvironment::fromProcess() {
    UserEnvironment env;
    env.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    env.home = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(env.home))
        env.home = accountHome();
    return env;
}

bool canCreateFileIn(const QString &dir) {
    if (!QFileInfo(dir).isDir())
        return false;
    QTemporaryFile probe(withSlash(dir) + QStringLiteral(".lumora-write-test-XXXXXX"));
    return probe.open();
}

FilesFolder filesFolderFor(const QString &programDir, bool programDirWritable, const UserEnvironment &env) {
    const QString userDir = programDirWritable ? QString() : userFilesDir(env);
    // Without a home folder there is nowhere better: the program folder is used and its
    // errors are reported as they always were.
    if (userDir.isEmpty())
        return {programDir, {programDir}};
    return {userDir, {userDir, programDir}};
}

FilesFolder chooseFilesFolder(const QString &programDir) {
    FilesFolder folder =
        filesFolderFor(programDir, canCreateFileIn(programDir), UserEnvironment::fromProcess());
    // A folder that cannot be made shows up as the error of the first file written into it.
    if (folder.dir != programDir)
        makeFolder(folder.dir);
    return folder;
}

QString findSkinFile(const FilesFolder &folder) {
    for (const QString &dir : folder.skinDirs) {
        const QString path = dir + QStringLiteral("skin.sui");
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}
