#include "x_display.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <optional>

namespace {
// Runs an X tool on display; its standard output, or nothing when it failed to run.
std::optional<QByteArray> runXTool(const QString &display, const QString &program,
                                   const QStringList &arguments, QString *error = nullptr) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit) {
        if (error)
            *error = program + QStringLiteral(" did not finish: ") + tool.errorString();
        tool.kill();
        return std::nullopt;
    }
    if (tool.exitCode() != 0) {
        if (error)
            *error = program + QStringLiteral(": ") + QString::fromLocal8Bit(tool.readAllStandardError());
        return std::nullopt;
    }
    return tool.readAllStandardOutput();
}

void stop(QProcess &process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

std::optional<QRect> xWindowGeometry(const QString &display, const QString &window) {
    const std::optional<QByteArray> info = runXTool(display, QStringLiteral("xwininfo"), {"-id", window});
    if (!info)
        return std::nullopt;
    auto field = [&](const char *name) -> std::optional<int> {
        const QRegularExpression pattern(QStringLiteral(R"(%1:\s*(-?\d+))").arg(QLatin1String(name)));
        const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(*info));
        if (!match.hasMatch())
            return std::nullopt;
        return match.captured(1).toInt();
    };
    const auto x = field("Absolute upper-left X"), y = field("Absolute upper-left Y");
    const auto width = field("Width"), height = field("Height");
    if (!x || !y || !width || !height)
        return std::nullopt;
    return QRect(*x, *y, *width, *height);
}
} // namespace

PrivateXServer::~PrivateXServer() {
    stop(m_windowManager);
    stop(m_xvfb);
}

bool PrivateXServer::start(QString *error) {
    // Xvfb picks a free display and writes its number to the given descriptor when it is ready.
    // Without -noreset it would start over whenever its last client leaves.
    m_xvfb.start(QStringLiteral("Xvfb"),
                 {"-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0",
                  QStringLiteral("%1x%2x24").arg(kScreen.width()).arg(kScreen.height())});
    if (!m_xvfb.waitForStarted(5000)) {
        *error = QStringLiteral("Xvfb did not start: ") + m_xvfb.errorString();
        return false;
    }
    const QDeadlineTimer deadline(15000);
    QByteArray number;
    while (!deadline.hasExpired() && m_xvfb.state() == QProcess::Running && !number.endsWith('\n')) {
        m_xvfb.waitForReadyRead(100);
        number += m_xvfb.readAllStandardOutput();
    }
    if (!number.endsWith('\n')) {
        *error = QStringLiteral("Xvfb did not report a display: ") +
                 QString::fromLocal8Bit(m_xvfb.readAllStandardError());
        return false;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
}

bool PrivateXServer::startWindowManager(QString *error) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
    m_windowManager.start(QStringLiteral("openbox"), {"--sm-disable"});
    if (!m_windowManager.waitForStarted(5000)) {
        *error = QStringLiteral("openbox did not start: ") + m_windowManager.errorString();
        return false;
    }
    // A window manager that follows the desktop conventions announces itself on the root window.
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && m_windowManager.state() == QProcess::Running) {
        const std::optional<QByteArray> check =
            runXTool(m_display, QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
        if (check && check->contains("window id"))
            return true;
        QTest::qWait(50);
    }
    *error = QStringLiteral("openbox did not come up: ") + QString::fromLocal8Bit(m_windowManager.readAll());
    return false;
}

QList<QRect> xWindowsOf(const QString &display, qint64 pid) {
    // xdotool reports "no window found" with status 1.
    const std::optional<QByteArray> ids = runXTool(
        display, QStringLiteral("xdotool"), {"search", "--onlyvisible", "--pid", QString::number(pid)});
    QList<QRect> windows;
    if (!ids)
        return windows;
    for (const QByteArray &id : ids->split('\n')) {
        if (id.trimmed().isEmpty())
            continue;
        if (const std::optional<QRect> geometry = xWindowGeometry(display, QString::fromLatin1(id.trimmed())))
            windows.append(*geometry);
    }
    return windows;
}

bool dragPointer(const QString &display, QPoint from, QPoint delta, QString *error) {
    const QPoint corner(PrivateXServer::kScreen.width() - 1, PrivateXServer::kScreen.height() - 1);
    auto moveTo = [](QPoint at) {
        return QStringList{"mousemove", QString::number(at.x()), QString::number(at.y())};
    };
    const QStringList pause = {"sleep", "0.05"};
    QStringList commands = moveTo(corner) + QStringList{"sleep", "0.2"} + moveTo(from) +
                           QStringList{"sleep", "0.3"} + QStringList{"mousedown", "1", "sleep", "0.2"};
    for (int step = 1; step <= kDragSteps; ++step)
        commands += moveTo(from + delta * step / kDragSteps) + pause;
    commands += QStringList{"sleep", "0.2", "mouseup", "1", "sleep", "0.3"};
    return runXTool(display, QStringLiteral("xdotool"), commands, error).has_value();
}
