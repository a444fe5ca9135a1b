#pragma once
// What the benchmark reads about a process from /proc.
#include <QtGlobal>

// Proportional set size of a process and every process descended from it, in MiB.
double treePssMiB(qint64 pid);
