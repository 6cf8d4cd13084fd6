#pragma once

#include <chrono>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QTcpServer>

// A tiny HTTP/1.1 server on 127.0.0.1 for tests that need to see exactly what the client
// sent (request line, headers, body) or to answer something no real server would. Runs on
// the test's own event loop.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType{"application/json"};
        std::chrono::milliseconds delay{0};
        // Further header lines, e.g. {"Location", url} for a redirect.
        QList<QPair<QByteArray, QByteArray>> headers{};
    };

    LoopbackHttpServer();

    QString baseUrl() const;
    void setResponse(Response response) { m_response = std::move(response); }
    const QList<Request>& requests() const { return m_requests; }

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    Response m_response;
    QList<Request> m_requests;
};
