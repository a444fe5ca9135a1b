#pragma once
// A loopback HTTP server for the fetch tests. It counts every connection, so that a test proves a
// refused fetch never reached it, records each request's head, and answers by path.
#include "safe_fetch/safe_fetch_result.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslConfiguration>

class QTcpServer;
class QTcpSocket;

class RecordingServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        RawHeaders headers;
        QByteArray body;
        bool sized = true; // with Content-Length; else the body ends where the connection closes
        bool hang = false; // read the request and never answer
    };
    struct Request {
        QByteArray method;
        QByteArray target; // as sent: a path, or a whole URL when asked as a proxy
        RawHeaders headers;
        QByteArray header(QByteArrayView name) const;
    };

    // With a local certificate in tls, it answers over TLS.
    explicit RecordingServer(const QHostAddress &address, quint16 port = 0, const QSslConfiguration &tls = {},
                             QObject *parent = nullptr);

    bool isListening() const;
    quint16 port() const;
    // Answers the requests for path ("/page"; a proxy's requests by their URL's path). Other paths
    // get 404.
    void setAnswer(const QByteArray &path, const Answer &answer);

    int connections() const { return m_connections; }
    QList<Request> requests() const { return m_requests; }

    static Answer page(const QByteArray &body, const QByteArray &contentType = "text/html; charset=utf-8");
    static Answer redirect(const QByteArray &location);

private:
    void readRequest(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const Answer &answer);

    QTcpServer *m_server;
    QHash<QByteArray, Answer> m_answers;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
    int m_connections = 0;
};
