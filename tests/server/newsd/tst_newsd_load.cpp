// newsd under load, seen from outside: silent, slow and too many clients, and descriptors running
// out. newsd runs under prlimit; what it does is read from its sockets, /proc and its log.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// What "no one is delayed" means: every answer within this, under any load.
constexpr qint64 kAnswerMs = 1000;
const QByteArray kPage = "<html><title>news</title></html>\n";

// Raw client sockets, opened without waiting for each, that send nothing unless told.
class RawClients {
public:
    ~RawClients() { closeAll(); }

    void open(quint16 port, int count) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            QVERIFY2(fd >= 0, std::strerror(errno));
            const int result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
            QVERIFY2(result == 0 || errno == EINPROGRESS, std::strerror(errno));
            m_fds.push_back(fd);
        }
    }

    // Those whose connection was made (the server may have closed it since).
    int connected() const {
        int count = 0;
        for (const pollfd &entry : polled(POLLOUT)) {
            int error = 0;
            socklen_t length = sizeof error;
            if ((entry.revents & (POLLOUT | POLLHUP)) &&
                ::getsockopt(entry.fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
                ++count;
        }
        return count;
    }

    // Those the server has closed: end of stream or reset, seen without reading what came first.
    int closedByServer() const {
        int count = 0;
        for (const pollfd &entry : polled(POLLIN | POLLRDHUP))
            if (entry.revents & (POLLRDHUP | POLLHUP | POLLERR))
                ++count;
        return count;
    }

    void send(int index, const QByteArray &bytes) {
        (void)::send(m_fds.at(index), bytes.constData(), bytes.size(), MSG_NOSIGNAL);
    }

    QByteArray received(int index) const {
        char buffer[4096];
        const ssize_t got = ::recv(m_fds.at(index), buffer, sizeof buffer, MSG_DONTWAIT);
        return got > 0 ? QByteArray(buffer, got) : QByteArray();
    }

    void closeAll() {
        for (const int fd : m_fds)
            ::close(fd);
        m_fds.clear();
    }

    int size() const { return int(m_fds.size()); }

private:
    std::vector<pollfd> polled(short events) const {
        std::vector<pollfd> entries;
        for (const int fd : m_fds)
            entries.push_back({fd, events, 0});
        ::poll(entries.data(), entries.size(), 0);
        return entries;
    }

    std::vector<int> m_fds;
};

struct Answer {
    QByteArray raw;
    qint64 ms = 0;
};

// A plain GET from a client of its own, timed from before its connect to the server's close.
Answer timedGet(quint16 port) {
    QElapsedTimer timer;
    timer.start();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    Answer answer;
    if (!socket.waitForConnected(5000))
        return answer;
    socket.write("GET /news.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        answer.raw += socket.readAll();
    answer.raw += socket.readAll();
    answer.ms = timer.elapsed();
    return answer;
}

int openDescriptors(qint64 pid) {
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

// The soft limit of open files the kernel holds for the process, or -1.
qint64 softOpenFilesLimit(qint64 pid) {
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : limits.readAll().split('\n'))
        if (line.startsWith("Max open files"))
            return line.mid(26).simplified().split(' ').value(0).toLongLong();
    return -1;
}

// newsd serving a small folder, started through prlimit with the given limit of open files.
class Newsd {
public:
    Newsd(const QString &root, const QString &nofile) {
        m_process.start(QStringLiteral("prlimit"),
                        {QStringLiteral("--nofile=") + nofile, QStringLiteral(NEWSD_BINARY),
                         QStringLiteral("--root"), root, QStringLiteral("--port"), QStringLiteral("0")});
        const QRegularExpression serving(QStringLiteral("serving .* at http://127\\.0\\.0\\.1:(\\d+)/"));
        (void)QTest::qWaitFor(
            [&] {
                m_stderr += m_process.readAllStandardError();
                const QRegularExpressionMatch match = serving.match(QString::fromUtf8(m_stderr));
                if (match.hasMatch())
                    m_port = quint16(match.captured(1).toUInt());
                return m_port != 0 || m_process.state() == QProcess::NotRunning;
            },
            10000);
    }
    ~Newsd() {
        m_process.kill();
        m_process.waitForFinished();
    }

    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    QByteArray log() {
        m_stderr += m_process.readAllStandardError();
        return m_stderr;
    }

private:
    QProcess m_process;
    QByteArray m_stderr;
    quint16 m_port = 0;
};

} // namespace

class TestNewsdLoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void silentAndTricklingClientsDelayNoOne();
    void runningOutOfDescriptorsIsSurvived_data();
    void runningOutOfDescriptorsIsSurvived();

private:
    QTemporaryDir m_root;
    rlim_t m_hardLimit = 0;
};

void TestNewsdLoad::initTestCase() {
    QVERIFY(m_root.isValid());
    QFile page(m_root.filePath(QStringLiteral("news.htm")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write(kPage);
    page.close();
    // The clients' side needs its own descriptors: over a thousand sockets.
    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = limit.rlim_max;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    m_hardLimit = limit.rlim_max;
    if (limit.rlim_cur < 2000)
        QSKIP("the limit of open files is below 2000; the clients cannot be opened");
    if (QProcess::execute(QStringLiteral("prlimit"), {QStringLiteral("--version")}) != 0)
        QSKIP("prlimit is missing");
}

// A thousand connections that send nothing and one that sends a byte a second: the server answers
// everyone else at once, and closes them when their head is 10 s late.
void TestNewsdLoad::silentAndTricklingClientsDelayNoOne() {
    // The hard limit is this process's: only a privileged one may raise it.
    Newsd newsd(m_root.path(), QStringLiteral("1024:%1").arg(m_hardLimit));
    QVERIFY2(newsd.port() != 0, newsd.log().constData());
    // newsd raises its soft limit to the hard one.
    QCOMPARE(softOpenFilesLimit(newsd.pid()), qint64(m_hardLimit));
    QVERIFY2(newsd.log().contains("raised from 1024"), newsd.log().constData());
    const int baseline = openDescriptors(newsd.pid());

    QElapsedTimer sinceOpen;
    sinceOpen.start();
    RawClients clients;
    clients.open(newsd.port(), 1001);
    const int trickler = 1000;
    const QByteArray head = "GET /news.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    int sent = 0;
    QTimer trickle;
    connect(&trickle, &QTimer::timeout, [&] {
        if (sent < head.size())
            clients.send(trickler, head.mid(sent++, 1));
    });
    trickle.start(1000);
    clients.send(trickler, head.mid(sent++, 1));
    // All of them held by the server before anyone else asks.
    QTRY_VERIFY_WITH_TIMEOUT(openDescriptors(newsd.pid()) >= baseline + 1001, 5000);

    for (int i = 0; i < 3; ++i) {
        const Answer answer = timedGet(newsd.port());
        QVERIFY2(answer.raw.startsWith("HTTP/1.1 200 ") && answer.raw.endsWith(kPage),
                 answer.raw.constData());
        QVERIFY2(answer.ms < kAnswerMs, qPrintable(QString::number(answer.ms)));
        QTest::qWait(1000);
    }
    QCOMPARE(clients.closedByServer(), 0);

    // The deadline counts from the accept: the trickle of bytes does not move it.
    QTRY_VERIFY_WITH_TIMEOUT(clients.closedByServer() > 0, 15000);
    const qint64 firstClosedMs = sinceOpen.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(clients.closedByServer(), 1001, 3000);
    const qint64 allClosedMs = sinceOpen.elapsed();
    // Qt's coarse timers may fire up to 5% early.
    QVERIFY2(firstClosedMs >= 9500, qPrintable(QString::number(firstClosedMs)));
    QVERIFY2(allClosedMs <= 12500, qPrintable(QString::number(allClosedMs)));
    QVERIFY(sent < head.size());
    QVERIFY2(clients.received(trickler).startsWith("HTTP/1.1 408 "), clients.received(trickler).constData());
    QCOMPARE(clients.received(0), QByteArray());
    QTRY_COMPARE_WITH_TIMEOUT(openDescriptors(newsd.pid()), baseline, 2000);
    QVERIFY(newsd.running());
}

void TestNewsdLoad::runningOutOfDescriptorsIsSurvived_data() {
    QTest::addColumn<int>("freeDescriptors"); // left to newsd after its start; 0: as prlimit gave
    QTest::addColumn<int>("clients");
    QTest::addColumn<int>("heldAtMost"); // connections newsd may hold at once
    QTest::addColumn<QByteArray>("logged");

    // A hard limit of 1024 that newsd cannot raise: it keeps 128 descriptors back and makes room
    // before the table is full.
    QTest::newRow("more connections than the limit allows")
        << 0 << 1100 << 1024 - 128 << QByteArray("closed the 32 that had waited longest");
    // The limit lowered under the running server: accepting itself fails.
    QTest::newRow("accept fails") << 40 << 100 << 40 << QByteArray("cannot accept a connection");
}

void TestNewsdLoad::runningOutOfDescriptorsIsSurvived() {
    QFETCH(int, freeDescriptors);
    QFETCH(int, clients);
    QFETCH(int, heldAtMost);
    QFETCH(QByteArray, logged);
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' type check looks at an object through a pipe: with no descriptor left it
    // takes newsd's own listener for a broken object ("invalid vptr") and stops the server, and
    // cannot even read a suppressions file then.
    if (freeDescriptors > 0)
        QSKIP("the sanitizers need descriptors of their own to check types; this row runs in the "
              "plain build");
#endif
    Newsd newsd(m_root.path(), QStringLiteral("1024:1024"));
    QVERIFY2(newsd.port() != 0, newsd.log().constData());
    QCOMPARE(softOpenFilesLimit(newsd.pid()), 1024);
    const int baseline = openDescriptors(newsd.pid());
    if (freeDescriptors > 0) {
        const QString limit = QString::number(baseline + freeDescriptors);
        QCOMPARE(QProcess::execute(QStringLiteral("prlimit"),
                                   {QStringLiteral("--pid"), QString::number(newsd.pid()),
                                    QStringLiteral("--nofile=%1:%1").arg(limit)}),
                 0);
        QCOMPARE(softOpenFilesLimit(newsd.pid()), baseline + freeDescriptors);
    }

    RawClients silent;
    silent.open(newsd.port(), clients);
    // Connections the server cannot take at once wait in the kernel's queue, or retry their SYN.
    QTRY_COMPARE_WITH_TIMEOUT(silent.connected(), clients, 8000);
    // One more for a moment: a newcomer is accepted before the server closes others for it.
    QVERIFY2(openDescriptors(newsd.pid()) - baseline <= heldAtMost + 1,
             qPrintable(QString::number(openDescriptors(newsd.pid()) - baseline)));

    // The server made room for this one by closing the silent connections that came first.
    Answer answer = timedGet(newsd.port());
    QVERIFY2(answer.raw.startsWith("HTTP/1.1 200 ") && answer.raw.endsWith(kPage), answer.raw.constData());
    QVERIFY2(answer.ms < kAnswerMs, qPrintable(QString::number(answer.ms)));
    QVERIFY(silent.closedByServer() > 0);
    QVERIFY(silent.closedByServer() < clients);

    silent.closeAll();
    answer = timedGet(newsd.port());
    QVERIFY2(answer.raw.startsWith("HTTP/1.1 200 ") && answer.raw.endsWith(kPage), answer.raw.constData());
    QVERIFY2(answer.ms < kAnswerMs, qPrintable(QString::number(answer.ms)));
    QTRY_COMPARE_WITH_TIMEOUT(openDescriptors(newsd.pid()), baseline, 2000);

    // One line says what happened, not one for every refused connection.
    QTRY_VERIFY2_WITH_TIMEOUT(newsd.log().contains(logged), newsd.log().constData(), 2000);
    QVERIFY2(newsd.log().count("newsd: port ") <= 2, newsd.log().constData());
    QVERIFY(newsd.running());
}

QTEST_GUILESS_MAIN(TestNewsdLoad)
#include "tst_newsd_load.moc"
