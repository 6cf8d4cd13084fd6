/*
 * Sends GET and POST requests to one base address and hands each result to a callback as a Reply.
 * Both kinds pass through request, which sets the common options, and track, which keeps the reply
 * in the pending list until it finishes. The waiting variants run the same asynchronous calls
 * inside a local event loop.
 */
#include "ConsoleClient.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>

namespace {

constexpr int requestTimeoutMs = 10000;

QString trimmedBase(const QString& base) {
    QString result = base.trimmed();
    // Paths are appended directly and begin with a slash, so a base ending in "//" would otherwise
    // give three in a row.
    while (result.endsWith(u'/'))
        result.chop(1);
    return result;
}

} // namespace

QJsonObject ConsoleClient::Reply::json() const {
    // A body that is not a JSON object gives an empty object, so callers can look up fields
    // without checking first.
    return QJsonDocument::fromJson(body).object();
}

QString ConsoleClient::Reply::errorDetail() const {
    if (!networkError.isEmpty()) return QStringLiteral("cannot reach the console: ") + networkError;
    const QJsonValue error = json().value(QStringLiteral("error"));
    if (error.isString() && !error.toString().trimmed().isEmpty()) return error.toString();
    const QString text = QString::fromUtf8(body).trimmed();
    if (!text.isEmpty()) return text;
    return QStringLiteral("the console answered HTTP %1").arg(status);
}

ConsoleClient::ConsoleClient(const QString& base, const QString& apiKey, QObject* parent)
    : QObject(parent)
    , m_base(trimmedBase(base))
    , m_apiKey(apiKey.toUtf8()) {
    m_network.setAutoDeleteReplies(true);
}

ConsoleClient::~ConsoleClient() {
    // Replies deleted with the manager never finish: end them here, without callbacks.
    for (const auto& reply : std::as_const(m_pending)) {
        if (!reply) continue;
        // Aborting emits finished, so the connection is cut first; otherwise the callback would
        // run during destruction.
        reply->disconnect(this);
        reply->abort();
    }
}

bool ConsoleClient::isUsableBase(const QString& base) {
    const QUrl url(trimmedBase(base), QUrl::StrictMode);
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") &&
           !url.host().isEmpty();
}

QNetworkRequest ConsoleClient::request(const QString& path) const {
    QNetworkRequest request(QUrl(m_base + path));
    request.setTransferTimeout(requestTimeoutMs);
    // Redirects are not followed: a 302 comes back as status 302, for which ok() is false, and the
    // bearer key is not sent on to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    if (!m_apiKey.isEmpty()) request.setRawHeader("Authorization", "Bearer " + m_apiKey);
    return request;
}

void ConsoleClient::get(const QString& path, Callback done) {
    track(m_network.get(request(path)), std::move(done));
}

void ConsoleClient::post(const QString& path, const QJsonObject& body, Callback done) {
    QNetworkRequest req = request(path);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    track(m_network.post(req, QJsonDocument(body).toJson(QJsonDocument::Compact)), std::move(done));
}

void ConsoleClient::track(QNetworkReply* reply, Callback done) {
    m_pending.append(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
        // The reply leaves the list before the callback runs, so busy() no longer counts it there.
        m_pending.removeAll(reply);
        Reply result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        // An HTTP error status is an answer, not a transport failure.
        if (reply->error() != QNetworkReply::NoError && result.status == 0)
            result.networkError = reply->errorString();
        done(result);
    });
}

ConsoleClient::Reply ConsoleClient::wait(const std::function<void(Callback)>& start) {
    Reply result;
    // Quitting a loop that has not started has no effect, so this flag prevents an endless wait if
    // the callback has already run.
    bool finished = false;
    QEventLoop loop;
    start([&](const Reply& reply) {
        result = reply;
        finished = true;
        loop.quit();
    });
    // The transfer timeout ends every request, so this loop always returns.
    if (!finished) loop.exec();
    return result;
}

ConsoleClient::Reply ConsoleClient::getAndWait(const QString& path) {
    return wait([&](Callback done) { get(path, std::move(done)); });
}

ConsoleClient::Reply ConsoleClient::postAndWait(const QString& path, const QJsonObject& body) {
    return wait([&](Callback done) { post(path, body, std::move(done)); });
}
