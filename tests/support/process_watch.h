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

// The command line of a process, its arguments separated by NUL bytes.
inline QByteArray processCommandLine(qint64 pid) {
    QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return command.open(QIODevice::ReadOnly) ? command.readAll() : QByteArray();
}

// The engine's zygotes that pid started, and the page processes they forked, which keep a
// zygote's command line. Processes that have ended but are not yet reaped are left out.
struct EngineProcesses {
    QList<qint64> zygotes;
    QList<qint64> pages;
};
inline EngineProcesses engineProcesses(qint64 pid) {
    EngineProcesses engine;
    for (const qint64 child : childProcesses(pid)) {
        if (!processCommandLine(child).contains("--type=zygote"))
            continue;
        engine.zygotes << child;
        for (const qint64 page : childProcesses(child)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(page));
            const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
            if (!line.mid(line.lastIndexOf(')') + 2).startsWith('Z'))
                engine.pages << page;
        }
    }
    return engine;
}
