#include "core/base/HttpClient.h"

#include <algorithm>
#include <coroutine>
#include <memory>
#include <optional>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <utility>

namespace {

const char* const redirectRefused = QT_TRANSLATE_NOOP("HttpClient", "redirect to %1 refused");
const char* const deadlinePassed =
    QT_TRANSLATE_NOOP("HttpClient", "no complete answer within %1 s");
const char* const brokenOff =
    QT_TRANSLATE_NOOP("HttpClient", "the answer broke off before its end (%1)");
const char* const tooSlow =
    QT_TRANSLATE_NOOP("HttpClient", "slower than %1 bytes a second over %2 s");
const char* const shortBody =
    QT_TRANSLATE_NOOP("HttpClient", "the answer ended after %1 of its %2 bytes");
const char* const unframedBody = QT_TRANSLATE_NOOP(
    "HttpClient",
    "the answer gave no length, so a cut-off body could not be told from a whole one");

QString translated(const char* text) {
    return QCoreApplication::translate("HttpClient", text);
}

// HTTP/2 frames every body by the end of its stream, with or without a length; a reset stream or
// a lost connection fails the transfer below, so a reply that finished cleanly is whole.
bool framed(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::Http2WasUsedAttribute).toBool() ||
           reply.hasRawHeader("Content-Length") ||
           reply.rawHeader("Transfer-Encoding").toLower().contains("chunked");
}

// The announced length of an unencoded body, when it announced one. Over HTTP/1 Qt holds a body
// to it; over HTTP/2 it does not, and a stream may end cleanly short of it.
std::optional<qint64> announcedLength(const QNetworkReply& reply) {
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity") return std::nullopt;
    bool valid = false;
    const qint64 length = reply.rawHeader("Content-Length").trimmed().toLongLong(&valid);
    return valid && length >= 0 ? std::optional(length) : std::nullopt;
}

bool carriesCredential(const HttpRequest& request) {
    for (const auto& header : request.headers) {
        const QByteArray name = header.first.toLower();
        if (name == "authorization" || name == "cookie") return true;
    }
    return false;
}

int effectivePort(const QUrl& url) {
    // Fills in the default port, so that an https URL without a port equals one that names 443.
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           effectivePort(a) == effectivePort(b);
}

// A line break in a value would end the header and start another one of the sender's choosing.
bool safeHeaderValue(const QByteArray& value) {
    return std::none_of(value.begin(), value.end(), [](char c) {
        // Unsigned, so that bytes from 0x80 up are not mistaken for values below 0x20; a tab is
        // allowed.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7f;
    });
}

// Resumes when the reply finishes, or when it is deleted with its manager at exit, which never
// emits finished and would otherwise leave the awaiting task suspended for ever.
struct Settled {
    QNetworkReply* reply;

    bool await_ready() const { return reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting) const {
        // finished is normally followed by destroyed, and resuming a coroutine twice is undefined.
        // The flag is shared because the slots can outlive this awaiter.
        auto resumed = std::make_shared<bool>(false);
        const auto resume = [waiting, resumed] {
            if (std::exchange(*resumed, true)) return;
            waiting.resume();
        };
        QObject::connect(reply, &QNetworkReply::finished, reply, resume);
        QObject::connect(reply, &QObject::destroyed, resume);
    }
    void await_resume() const {}
};

} // namespace

// A credential is tied to the origin of the first request, not to the previous hop, so a chain of
// redirects cannot carry it elsewhere step by step. Without one another host is allowed, but a
// step from https to http is not.
bool HttpClient::redirectAllowed(const QUrl& origin, const QUrl& from, const QUrl& to,
                                 bool withCredential) {
    const QString scheme = to.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    if (from.scheme() == QLatin1String("https") && scheme != QLatin1String("https")) return false;
    return !withCredential || sameOrigin(origin, to);
}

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
    // abort can emit signals that lead back here; the flags set before it make the nested call
    // return.
    if (stream.tooLarge || stream.writeError || !reply->isOpen()) return;
    const QByteArray chunk = reply->readAll();
    // The chunk that crosses the limit is not written: with a limit of 100 and 90 written, 20 more
    // bytes stop the transfer and the sink keeps its 90, an incomplete body.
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

// Fails the transfer when a window passes with fewer bytes than the rate asks for. Counted from
// the answer's headers, so a server slow to begin is left to the stall timeout.
void watchRate(QNetworkReply* reply, const HttpRequest& request,
               std::shared_ptr<bool> tooSlowSeen) {
    if (request.minBytesPerSecond <= 0 || request.rateWindow.count() <= 0) return;
    const qint64 needed = request.minBytesPerSecond * request.rateWindow.count() / 1000;
    auto* window = new QTimer(reply);
    window->setInterval(request.rateWindow);
    auto received = std::make_shared<qint64>(0);
    auto atWindowStart = std::make_shared<qint64>(0);
    QObject::connect(reply, &QNetworkReply::downloadProgress, window,
                     [received](qint64 bytes, qint64) { *received = bytes; });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, window,
                     [window, received, atWindowStart] {
                         *atWindowStart = *received;
                         window->start();
                     });
    QObject::connect(window, &QTimer::timeout, reply,
                     [reply, needed, received, atWindowStart, tooSlowSeen] {
                         if (reply->isFinished()) return;
                         if (*received - *atWindowStart < needed) {
                             *tooSlowSeen = true;
                             reply->abort();
                             return;
                         }
                         *atWindowStart = *received;
                     });
}

} // namespace

QNetworkAccessManager& HttpClient::shared() {
    // The application object owns the manager and deletes it at exit; the pointer then turns null,
    // and a later call makes a new one.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

void HttpClient::shutDown() {
    const QPointer<QNetworkAccessManager> manager = &shared();
    for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>())
        reply->abort();
    // Now, not with the application object: by then Qt's network thread may already have
    // stopped without releasing what the aborted transfers held.
    delete manager.data();
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    for (const auto& header : request.headers) {
        if (!safeHeaderValue(header.second)) {
            HttpResponse refused;
            refused.error = translated(
                QT_TRANSLATE_NOOP("HttpClient", "a header value holds a control character"));
            co_return refused;
        }
    }
    QNetworkRequest networkRequest(request.url);
    networkRequest.setTransferTimeout(static_cast<int>(request.timeout.count()));
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // Compressed answers reach us without their length; a body that must be framed comes as is.
    if (request.requireFramedBody) networkRequest.setRawHeader("Accept-Encoding", "identity");
    // Qt would carry every header, the credential included, to wherever a redirect points.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::UserVerifiedRedirectPolicy);

    QPointer<QNetworkReply> reply =
        shared().sendCustomRequest(networkRequest, request.method, request.body);
    auto refusedTarget = std::make_shared<std::optional<QUrl>>();
    QObject::connect(
        reply, &QNetworkReply::redirected, reply,
        [reply, refusedTarget, origin = request.url,
         withCredential = carriesCredential(request)](const QUrl& target) {
            const QUrl to = reply->url().resolved(target);
            if (HttpClient::redirectAllowed(origin, reply->url(), to, withCredential)) {
                emit reply->redirectAllowed();
                return;
            }
            *refusedTarget = to;
            reply->abort();
        });
    // A reset HTTP/2 stream may end a 200 answer with a server-side error code, or with none at
    // all (a reset with NO_ERROR): only the signal tells.
    const auto errorSignalled = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::errorOccurred, reply,
                     [errorSignalled](QNetworkReply::NetworkError) { *errorSignalled = true; });
    const auto stream = std::make_shared<Stream>();
    if (request.sink) {
        reply->setReadBufferSize(streamBufferBytes);
        QObject::connect(reply, &QNetworkReply::readyRead, reply,
                         [reply, sink = request.sink, limit = request.maxBodyBytes, stream] {
                             pump(reply, sink, limit, *stream);
                         });
    } else {
        const qint64 limit = request.maxBodyBytes;
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [reply, limit, stream](qint64 received, qint64) {
                             if (received <= limit) return;
                             stream->tooLarge = true;
                             reply->abort();
                         });
    }
    const auto tooSlowSeen = std::make_shared<bool>(false);
    watchRate(reply, request, tooSlowSeen);
    auto deadlineHit = std::make_shared<bool>(false);
    QTimer::singleShot(request.deadline, reply, [reply, deadlineHit] {
        *deadlineHit = true;
        reply->abort();
    });
    co_await Settled{reply.data()};

    HttpResponse response;
    if (!reply) co_return response;
    if (request.sink) pump(reply, request.sink, request.maxBodyBytes, *stream);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool aborted = reply->error() == QNetworkReply::OperationCanceledError;
    response.received = status.isValid() && !aborted;
    response.status = status.toInt();
    if (reply->isOpen()) response.body = reply->readAll();
    response.error = reply->errorString();
    if (*refusedTarget)
        response.error = translated(redirectRefused)
                             .arg((*refusedTarget)
                                      ->toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath |
                                                        QUrl::RemoveQuery | QUrl::RemoveFragment));
    if (*deadlineHit)
        response.error =
            translated(deadlinePassed)
                .arg(std::chrono::duration_cast<std::chrono::seconds>(request.deadline).count());
    if (*tooSlowSeen)
        response.error = translated(tooSlow)
                             .arg(request.minBytesPerSecond)
                             .arg(std::chrono::duration<double>(request.rateWindow).count());
    if (reply->error() == QNetworkReply::TimeoutError || aborted) response.received = false;
    // A transfer cut short (connection closed before the announced length) carries a status
    // line but not the whole body.
    if (reply->error() > QNetworkReply::NoError &&
        reply->error() < QNetworkReply::ContentAccessDenied)
        response.received = false;
    // An error beside a success status is a transfer that broke, not the server's answer.
    if (response.received && response.status >= 200 && response.status <= 299 &&
        (*errorSignalled || reply->error() != QNetworkReply::NoError)) {
        response.received = false;
        response.error = translated(brokenOff).arg(reply->errorString());
    }
    const qint64 bodyBytes = request.sink ? stream->written : response.body.size();
    if (const auto length = announcedLength(*reply);
        request.requireFramedBody && response.received && length && *length != bodyBytes) {
        response.received = false;
        response.error = translated(shortBody).arg(bodyBytes).arg(*length);
    }
    if (request.requireFramedBody && response.received && !framed(*reply)) {
        response.received = false;
        response.error = translated(unframedBody);
    }
    // A body that arrived in one piece skips the progress check above.
    if (response.body.size() > request.maxBodyBytes) response.tooLarge = true;
    if (stream->writeError) response.error = *stream->writeError;
    if (stream->tooLarge) response.tooLarge = true;
    if (response.tooLarge || stream->writeError) response.received = false;
    reply->deleteLater();
    co_return response;
}
