#pragma once
// A file's bytes for the tests that check what was written, and a way to lay down a fixture file.

#include <QByteArray>
#include <QFile>
#include <QString>

// "<unreadable>" rather than nothing, so that a missing file never passes for an empty one.
inline QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
