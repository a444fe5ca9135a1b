#include "recording_server.h"

#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

QByteArray RecordingServer::Request::header(QByteArrayView name) const {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

RecordingServer::RecordingServer(const QHostAddress &address, quint16 port, const QSslConfiguration &tls,
                                 QObject *parent)
    : QObject(parent) {
    if (tls.localCertificate().isNull()) {
        m_server = new QTcpServer(this);
    } else {
        auto *server = new QSslServer(this);
        server->setSslConfiguration(tls);
        m_server = server;
    }
    m_server->listen(address, port);
    // Pending once accepted, or for TLS once the handshake is done.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            ++m_connections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

bool RecordingServer::isListening() const {
    return m_server->isListening();
}

quint16 RecordingServer::port() const {
    return m_server->serverPort();
}

void RecordingServer::setAnswer(const QByteArray &path, const Answer &answer) {
    m_answers.insert(path, answer);
}

RecordingServer::Answer RecordingServer::page(const QByteArray &body, const QByteArray &contentType) {
    Answer answer;
    answer.headers = {{"Content-Type", contentType}};
    answer.body = body;
    return answer;
}

RecordingServer::Answer RecordingServer::redirect(const QByteArray &location) {
    Answer answer;
    answer.status = 302;
    answer.headers = {{"Location", location}};
    return answer;
}

void RecordingServer::readRequest(QTcpSocket *socket) {
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.remove(0, end + 4);
    Request request;
    const QList<QByteArray> requestLine = lines.takeFirst().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append(qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
    }
    m_requests.append(request);
    const QByteArray path = QUrl::fromEncoded(request.target).path(QUrl::FullyEncoded).toLatin1();
    Answer notFound = page("not here", "text/plain");
    notFound.status = 404;
    respond(socket, m_answers.value(path, notFound));
}

void RecordingServer::respond(QTcpSocket *socket, const Answer &answer) {
    if (answer.hang)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\nConnection: close\r\n";
    for (const auto &[name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    if (answer.sized)
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    socket->write(head + "\r\n" + answer.body);
    socket->disconnectFromHost();
}
