#pragma once
// One accepted socket: reads one request head, writes one answer, then closes. It closes early
// when the head does not arrive in time or the client stops taking the answer.
#include "newsd/request_head.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

class QFile;
class QTcpSocket;

class HttpConnection : public QObject {
    Q_OBJECT
public:
    struct Timeouts {
        // From the accept to the end of the request head.
        std::chrono::milliseconds head{10'000};
        // With bytes of the answer waiting, between two that the client takes.
        std::chrono::milliseconds send{60'000};
    };

    // Takes ownership of the socket; deletes itself once the socket has closed.
    HttpConnection(QTcpSocket *socket, quint16 localPort, const Timeouts &timeouts, QObject *parent);
    ~HttpConnection() override;

    quint16 localPort() const { return m_localPort; }
    bool isWaitingForHead() const { return !m_headDone; }
    // When the client last sent a byte, or connected.
    std::chrono::steady_clock::time_point lastReceived() const { return m_lastReceived; }

    // The head is written as given, after the status line; headOnly leaves the body out.
    void sendResponse(int status, const HttpHeaders &headers, const QByteArray &body, bool headOnly);
    // Streams the file after the head, a chunk at a time as the socket drains.
    void sendFile(const HttpHeaders &headers, std::unique_ptr<QFile> file, bool headOnly);
    void sendRawAndClose(const QByteArray &bytes);
    // The head, then bytes as they are written, until the client closes.
    void startStream(int status, const HttpHeaders &headers);
    void writeToStream(const QByteArray &bytes);
    qint64 bytesToWrite() const;
    bool isOpen() const;
    void closeNow();
    // Drops the connection at once, whatever is still to be written.
    void abort();

    static constexpr qsizetype MaxHeadSize = 64 * 1024;

signals:
    void headReceived(const QByteArray &head);
    void headTooLarge();
    // The head did not arrive in time; a connection that has sent nothing is closed without it.
    void headTimedOut();
    void drained(); // everything written so far has gone out

private:
    void readHead();
    void pumpFile();
    void write(const QByteArray &bytes);
    void watchSending();
    void timedOut();
    void finish();

    QTcpSocket *m_socket = nullptr;
    quint16 m_localPort = 0;
    Timeouts m_timeouts;
    QByteArray m_buffer;
    bool m_headDone = false;
    std::unique_ptr<QFile> m_file;
    std::chrono::steady_clock::time_point m_lastReceived = std::chrono::steady_clock::now();
    // The head's deadline until the head is in, then the send timeout while bytes wait.
    QTimer m_timer;
};
