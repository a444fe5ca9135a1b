#include "feed_site/page_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

bool writePageFile(const QString &folder, const QString &name, const QByteArray &content, QString *error) {
    const QString path = QDir(folder).filePath(name);
    QSaveFile file(path);
    if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly) ||
        file.write(content) != content.size() ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther) ||
        !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
