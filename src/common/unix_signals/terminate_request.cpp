#include "unix_signals/terminate_request.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// [0] is written by the signal handler, [1] is read by the event loop.
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    // Only async-signal-safe work here. A full pipe already holds a wake-up: the byte may be lost.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}
} // namespace

bool onTerminateRequest(QObject *context, std::function<void()> action) {
    if (signalPipe[0] != -1 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [action = std::move(action)] {
        char buffer[16];
        while (::read(signalPipe[1], buffer, sizeof buffer) > 0) {
        }
        action();
    });
    struct sigaction handler = {};
    handler.sa_handler = onSignal;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    bool installed = true;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        installed = ::sigaction(sig, &handler, nullptr) == 0 && installed;
    return installed;
}
