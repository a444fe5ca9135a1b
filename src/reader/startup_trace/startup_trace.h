#pragma once
// The steps of a start, each with the time since the process started, as info messages of the
// logging category "lumora.startup". Off unless turned on:
//   QT_LOGGING_RULES="lumora.startup.info=true" lumora
#include <QLoggingCategory>

class QObject;

Q_DECLARE_LOGGING_CATEGORY(lcStartup)

// Milliseconds since this process was started, as the kernel recorded the start (in clock ticks).
double msSinceProcessStart();

// Notes one step, of one object when it is named; costs a test of the category when it is off.
void traceStartupStep(const char *step, const QObject *of = nullptr);
