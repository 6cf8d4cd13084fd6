#include "core/base/HttpClient.h"

#include <algorithm>
#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

QNetworkAccessManager& HttpClient::shared() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

namespace {

// A line break in a value would end the header and start another one of the sender's choosing.
bool safeHeaderValue(const QByteArray& value) {
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7f;
    });
}

} // namespace

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    for (const auto& header : request.headers) {
        if (!safeHeaderValue(header.second)) {
            HttpResponse refused;
            refused.error = QStringLiteral("a header value holds a control character");
            co_return refused;
        }
    }
    QNetworkRequest networkRequest(request.url);
    networkRequest.setTransferTimeout(static_cast<int>(request.timeout.count()));
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    QPointer<QNetworkReply> reply =
        shared().sendCustomRequest(networkRequest, request.method, request.body);
    if (request.maxBodyBytes >= 0) {
        const qint64 limit = request.maxBodyBytes;
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [reply, limit](qint64 received, qint64) {
                             if (received > limit) reply->abort();
                         });
    }
    co_await qCoro(reply.data()).waitForFinished();

    HttpResponse response;
    if (!reply) co_return response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool aborted = reply->error() == QNetworkReply::OperationCanceledError;
    response.received = status.isValid() && !aborted;
    response.status = status.toInt();
    response.body = reply->readAll();
    response.error = reply->errorString();
    if (reply->error() == QNetworkReply::TimeoutError || aborted) response.received = false;
    // A transfer cut short (connection closed before the announced length) carries a status
    // line but not the whole body.
    if (reply->error() > QNetworkReply::NoError &&
        reply->error() < QNetworkReply::ContentAccessDenied)
        response.received = false;
    // A body that arrived in one piece skips the progress check above.
    if (request.maxBodyBytes >= 0 && response.body.size() > request.maxBodyBytes)
        response.received = false;
    reply->deleteLater();
    co_return response;
}
