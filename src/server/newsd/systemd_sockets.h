#pragma once
// The listening sockets a service manager hands over (socket activation, sd_listen_fds(3)):
// descriptors 3 and up, when LISTEN_PID names this process. The variables are removed, so that
// no child takes them for its own.
#include <QList>

QList<int> takeSystemdSockets();
