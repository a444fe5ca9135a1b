#pragma once
// What the benchmark reads about a process from /proc.
#include <QtGlobal>

#include <QList>
#include <QString>

// Proportional set size of a process and every process descended from it, in MiB.
double treePssMiB(qint64 pid);

struct ProcessPss {
    qint64 pid = 0;
    QString kind; // the engine's process type (renderer, utility, zygote, …), or "program"
    double pssMiB = 0;
};

// The process and every process descended from it that still runs, each with its PSS.
QList<ProcessPss> processTree(qint64 pid);
