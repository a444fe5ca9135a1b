#include "newsd/systemd_sockets.h"

#include <QByteArray>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

QList<int> takeSystemdSockets() {
    const QByteArray pid = qgetenv("LISTEN_PID");
    const QByteArray count = qgetenv("LISTEN_FDS");
    qunsetenv("LISTEN_PID");
    qunsetenv("LISTEN_FDS");
    qunsetenv("LISTEN_FDNAMES");
    bool pidOk = false;
    bool countOk = false;
    const qint64 listenPid = pid.toLongLong(&pidOk);
    const int fds = count.toInt(&countOk);
    if (!pidOk || !countOk || listenPid != qint64(::getpid()) || fds <= 0 || fds > 64)
        return {};
    constexpr int FirstDescriptor = 3;
    QList<int> descriptors;
    for (int fd = FirstDescriptor; fd < FirstDescriptor + fds; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags < 0)
            continue;
        ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        descriptors << fd;
    }
    return descriptors;
}
