#pragma once
// The reader's program copied alone into a folder of its own, as a user would run it, started in
// an environment of the test's choosing and asked to end by SIGTERM, which closes its window the
// ordinary way (its settings are saved).
#include <QProcess>
#include <QTemporaryDir>

class ProgramCopy {
public:
    ProgramCopy() = default;
    ~ProgramCopy();
    ProgramCopy(const ProgramCopy &) = delete;
    ProgramCopy &operator=(const ProgramCopy &) = delete;

    bool create(QString *error);
    QString path(const QString &name) const { return m_dir.filePath(name); }
    bool writeFile(const QString &name, const QByteArray &bytes) const;
    // The file's bytes, or "<missing>" when there is none.
    QByteArray readFile(const QString &name) const;

    bool start(const QProcessEnvironment &environment, QString *error);
    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // Asks the program to end; true when it ended by itself, with status 0.
    bool stop(QString *error);
    // What it wrote to its standard output and error so far.
    QString output();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_output;
};
