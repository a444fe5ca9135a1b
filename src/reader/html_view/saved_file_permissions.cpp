#include "html_view/saved_file_permissions.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {
// The process's umask, read without changing it: umask() can only be read by setting it, and
// another thread could create a file in between.
mode_t userUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    // The file tells no size: it is read whole, not line by line up to its end.
    const QList<QByteArray> lines =
        status.open(QIODevice::ReadOnly) ? status.readAll().split('\n') : QList<QByteArray>();
    for (const QByteArray &line : lines) {
        if (!line.startsWith("Umask:"))
            continue;
        bool ok = false;
        const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
        if (ok)
            return mode_t(mask & 0777);
    }
    return 022;
}

void apply(const QString &path, mode_t umask) {
    const bool folder = QFileInfo(path).isDir();
    ::chmod(QFile::encodeName(path).constData(), (folder ? 0777 : 0666) & ~umask);
}
} // namespace

void applyUserFilePermissions(const QString &path) {
    const mode_t umask = userUmask();
    apply(path, umask);
    if (!QFileInfo(path).isDir())
        return;
    QDirIterator inside(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
    while (inside.hasNext())
        apply(inside.next(), umask);
}
