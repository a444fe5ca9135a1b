#pragma once
// An X server of the test's own (Xvfb), so that a window manager or a compositor window on it
// cannot disturb the X server the other tests share, and what the test sees on an X display from
// outside: a process's windows, a window manager, the pointer.
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>

class PrivateXServer {
public:
    static constexpr QSize kScreen{1280, 1024};

    PrivateXServer() = default;
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    bool start(QString *error);
    QString display() const { return m_display; } // ":N"

    // Starts openbox on this server and waits until it manages windows.
    bool startWindowManager(QString *error);

private:
    QProcess m_xvfb;
    QProcess m_windowManager;
    QString m_display;
};

// The visible windows of process pid on display (found by their _NET_WM_PID), in root coordinates.
QList<QRect> xWindowsOf(const QString &display, qint64 pid);

// Presses the left button at from, moves the pointer by delta in ten steps and releases it. The
// pointer first comes in from the screen's far corner, so that a nested compositor's window sees
// it enter where it is.
bool dragPointer(const QString &display, QPoint from, QPoint delta, QString *error);
inline constexpr int kDragSteps = 10;
