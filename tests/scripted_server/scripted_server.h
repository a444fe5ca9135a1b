#pragma once
// The tests' HTTP server: the news server's own, serving files and pages as it does in use, plus
// what only a test needs: scripted answers for a path (misbehaving servers included), answers held
// back, and a record of every request. It is the product's server underneath so that the reader's
// tests meet the very server that serves it.
#include "newsd/news_server.h"

#include <QHash>
#include <QList>

class ScriptedServer : public NewsServer {
    Q_OBJECT
public:
    // A scripted answer for one path; it takes precedence over files and pages.
    struct Route {
        enum class Kind { Fixed, Hang, Garbage, Redirect, CloseImmediately, Endless };
        Kind kind = Kind::Fixed;
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        Headers headers; // extra headers; they replace defaults of the same name
        int intervalMs = 0;

        static Route fixed(int status, const QByteArray &contentType, const QByteArray &body,
                           const Headers &headers = {});
        static Route hang();                               // accept, read the request, never answer
        static Route garbage();                            // send bytes that are not HTTP, then close
        static Route redirect(const QByteArray &location); // 302 Found
        static Route closeImmediately();                   // close without a byte of answer
        // 200 without a length, then body written again and again, every intervalMs (0: as fast
        // as the client reads), until the client closes.
        static Route endless(const QByteArray &contentType, const QByteArray &body, int intervalMs);
    };
    // A Fixed route with an ETag or a Last-Modified header answers 304 Not Modified to a request
    // that names them in If-None-Match or If-Modified-Since.

    explicit ScriptedServer(QObject *parent = nullptr);

    // path is the request path without query, e.g. "/news.htm".
    void setRoute(const QByteArray &path, const Route &route);
    void removeRoute(const QByteArray &path);
    // Holds back the answer for path by ms milliseconds; 0 removes the delay.
    void setDelay(const QByteArray &path, int ms);

    QList<Request> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

protected:
    void answer(HttpConnection *connection, const Request &request) override;

private:
    void answerNow(HttpConnection *connection, const Request &request);
    void answerRoute(HttpConnection *connection, const Request &request, const Route &route);
    void streamEndlessly(HttpConnection *connection, const Request &request, const Route &route);

    QHash<QByteArray, Route> m_routes;
    QHash<QByteArray, int> m_delays;
    QList<Request> m_requests;
};

Q_DECLARE_METATYPE(ScriptedServer::Route)
