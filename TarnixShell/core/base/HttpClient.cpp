#include "core/base/HttpClient.h"

#include <memory>
#include <optional>
#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

// Qt keeps at most this much of a streamed body before handing it over.
constexpr qint64 streamBufferBytes = 256 * 1024;

struct Stream {
    qint64 written = 0;
    bool tooLarge = false;
    std::optional<QString> writeError;
};

// Moves what has arrived into the sink; stops the transfer at the limit or a failed write.
void pump(QNetworkReply* reply, QIODevice* sink, qint64 limit, Stream& stream) {
    if (stream.tooLarge || stream.writeError || !reply->isOpen()) return;
    const QByteArray chunk = reply->readAll();
    if (limit >= 0 && stream.written + chunk.size() > limit) {
        stream.tooLarge = true;
        reply->abort();
        return;
    }
    if (sink->write(chunk) != chunk.size()) {
        stream.writeError = sink->errorString();
        reply->abort();
        return;
    }
    stream.written += chunk.size();
}

} // namespace

QNetworkAccessManager& HttpClient::shared() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    QNetworkRequest networkRequest(request.url);
    networkRequest.setTransferTimeout(static_cast<int>(request.timeout.count()));
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    QPointer<QNetworkReply> reply =
        shared().sendCustomRequest(networkRequest, request.method, request.body);
    const auto stream = std::make_shared<Stream>();
    if (request.sink) {
        reply->setReadBufferSize(streamBufferBytes);
        QObject::connect(reply, &QNetworkReply::readyRead, reply,
                         [reply, sink = request.sink, limit = request.maxBodyBytes, stream] {
                             pump(reply, sink, limit, *stream);
                         });
    } else if (request.maxBodyBytes >= 0) {
        const qint64 limit = request.maxBodyBytes;
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [reply, limit, stream](qint64 received, qint64) {
                             if (received <= limit) return;
                             stream->tooLarge = true;
                             reply->abort();
                         });
    }
    co_await qCoro(reply.data()).waitForFinished();

    HttpResponse response;
    if (!reply) co_return response;
    if (request.sink) pump(reply, request.sink, request.maxBodyBytes, *stream);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool aborted = reply->error() == QNetworkReply::OperationCanceledError;
    response.received = status.isValid() && !aborted;
    response.status = status.toInt();
    if (reply->isOpen()) response.body = reply->readAll();
    response.error = reply->errorString();
    if (reply->error() == QNetworkReply::TimeoutError || aborted) response.received = false;
    // A transfer cut short (connection closed before the announced length) carries a status
    // line but not the whole body.
    if (reply->error() > QNetworkReply::NoError &&
        reply->error() < QNetworkReply::ContentAccessDenied)
        response.received = false;
    // A body that arrived in one piece skips the progress check above.
    if (request.maxBodyBytes >= 0 && response.body.size() > request.maxBodyBytes)
        response.tooLarge = true;
    if (stream->writeError) response.error = *stream->writeError;
    if (stream->tooLarge) response.tooLarge = true;
    if (response.tooLarge || stream->writeError) response.received = false;
    reply->deleteLater();
    co_return response;
}
