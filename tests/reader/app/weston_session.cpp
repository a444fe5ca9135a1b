#include "weston_session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <optional>

namespace {
QProcessEnvironment withRuntimeDir(QProcessEnvironment environment, const QString &runtimeDir) {
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    return environment;
}
} // namespace

WestonSession::WestonSession()
    : m_socket(QStringLiteral("lumora-test-%1").arg(QCoreApplication::applicationPid())) {
    m_weston.setProcessChannelMode(QProcess::MergedChannels);
}

WestonSession::~WestonSession() {
    if (m_weston.state() == QProcess::NotRunning)
        return;
    m_weston.terminate(); // weston ends the clients it started (its shell, Xwayland) itself
    if (!m_weston.waitForFinished(5000)) {
        m_weston.kill();
        m_weston.waitForFinished(2000);
    }
}

bool WestonSession::start(const QStringList &backendArguments, const QProcessEnvironment &environment,
                          QString *error) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("weston"));
    if (program.isEmpty()) {
        *error = QStringLiteral("weston is not installed (Debian packages weston and qt6-wayland; see "
                                "scripts/dependencies.sh)");
        return false;
    }
    // A compositor refuses a runtime folder that others may read.
    if (!m_runtimeDir.isValid() ||
        !QFile::setPermissions(m_runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *error = QStringLiteral("cannot prepare a runtime folder");
        return false;
    }
    QProcessEnvironment env = withRuntimeDir(environment, m_runtimeDir.path());
    env.remove(QStringLiteral("WAYLAND_DISPLAY")); // never nest in the desktop the tests run on
    m_weston.setProcessEnvironment(env);
    m_weston.start(program,
                   backendArguments + QStringList{
                                          QStringLiteral("--socket=") + m_socket,
                                          QStringLiteral("--idle-time=0"),
                                          QStringLiteral("--debug"),
                                          QStringLiteral("--log=") + m_runtimeDir.filePath("weston.log"),
                                      });
    if (!m_weston.waitForStarted(5000)) {
        *error = QStringLiteral("weston did not start: ") + m_weston.errorString();
        return false;
    }
    // Ready once it listens on its socket and answers a request for its scene graph.
    const QDeadlineTimer deadline(15000);
    QString viewsError;
    while (!deadline.hasExpired()) {
        if (m_weston.state() != QProcess::Running)
            break;
        if (QFileInfo::exists(m_runtimeDir.filePath(m_socket))) {
            viewsError.clear();
            views(&viewsError);
            if (viewsError.isEmpty())
                return true;
        }
        QTest::qWait(50);
    }
    *error = QStringLiteral("weston did not come up (%1): %2\n%3")
                 .arg(viewsError, QString::fromLocal8Bit(m_weston.readAll()), logTail());
    return false;
}

QProcessEnvironment WestonSession::clientEnvironment(QProcessEnvironment base) const {
    base = withRuntimeDir(base, m_runtimeDir.path());
    base.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    return base;
}

QList<WestonView> WestonSession::views(QString *error) const {
    QProcess debug;
    debug.setProcessEnvironment(clientEnvironment(QProcessEnvironment::systemEnvironment()));
    debug.start(QStringLiteral("weston-debug"), {QStringLiteral("scene-graph")});
    if (!debug.waitForFinished(5000) || debug.exitStatus() != QProcess::NormalExit || debug.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("weston-debug failed: ") +
                     QString::fromLocal8Bit(debug.readAllStandardError());
        debug.kill();
        return {};
    }
    // View 0 (role xdg_toplevel, PID 8574, surface ID 20, top-level window 'T' of app, 0x55b4):
    //     position: (55, 98) -> (757, 599)
    static const QRegularExpression viewLine(
        QStringLiteral(R"(View \d+ \(role ([^,]*), PID (\d+), surface ID \d+, (.*), 0x[0-9a-f]+\):)"));
    static const QRegularExpression positionLine(
        QStringLiteral(R"(position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\))"));
    QList<WestonView> found;
    std::optional<WestonView> pending;
    const QStringList lines = QString::fromUtf8(debug.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (const QRegularExpressionMatch view = viewLine.match(line); view.hasMatch()) {
            pending = WestonView{view.captured(1), view.captured(2).toLongLong(), view.captured(3), {}};
        } else if (const QRegularExpressionMatch at = positionLine.match(line); at.hasMatch() && pending) {
            const QPoint topLeft(at.captured(1).toInt(), at.captured(2).toInt());
            const QPoint end(at.captured(3).toInt(), at.captured(4).toInt());
            pending->geometry = QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
            found.append(*pending);
            pending.reset();
        }
    }
    return found;
}

QList<WestonView> WestonSession::viewsOf(qint64 pid) const {
    QList<WestonView> own;
    for (const WestonView &view : views())
        if (view.pid == pid)
            own.append(view);
    return own;
}

QList<WestonView> WestonSession::toplevelsOf(qint64 pid) const {
    QList<WestonView> toplevels;
    for (const WestonView &view : viewsOf(pid))
        if (view.role == QLatin1String("xdg_toplevel"))
            toplevels.append(view);
    return toplevels;
}

QString WestonSession::logTail() const {
    QFile log(m_runtimeDir.filePath(QStringLiteral("weston.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(log.readAll().right(2000));
}
