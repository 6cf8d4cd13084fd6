#pragma once

#include <chrono>
#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class QIODevice;
class QNetworkAccessManager;

struct HttpRequest {
    QUrl url;
    QByteArray method{"GET"};
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Without any byte arriving for this long the transfer fails.
    std::chrono::milliseconds timeout{10000};
    // The whole exchange must end within this, however steadily a server drips.
    std::chrono::milliseconds deadline{60000};
    // Once the answer has begun, every rateWindow must bring at least this many bytes a second
    // (averaged over the window) while the body is still coming; 0 leaves the rate free.
    qint64 minBytesPerSecond = 0;
    std::chrono::milliseconds rateWindow{30000};
    // A larger body aborts the transfer.
    qint64 maxBodyBytes = 1024 * 1024;
    // For a body that will be run or installed: one whose end is only the connection's end
    // (HTTP/1 without Content-Length or chunks) is refused, since a reset cannot be told from
    // that end. An HTTP/2 stream is framed by its own end; a reset stream fails.
    bool requireFramedBody = false;
    // When set, the body is written here as it arrives instead of being kept in the response,
    // and the limit above counts the bytes written. A failed write aborts the transfer.
    QIODevice* sink = nullptr;
};

struct HttpResponse {
    // An HTTP status line and the whole body arrived; false for connection failures, time-outs,
    // aborts and bodies cut short.
    bool received = false;
    int status = 0;
    QByteArray body;
    QString error;
    // The body went past the request's limit.
    bool tooLarge = false;

    bool ok() const { return received && status >= 200 && status <= 299; }
};

// The process-wide HTTP client. Requests never retry; failures come back as values.
// Redirects are followed only to http or https, never from https to http, and a request that
// carries a credential (Authorization or Cookie) only within its own scheme, host and port;
// a refused redirect fails the request.
class HttpClient {
public:
    static QCoro::Task<HttpResponse> send(HttpRequest request);

    // `origin` is the request's own URL, `from` the hop that answered with the redirect.
    static bool redirectAllowed(const QUrl& origin, const QUrl& from, const QUrl& to,
                                bool withCredential);

    // One manager for the whole process, owned by the application object.
    static QNetworkAccessManager& shared();
    // Ends every request in flight as aborted, so that the tasks awaiting them finish, and
    // lets the manager go; for quit, after which no reply would ever finish. A later request
    // gets a new manager.
    static void shutDown();
};
