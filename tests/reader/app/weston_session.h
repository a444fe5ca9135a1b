#pragma once
// A Weston compositor of the test's own, in a runtime folder of its own. Its debug interface is
// on, so that the test can read the scene graph: which windows it shows, whose, and where.
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

struct WestonView {
    QString role;        // "xdg_toplevel" for a Wayland client's window
    qint64 pid = 0;      // the client's process, as the compositor knows it
    QString description; // e.g. "top-level window 'Title' of app-id"
    QRect geometry;      // in the compositor's coordinates
};

class WestonSession {
public:
    WestonSession();
    ~WestonSession();
    WestonSession(const WestonSession &) = delete;
    WestonSession &operator=(const WestonSession &) = delete;

    // backendArguments choose the backend, e.g. {"--backend=headless-backend.so"}; a nested
    // one ("x11-backend.so") opens its output window on the DISPLAY of environment.
    bool start(const QStringList &backendArguments, const QProcessEnvironment &environment, QString *error);

    // What a client needs to find this compositor: XDG_RUNTIME_DIR and WAYLAND_DISPLAY.
    QProcessEnvironment clientEnvironment(QProcessEnvironment base) const;

    // Every view in the scene graph; empty, with the reason in error, when it cannot be read.
    QList<WestonView> views(QString *error = nullptr) const;
    QList<WestonView> toplevelsOf(qint64 pid) const;
    QList<WestonView> viewsOf(qint64 pid) const;

    // The end of the compositor's log, for a failure message.
    QString logTail() const;

private:
    QTemporaryDir m_runtimeDir;
    QString m_socket;
    QProcess m_weston;
};
