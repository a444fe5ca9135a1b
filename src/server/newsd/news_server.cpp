#include "newsd/news_server.h"

#include "newsd/http_connection.h"
#include "newsd/mime_types.h"
#include "newsd/path_resolver.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Descriptors kept from connections: listeners, the event loop, files being sent, feeds being
// fetched, state being written.
constexpr qint64 kReservedDescriptors = 128;
// Closed at once when room is needed: room for a burst of newcomers, while the connections
// accepted last keep their chance to send their request.
constexpr int kCloseBatch = 32;
// Out of descriptors, the listener rests this long: a table that stays full is not retried in a
// loop, and the clients wait in the kernel's queue meanwhile.
constexpr int kAcceptRetryMs = 100;
// Accepted in one go before the open connections have their turn.
constexpr int kAcceptRound = 64;
constexpr qint64 kWarningIntervalMs = 10'000;
// Connections the kernel completes before we accept them. Qt's 50 drops the SYNs of a burst of
// clients, which then wait a second or more to try again.
constexpr int kListenBacklog = 1024;

int connectionLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<int>::max();
    const qint64 open = qint64(limit.rlim_cur);
    return int(std::clamp<qint64>(std::max(open / 2, open - kReservedDescriptors), 1,
                                  std::numeric_limits<int>::max()));
}

NewsServer::Headers baseHeaders(const QByteArray &contentType, qint64 length) {
    NewsServer::Headers headers;
    if (!contentType.isEmpty())
        headers.append({"Content-Type", contentType});
    headers.append({"Content-Length", QByteArray::number(length)});
    headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache")});
    headers.append({QByteArrayLiteral("Connection"), QByteArrayLiteral("close")});
    return headers;
}

// The page's fields after the defaults, each replacing a default of the same name.
NewsServer::Headers withPageFields(NewsServer::Headers headers, const HttpHeaders &fields) {
    for (const auto &[name, value] : fields) {
        bool replaced = false;
        for (auto &header : headers)
            if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
                header.second = value;
                replaced = true;
            }
        if (!replaced)
            headers.append({name, value});
    }
    return headers;
}

QByteArray errorBody(int status, const QByteArray &text) {
    return "<html><head><title>" + QByteArray::number(status) + ' ' + text + "</title></head><body><h1>" +
           QByteArray::number(status) + ' ' + text + "</h1></body></html>\n";
}

} // namespace

QByteArray NewsServer::Request::header(QByteArrayView name) const {
    for (const auto &[key, value] : headers)
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

NewsServer::NewsServer(QObject *parent) : QObject(parent), m_maxConnections(connectionLimit()) {}

NewsServer::~NewsServer() {
    close();
}

bool NewsServer::listen(quint16 port, const QHostAddress &address) {
    auto *server = new QTcpServer(this);
    server->setListenBacklogSize(kListenBacklog);
    if (!server->listen(address, port)) {
        m_errorString = server->errorString();
        delete server;
        return false;
    }
    watch(server);
    m_listeners.append({server, address});
    return true;
}

bool NewsServer::listenDescriptor(qintptr descriptor) {
    auto *server = new QTcpServer(this);
    if (!server->setSocketDescriptor(descriptor)) {
        m_errorString = server->errorString();
        delete server;
        return false;
    }
    watch(server);
    m_listeners.append({server, server->serverAddress()});
    return true;
}

quint16 NewsServer::listenAny(const QHostAddress &address) {
    if (!listen(0, address))
        return 0;
    return m_listeners.last().server->serverPort();
}

QList<quint16> NewsServer::ports() const {
    QList<quint16> result;
    for (const Listener &listener : m_listeners)
        result.append(listener.server->serverPort());
    return result;
}

QString NewsServer::errorString() const {
    return m_errorString;
}

QString NewsServer::baseUrl(quint16 port) const {
    QHostAddress host = QHostAddress::LocalHost;
    for (const Listener &listener : m_listeners) {
        if (port == 0 || listener.server->serverPort() == port) {
            port = listener.server->serverPort();
            const QHostAddress &address = listener.address;
            if (address != QHostAddress::Any && address != QHostAddress::AnyIPv4 &&
                address != QHostAddress::AnyIPv6)
                host = address;
            break;
        }
    }
    const QString hostText =
        host.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + host.toString() + u']' : host.toString();
    return QStringLiteral("http://%1:%2/").arg(hostText).arg(port);
}

void NewsServer::close() {
    for (const Listener &listener : std::as_const(m_listeners))
        delete listener.server;
    m_listeners.clear();
    qDeleteAll(findChildren<HttpConnection *>(Qt::FindDirectChildrenOnly));
}

void NewsServer::setRoot(const QString &folder) {
    m_root = folder;
}

QString NewsServer::root() const {
    return m_root;
}

void NewsServer::setPageSource(PageSource source) {
    m_pageSource = std::move(source);
}

void NewsServer::setTimeouts(const HttpConnection::Timeouts &timeouts) {
    m_timeouts = timeouts;
}

void NewsServer::watch(QTcpServer *server) {
    // QTcpServer binds and listens; the accepting is ours. Its socket engine keeps the first error
    // it meets, the "nobody waiting" that ends every round of accepts, and so takes running out of
    // descriptors for that harmless error: it neither stops nor says so, and tries again at full
    // speed for as long as the table stays full.
    server->pauseAccepting();
    const int descriptor = int(server->socketDescriptor());
    // A socket handed over by the service manager may block, and an accept with nobody waiting
    // would then stop the server.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
    auto *incoming = new QSocketNotifier(descriptor, QSocketNotifier::Read, server);
    connect(incoming, &QSocketNotifier::activated, this,
            [this, server, incoming] { acceptConnections(server, incoming); });
}

void NewsServer::acceptConnections(QTcpServer *server, QSocketNotifier *incoming) {
    const int listening = int(server->socketDescriptor());
    for (int round = 0; round < kAcceptRound; ++round) {
        const int descriptor = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0) {
            const int error = errno;
            if (error == EAGAIN || error == EWOULDBLOCK)
                return;
            if (error == EINTR || error == ECONNABORTED)
                continue; // that client left; the next one may still be there
            acceptFailed(server, incoming, error);
            return;
        }
        auto *socket = new QTcpSocket;
        if (!socket->setSocketDescriptor(descriptor)) {
            ::close(descriptor);
            delete socket;
            continue;
        }
        adopt(socket, server->serverPort());
    }
}

void NewsServer::adopt(QTcpSocket *socket, quint16 port) {
    if (m_connections.size() >= m_maxConnections) {
        const int closed = closeIdlest(kCloseBatch);
        if (closed == 0) {
            warn(QStringLiteral("port %1: %2 connections open, each with a request in hand; "
                                "turning new ones away")
                     .arg(port)
                     .arg(m_connections.size()));
            socket->abort();
            delete socket;
            return;
        }
        warn(QStringLiteral("port %1: %2 connections open; closed the %3 that had waited longest "
                            "for their request")
                 .arg(port)
                 .arg(m_connections.size() + closed)
                 .arg(closed));
    }
    auto *connection = new HttpConnection(socket, port, m_timeouts, this);
    m_connections.insert(connection);
    connect(connection, &QObject::destroyed, this, [this, connection] { m_connections.remove(connection); });
    connect(connection, &HttpConnection::headReceived, this,
            [this, connection](const QByteArray &head) { handleHead(connection, head); });
    connect(connection, &HttpConnection::headTooLarge, this, [this, connection] {
        const QByteArray body = errorBody(431, "Request Header Fields Too Large");
        connection->sendResponse(431, baseHeaders("text/html", body.size()), body, false);
        log(connection->localPort(), "-", "-", "431", body.size());
    });
    connect(connection, &HttpConnection::headTimedOut, this, [this, connection] {
        const QByteArray body = errorBody(408, "Request Timeout");
        connection->sendResponse(408, baseHeaders("text/html", body.size()), body, false);
        log(connection->localPort(), "-", "-", "408", body.size());
    });
}

void NewsServer::acceptFailed(QTcpServer *server, QSocketNotifier *incoming, int error) {
    // The client stays queued in the kernel, so the listener stays readable: without a pause, a
    // full table would be tried again at full speed.
    incoming->setEnabled(false);
    const bool outOfDescriptors = error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
    const int closed = outOfDescriptors ? closeIdlest(kCloseBatch) : 0;
    warn(QStringLiteral("port %1: cannot accept a connection: %2 (%3 connections open); closed %4 "
                        "that waited for their request; accepting again in %5 ms")
             .arg(server->serverPort())
             .arg(QString::fromLocal8Bit(std::strerror(error)))
             .arg(m_connections.size() + closed)
             .arg(closed)
             .arg(kAcceptRetryMs));
    QTimer::singleShot(kAcceptRetryMs, incoming, [incoming] { incoming->setEnabled(true); });
}

int NewsServer::closeIdlest(int count) {
    // Only connections still waiting for their request: one that has sent it is being answered.
    std::vector<HttpConnection *> idle;
    for (HttpConnection *connection : std::as_const(m_connections))
        if (connection->isWaitingForHead() && connection->isOpen())
            idle.push_back(connection);
    const auto end = idle.begin() + std::min<qsizetype>(count, qsizetype(idle.size()));
    std::partial_sort(idle.begin(), end, idle.end(), [](HttpConnection *a, HttpConnection *b) {
        return a->lastReceived() < b->lastReceived();
    });
    for (auto it = idle.begin(); it != end; ++it) {
        m_connections.remove(*it); // its descriptor is free now, its object goes later
        (*it)->abort();
    }
    return int(end - idle.begin());
}

void NewsServer::warn(const QString &message) {
    if (m_lastWarning.isValid() && m_lastWarning.elapsed() < kWarningIntervalMs)
        return;
    m_lastWarning.start();
    emit warning(message);
}

void NewsServer::handleHead(HttpConnection *connection, const QByteArray &head) {
    const std::optional<RequestHead> parsed = parseRequestHead(head);
    if (!parsed) {
        const QByteArray body = errorBody(400, "Bad Request");
        connection->sendResponse(400, baseHeaders("text/html", body.size()), body, false);
        log(connection->localPort(), "-", "-", "400", body.size());
        return;
    }
    const Request request{parsed->method, parsed->target, connection->localPort(), parsed->headers};
    const QPointer<HttpConnection> alive(connection);
    emit requestReceived(request);
    if (!alive)
        return; // a listener closed the server
    answer(connection, request);
}

void NewsServer::answer(HttpConnection *connection, const Request &request) {
    if (request.method != "GET" && request.method != "HEAD") {
        const QByteArray body = errorBody(405, "Method Not Allowed");
        Headers headers = baseHeaders("text/html", body.size());
        headers.append({QByteArrayLiteral("Allow"), QByteArrayLiteral("GET, HEAD")});
        respond(connection, request, 405, headers, body);
        return;
    }
    const QByteArray path = targetPath(request.target);
    if (m_pageSource) {
        const QPointer<HttpConnection> alive(connection);
        const QPointer<NewsServer> self(this);
        auto answerPage = [self, alive, request](const ServedPage &page) {
            if (!self || !alive)
                return;
            const Headers headers = withPageFields(baseHeaders({}, page.body.size()), page.headers());
            self->respond(alive, request, page.status, headers, page.body);
        };
        if (m_pageSource(path, answerPage))
            return;
    }
    answerFile(connection, request);
}

void NewsServer::answerFile(HttpConnection *connection, const Request &request) {
    const QByteArray path = targetPath(request.target);
    const ResolvedPath resolved = m_root.isEmpty() ? ResolvedPath{} : resolveRequestPath(m_root, path);
    switch (resolved.outcome) {
    case ResolvedPath::Outcome::File: {
        auto file = std::make_unique<QFile>(resolved.filePath);
        if (!file->open(QIODevice::ReadOnly))
            break;
        const qint64 size = file->size();
        const Headers headers = baseHeaders(mimeTypeForFile(resolved.filePath), size);
        const bool headOnly = request.method == "HEAD";
        connection->sendFile(headers, std::move(file), headOnly);
        log(request.port, request.method, request.target, "200", headOnly ? 0 : size);
        return;
    }
    case ResolvedPath::Outcome::AddSlash: {
        const QByteArray query = request.target.mid(path.size());
        const QByteArray body = errorBody(301, "Moved Permanently");
        Headers headers = baseHeaders("text/html", body.size());
        headers.append({"Location", slashedFolderPath(path) + query});
        respond(connection, request, 301, headers, body);
        return;
    }
    case ResolvedPath::Outcome::NotFound: {
        const QByteArray body = errorBody(404, "Not Found");
        respond(connection, request, 404, baseHeaders("text/html", body.size()), body);
        return;
    }
    case ResolvedPath::Outcome::Forbidden:
        break;
    }
    const QByteArray body = errorBody(403, "Forbidden");
    respond(connection, request, 403, baseHeaders("text/html", body.size()), body);
}

void NewsServer::respond(HttpConnection *connection, const Request &request, int status,
                         const Headers &headers, const QByteArray &body) {
    const bool headOnly = request.method == "HEAD";
    connection->sendResponse(status, headers, body, headOnly);
    log(request.port, request.method, request.target, QByteArray::number(status), headOnly ? 0 : body.size());
}

void NewsServer::log(quint16 port, const QByteArray &method, const QByteArray &target,
                     const QByteArray &status, qint64 bytes) {
    emit logged(QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(port)
                    .arg(QString::fromUtf8(method), QString::fromUtf8(target), QString::fromUtf8(status))
                    .arg(bytes));
}
