#pragma once
// A polite request to end (SIGTERM, SIGINT, SIGHUP) becomes a call on the event loop, where the
// program can end the ordinary way: the reader closes its window (and saves its settings), the
// news server stops listening.
#include <QObject>
#include <functional>

// Installs the signal handlers once per process; later calls only fail. The action runs on the
// thread of context, and not at all once context is gone. Returns false when it could not be set up.
bool onTerminateRequest(QObject *context, std::function<void()> action);
