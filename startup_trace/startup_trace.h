#pragma once
// The steps of a start, each with the time since the process started, as info messages of the
// logging category "lumora.startup". Off unless turned on:
//   QT_LOGGING_RULES="lumora.startup.info=true" lumora
#include <QLoggingCategory>

class QObject;

Q_DECLARE_LOGGING_CATEGORY(lcStartup)

// Notes one step, of one object when it is named; costs a test of the category when it is off.
void traceStartupStep(const char *step, const QObject *of = nullptr);
