#pragma once
// A small HTTP/1.1 server: files from a folder, pages from a source. It runs in the caller's
// event loop, never blocks, and keeps nothing of a request once it is answered. Clients that are
// slow, silent or many cost it descriptors, not time: it closes the idlest of them to make room.
#include "newsd/http_connection.h"
#include "newsd/request_head.h"
#include "web_page/served_page.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

class NewsServer : public QObject {
    Q_OBJECT
public:
    using Headers = HttpHeaders;

    struct Request {
        QByteArray method;
        QByteArray target; // as sent, query included
        quint16 port = 0;  // the port it came in on
        Headers headers;
        // The first header of that name (case-insensitive), or empty.
        QByteArray header(QByteArrayView name) const;
    };

    // Answers the requests for path through answer, now or later, and returns true; or returns
    // false for a path that is not its own, which is then looked for in the folder. answer does
    // nothing once the client has gone.
    using PageSource =
        std::function<bool(const QByteArray &path, std::function<void(const ServedPage &)> answer)>;

    explicit NewsServer(QObject *parent = nullptr);
    ~NewsServer() override;

    // May be called several times to listen on several ports.
    bool listen(quint16 port, const QHostAddress &address = QHostAddress::LocalHost);
    // Listens on a free port and returns it, or 0 on failure.
    quint16 listenAny(const QHostAddress &address = QHostAddress::LocalHost);
    // Takes a socket that already listens, as a service manager hands it over.
    bool listenDescriptor(qintptr descriptor);
    QList<quint16> ports() const;
    QString errorString() const;
    // "http://127.0.0.1:<port>/"; the first port when none is given.
    QString baseUrl(quint16 port = 0) const;
    // Stops listening and drops every open connection.
    void close();

    void setRoot(const QString &folder);
    QString root() const;
    // Asked before the folder, after the routes.
    void setPageSource(PageSource source);
    // For connections accepted from now on.
    void setTimeouts(const HttpConnection::Timeouts &timeouts);
    // Connections held at most, from the limit of open files when the server was made; a newcomer
    // past it closes the connections that have waited longest for their request.
    int maxConnections() const { return m_maxConnections; }

signals:
    void requestReceived(const NewsServer::Request &request);
    // One line per answered request: port, method, target, status, body bytes.
    void logged(const QString &line);
    // Trouble that is not one request's: accepting fails, connections are closed to make room.
    // At most one line every few seconds.
    void warning(const QString &message);

protected:
    // Answers a request whose head has arrived; a test server may answer some its own way.
    virtual void answer(HttpConnection *connection, const Request &request);
    void respond(HttpConnection *connection, const Request &request, int status, const Headers &headers,
                 const QByteArray &body);
    void log(quint16 port, const QByteArray &method, const QByteArray &target, const QByteArray &status,
             qint64 bytes);

private:
    struct Listener {
        QTcpServer *server = nullptr;
        QHostAddress address;
    };

    void watch(QTcpServer *server);
    void acceptConnections(QTcpServer *server, QSocketNotifier *incoming);
    void adopt(QTcpSocket *socket, quint16 port);
    void acceptFailed(QTcpServer *server, QSocketNotifier *incoming, int error);
    int closeIdlest(int count);
    void warn(const QString &message);
    void handleHead(HttpConnection *connection, const QByteArray &head);
    void answerFile(HttpConnection *connection, const Request &request);

    QList<Listener> m_listeners;
    QString m_errorString;
    QString m_root;
    PageSource m_pageSource;
    HttpConnection::Timeouts m_timeouts;
    QSet<HttpConnection *> m_connections;
    int m_maxConnections = 0;
    QElapsedTimer m_lastWarning;
};

Q_DECLARE_METATYPE(NewsServer::Request)
