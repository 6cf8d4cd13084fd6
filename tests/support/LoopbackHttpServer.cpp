/*
 * Serves canned HTTP replies: each connection collects its bytes until parseRequest() finds a
 * whole request, which is recorded and answered with the response set at that moment. Everything
 * runs in slots and timers, so the test must keep its event loop turning for an answer to go out.
 */
#include "LoopbackHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

// Parses one complete request from the buffer; false while more bytes are needed.
bool parseRequest(const QByteArray& buffer, LoopbackHttpServer::Request& out) {
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) return false;
    // Splitting at the line feed leaves a carriage return on each line; the trimmed() calls below
    // remove it.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() < 2) return false;
    out.method = requestLine[0];
    out.target = requestLine[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            out.headers.insert(lines[i].left(colon).trimmed().toLower(),
                               lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = out.headers.value("content-length", "0").toLongLong();
    // The 4 is the blank line's "\r\n\r\n": with headerEnd 40 and 50 bytes buffered, 6 body bytes
    // are here, so a Content-Length of 10 waits for more.
    if (buffer.size() - headerEnd - 4 < length) return false;
    out.body = buffer.mid(headerEnd + 4, length);
    return true;
}

QByteArray statusText(int status) {
    return status >= 200 && status < 300 ? QByteArray("OK") : QByteArray("Status");
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer() {
    // Port 0 lets the system pick a free port, which baseUrl() then reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

QString LoopbackHttpServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void LoopbackHttpServer::serve(QTcpSocket* socket) {
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        Request request;
        if (!parseRequest(*buffer, request)) return;
        buffer->clear();
        m_requests.append(request);
        // Copied now, so a setResponse() during the delay affects later requests only.
        const Response response = m_response;
        // With the socket as context, the timer is dropped if the client hangs up and the socket
        // is deleted first.
        QTimer::singleShot(response.delay, socket, [socket, response] {
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " " +
                               statusText(response.status) + "\r\n";
            reply += "Content-Type: " + response.contentType + "\r\n";
            reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            for (const auto& [name, value] : response.headers)
                reply += name + ": " + value + "\r\n";
            reply += "Connection: close\r\n\r\n" + response.body;
            socket->write(reply);
            socket->disconnectFromHost();
        });
    });
}
