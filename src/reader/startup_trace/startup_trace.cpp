#include "startup_trace/startup_trace.h"

#include <QByteArray>
#include <QFile>
#include <QObject>

#include <ctime>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcStartup, "lumora.startup", QtWarningMsg)

namespace {
double bootClockMs() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// When the kernel started this process, on the boot clock, in ms (to its 10 ms clock ticks).
double processStartMs() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return bootClockMs();
    const QByteArray line = stat.readAll();
    // After "pid (command) ", starttime is the 20th field; the command may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields.at(19).toDouble() * 1000.0 / double(sysconf(_SC_CLK_TCK))
                              : bootClockMs();
}
} // namespace

double msSinceProcessStart() {
    static const double startMs = processStartMs();
    return bootClockMs() - startMs;
}

void traceStartupStep(const char *step, const QObject *of) {
    if (!lcStartup().isInfoEnabled())
        return;
    const double ms = msSinceProcessStart();
    if (of)
        qCInfo(lcStartup, "%7.1f ms  %s (%s)", ms, step, qPrintable(of->objectName()));
    else
        qCInfo(lcStartup, "%7.1f ms  %s", ms, step);
}
