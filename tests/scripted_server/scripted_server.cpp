#include "scripted_server.h"

#include "newsd/http_connection.h"

#include <QTimer>

namespace {

QByteArray normalizedPath(const QByteArray &path) {
    return path.startsWith('/') ? path : '/' + path;
}

// A conditional request for what the route's validators say the client already has.
bool notModified(const NewsServer::Request &request, const NewsServer::Headers &routeHeaders) {
    const QByteArray etag = headerValue(routeHeaders, "ETag");
    const QByteArray lastModified = headerValue(routeHeaders, "Last-Modified");
    const QByteArray ifNoneMatch = request.header("If-None-Match");
    if (!etag.isEmpty() && !ifNoneMatch.isEmpty())
        return ifNoneMatch == etag || ifNoneMatch == "*";
    return !lastModified.isEmpty() && request.header("If-Modified-Since") == lastModified;
}

// The route's headers after the defaults, replacing those of the same name.
NewsServer::Headers routeHeaders(const ScriptedServer::Route &route) {
    NewsServer::Headers headers;
    if (!route.contentType.isEmpty())
        headers.append({"Content-Type", route.contentType});
    headers.append({"Content-Length", QByteArray::number(route.body.size())});
    headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache")});
    headers.append({QByteArrayLiteral("Connection"), QByteArrayLiteral("close")});
    for (const auto &[name, value] : route.headers) {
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

constexpr char GarbageRaw[] = "\x16\x03\x01 not http at all \xff\xfe\x00\x01\r\n\r\n";
const QByteArray GarbageBytes(GarbageRaw, sizeof GarbageRaw - 1);

} // namespace

ScriptedServer::Route ScriptedServer::Route::fixed(int status, const QByteArray &contentType,
                                                   const QByteArray &body, const Headers &headers) {
    return {Kind::Fixed, status, contentType, body, headers, 0};
}

ScriptedServer::Route ScriptedServer::Route::hang() {
    return {Kind::Hang, 0, {}, {}, {}, 0};
}

ScriptedServer::Route ScriptedServer::Route::garbage() {
    return {Kind::Garbage, 0, {}, {}, {}, 0};
}

ScriptedServer::Route ScriptedServer::Route::redirect(const QByteArray &location) {
    return {Kind::Redirect, 302, "text/html", {}, {{"Location", location}}, 0};
}

ScriptedServer::Route ScriptedServer::Route::closeImmediately() {
    return {Kind::CloseImmediately, 0, {}, {}, {}, 0};
}

ScriptedServer::Route ScriptedServer::Route::endless(const QByteArray &contentType, const QByteArray &body,
                                                     int intervalMs) {
    return {Kind::Endless, 200, contentType, body, {}, intervalMs};
}

ScriptedServer::ScriptedServer(QObject *parent) : NewsServer(parent) {
    connect(this, &NewsServer::requestReceived, this,
            [this](const Request &request) { m_requests.append(request); });
}

void ScriptedServer::setRoute(const QByteArray &path, const Route &route) {
    m_routes.insert(normalizedPath(path), route);
}

void ScriptedServer::removeRoute(const QByteArray &path) {
    m_routes.remove(normalizedPath(path));
}

void ScriptedServer::setDelay(const QByteArray &path, int ms) {
    if (ms > 0)
        m_delays.insert(normalizedPath(path), ms);
    else
        m_delays.remove(normalizedPath(path));
}

void ScriptedServer::answer(HttpConnection *connection, const Request &request) {
    const int delay = m_delays.value(targetPath(request.target), 0);
    if (delay > 0)
        QTimer::singleShot(delay, connection,
                           [this, connection, request] { answerNow(connection, request); });
    else
        answerNow(connection, request);
}

void ScriptedServer::answerNow(HttpConnection *connection, const Request &request) {
    const auto route = m_routes.constFind(targetPath(request.target));
    if (route != m_routes.cend() && (request.method == "GET" || request.method == "HEAD"))
        answerRoute(connection, request, *route);
    else
        NewsServer::answer(connection, request);
}

void ScriptedServer::answerRoute(HttpConnection *connection, const Request &request, const Route &route) {
    switch (route.kind) {
    case Route::Kind::Fixed:
        if (notModified(request, route.headers)) {
            Headers headers{{"Content-Length", "0"}, {"Connection", "close"}};
            for (const auto &[name, value] : route.headers)
                if (name.compare("ETag", Qt::CaseInsensitive) == 0 ||
                    name.compare("Last-Modified", Qt::CaseInsensitive) == 0)
                    headers.append({name, value});
            respond(connection, request, 304, headers, {});
            return;
        }
        Q_FALLTHROUGH();
    case Route::Kind::Redirect:
        respond(connection, request, route.status, routeHeaders(route), route.body);
        return;
    case Route::Kind::Hang:
        log(request.port, request.method, request.target, "hang", 0);
        return;
    case Route::Kind::Garbage:
        connection->sendRawAndClose(GarbageBytes);
        log(request.port, request.method, request.target, "garbage", GarbageBytes.size());
        return;
    case Route::Kind::CloseImmediately:
        connection->closeNow();
        log(request.port, request.method, request.target, "closed", 0);
        return;
    case Route::Kind::Endless:
        streamEndlessly(connection, request, route);
        return;
    }
}

void ScriptedServer::streamEndlessly(HttpConnection *connection, const Request &request, const Route &route) {
    connection->startStream(200, {{"Content-Type", route.contentType}, {"Connection", "close"}});
    log(request.port, request.method, request.target, "endless", 0);
    const QByteArray body = route.body.isEmpty() ? QByteArray(4096, ' ') : route.body;
    if (route.intervalMs > 0) {
        auto *timer = new QTimer(connection);
        connect(timer, &QTimer::timeout, connection, [connection, body] { connection->writeToStream(body); });
        timer->start(route.intervalMs);
        return;
    }
    // As fast as the client takes it, with no more than a few chunks waiting in the socket.
    auto feed = [connection, body] {
        while (connection->isOpen() && connection->bytesToWrite() < 4 * body.size() + 65536)
            connection->writeToStream(body);
    };
    connect(connection, &HttpConnection::drained, connection, feed);
    feed();
}
