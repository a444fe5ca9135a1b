#pragma once
// What a program under test is doing, read from outside it, in /proc.
#include <QByteArray>
#include <QDir>
#include <QFile>

// The processes that have pid as their parent.
inline QList<qint64> childProcesses(qint64 pid) {
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (command) state ppid ...": the command may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == pid)
            children << entry.toLongLong();
    }
    return children;
}

// True when some process has pid as its parent.
inline bool hasChildProcess(qint64 pid) {
    return !childProcesses(pid).isEmpty();
}

// The environment a process was started with, one "NAME=value" a line.
inline QList<QByteArray> processEnvironment(qint64 pid) {
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environ.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> variables = environ.readAll().split('\0');
    variables.removeAll(QByteArray());
    return variables;
}
