#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QCoroTask>

#include <chrono>

class QNetworkAccessManager;

struct HttpRequest {
    QUrl url;
    QByteArray method{"GET"};
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Without any byte arriving for this long the transfer fails.
    std::chrono::milliseconds timeout{10000};
    // A larger body aborts the transfer; negative means no limit.
    qint64 maxBodyBytes = -1;
};

struct HttpResponse {
    // An HTTP status line and the whole body arrived; false for connection failures, time-outs,
    // aborts and bodies cut short.
    bool received = false;
    int status = 0;
    QByteArray body;
    QString error;

    bool ok() const { return received && status >= 200 && status <= 299; }
};

// The process-wide HTTP client. Requests never retry; failures come back as values.
class HttpClient {
public:
    static QCoro::Task<HttpResponse> send(HttpRequest request);

    // One manager for the whole process, owned by the application object.
    static QNetworkAccessManager& shared();
};
