#include "bench/process_probe.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <optional>

namespace {
// The fields of /proc/<pid>/stat after the command name, which may itself hold spaces and ')'.
QList<QByteArray> statFields(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = file.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end < 0 ? QList<QByteArray>() : line.mid(end + 2).split(' ');
}

// Nothing for a process that has ended, or has ended and not yet been reaped (it maps nothing).
std::optional<double> pssKiB(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toDouble();
    }
    return std::nullopt;
}

QMultiHash<qint64, qint64> childrenByParent() {
    QMultiHash<qint64, qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() > 1)
            children.insert(fields.at(1).toLongLong(), pid); // state, ppid, ...
    }
    return children;
}

// The engine names its processes' roles with --type= on their command lines; the page processes
// that a zygote forks keep the zygote's.
QString kindOf(qint64 pid, qint64 root, const QString &parentKind) {
    if (pid == root)
        return QStringLiteral("program");
    if (parentKind == QLatin1String("zygote"))
        return QStringLiteral("renderer");
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("gone");
    for (const QByteArray &argument : file.readAll().split('\0'))
        if (argument.startsWith("--type="))
            return QString::fromLatin1(argument.mid(7));
    return QStringLiteral("other");
}
} // namespace

QList<ProcessPss> processTree(qint64 pid) {
    const QMultiHash<qint64, qint64> children = childrenByParent();
    QList<std::pair<qint64, QString>> pending{{pid, QString()}}; // a process and its parent's kind
    QList<ProcessPss> tree;
    while (!pending.isEmpty()) {
        const auto [next, parentKind] = pending.takeLast();
        const QString kind = kindOf(next, pid, parentKind);
        if (const std::optional<double> pss = pssKiB(next))
            tree.append({next, kind, *pss / 1024.0});
        for (qint64 child : children.values(next))
            pending.append({child, kind});
    }
    return tree;
}

double treePssMiB(qint64 pid) {
    double total = 0;
    for (const ProcessPss &process : processTree(pid))
        total += process.pssMiB;
    return total;
}
