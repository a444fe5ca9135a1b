#include "program_copy.h"

#include <QFile>

ProgramCopy::~ProgramCopy() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ProgramCopy::create(QString *error) {
    if (!m_dir.isValid() || !QFile::copy(QStringLiteral(LUMORA_BINARY), path(QStringLiteral("lumora")))) {
        *error = QStringLiteral("cannot copy " LUMORA_BINARY " into a folder of its own");
        return false;
    }
    return true;
}

bool ProgramCopy::writeFile(const QString &name, const QByteArray &bytes) const {
    QFile file(path(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ProgramCopy::readFile(const QString &name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool ProgramCopy::start(const QProcessEnvironment &environment, QString *error) {
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setWorkingDirectory(m_dir.path());
    m_process.start(path(QStringLiteral("lumora")), {});
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("the program did not start: ") + m_process.errorString();
        return false;
    }
    return true;
}

bool ProgramCopy::stop(QString *error) {
    m_process.terminate();
    if (!m_process.waitForFinished(20000)) {
        *error = QStringLiteral("the program did not end after SIGTERM:\n") + output();
        return false;
    }
    if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0) {
        *error = QStringLiteral("the program ended abnormally (status %1):\n").arg(m_process.exitCode()) +
                 output();
        return false;
    }
    return true;
}

QString ProgramCopy::output() {
    m_output += m_process.readAll();
    return QString::fromLocal8Bit(m_output);
}
