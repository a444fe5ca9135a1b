#pragma once
// A small HTTP/1.1 server: files from a folder, pages from a source. It runs in the caller's
// event loop, never blocks, and keeps nothing of a request once it is answered.
#include "newsd/request_head.h"
#include "web_page/served_page.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class HttpConnection;
class QTcpServer;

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

signals:
    void requestReceived(const NewsServer::Request &request);
    // One line per answered request: port, method, target, status, body bytes.
    void logged(const QString &line);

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

    void acceptConnections(QTcpServer *server);
    void handleHead(HttpConnection *connection, const QByteArray &head);
    void answerFile(HttpConnection *connection, const Request &request);

    QList<Listener> m_listeners;
    QString m_errorString;
    QString m_root;
    PageSource m_pageSource;
};

Q_DECLARE_METATYPE(NewsServer::Request)
