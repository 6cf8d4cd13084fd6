/*
 * Pairs this machine with a console by a device code. It asks for a code, prints a link for the
 * owner to open, then polls with that code until the console approves, refuses or the time runs
 * out. Approval is turned into a session and saved, and only then is success reported. Values from
 * the console are clamped or checked before use, and temporary failures while polling do not end
 * the wait.
 */
#include "PairCommand.h"

#include "AgentSession.h"
#include "ConsoleClient.h"
#include "Output.h"

#include <algorithm>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {

constexpr int usageStatus = 2;
constexpr qint64 defaultIntervalMs = 1000;
constexpr qint64 minIntervalMs = 50;
constexpr qint64 maxIntervalMs = 10000;
constexpr qint64 defaultExpiryMs = 600000;
constexpr qint64 maxExpiryMs = 3600000;

// Waits in an event loop rather than blocking the thread, so Qt events are still handled
// meanwhile.
void sleepFor(qint64 ms) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

// With limits 50 and 10000, the number 20 becomes 50 and 60000 becomes 10000. A missing value or
// one sent as a string gives the fallback.
qint64 clamped(const QJsonValue& value, qint64 fallback, qint64 low, qint64 high) {
    return value.isDouble() ? std::clamp(static_cast<qint64>(value.toDouble()), low, high)
                            : fallback;
}

// The link the owner opens: the console's own page when it names a web page there, else the
// approval page built from the console address.
QString approvalLink(const QString& console, const QString& offered, const QString& code) {
    // The offered link is used only if it is a web address, its path contains the approval page
    // and its code equals ours. Any other value, including an empty one, falls through to the
    // built link.
    const QUrl url(offered, QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") &&
        url.path().contains(QStringLiteral("/devices/new")) &&
        QUrlQuery(url).queryItemValue(QStringLiteral("code")) == code)
        return url.toString(QUrl::FullyEncoded);
    QUrl built(console + QStringLiteral("/devices/new"));
    built.setQuery(QUrlQuery{{QStringLiteral("code"), code}});
    return built.toString(QUrl::FullyEncoded);
}

std::optional<AgentSession> sessionFrom(const QJsonObject& approved, const QString& console) {
    AgentSession session{approved.value(QStringLiteral("did")).toString(),
                         approved.value(QStringLiteral("handle")).toString(),
                         approved.value(QStringLiteral("apiKey")).toString(),
                         approved.value(QStringLiteral("apiBase")).toString()};
    // All three are needed for a usable session, so an approval lacking one is rejected before
    // anything is saved.
    if (session.did.isEmpty() || session.handle.isEmpty() || session.apiKey.isEmpty())
        return std::nullopt;
    // A missing or unusable API address falls back to the console that approved the pairing.
    if (!ConsoleClient::isUsableBase(session.apiBase)) session.apiBase = console;
    return session;
}

} // namespace

int PairCommand::run(const QStringList& arguments) {
    QString console;
    if (arguments.size() == 2 && arguments[0] == u"--console") console = arguments[1];
    if (console.isEmpty()) {
        Output::error(QStringLiteral("usage: tarnix agent pair --console URL"));
        return usageStatus;
    }
    if (!ConsoleClient::isUsableBase(console)) {
        Output::error(QStringLiteral("\"%1\" is not an http or https address").arg(console));
        return usageStatus;
    }
    return pair(console);
}

int PairCommand::pair(const QString& consoleUrl) {
    ConsoleClient client(consoleUrl, {});
    // This is the trimmed form without trailing slashes, so paths can be appended to it.
    const QString console = client.base();
    const ConsoleClient::Reply started = client.postAndWait(QStringLiteral("/api/device/code"), {});
    const QString code = started.json().value(QStringLiteral("code")).toString();
    // A successful answer without a code is a failure too, as there would be nothing to approve or
    // poll with.
    if (!started.ok() || code.isEmpty()) {
        Output::error(
            QStringLiteral("could not start pairing: ") +
            (started.ok() ? QStringLiteral("the console sent no code") : started.errorDetail()));
        return 1;
    }
    const QJsonObject offer = started.json();
    const qint64 interval = clamped(offer.value(QStringLiteral("intervalMs")), defaultIntervalMs,
                                    minIntervalMs, maxIntervalMs);
    // The interval is the lower limit: with an interval of 5000 and an offered expiry of 1000, the
    // expiry becomes 5000. That leaves time for at least one poll.
    const qint64 expiry =
        clamped(offer.value(QStringLiteral("expiresInMs")), defaultExpiryMs, interval, maxExpiryMs);
    const QString link =
        approvalLink(console, offer.value(QStringLiteral("verificationUrl")).toString(), code);
    Output::line(QStringLiteral("To sign in, open this link in your browser and approve this "
                                "machine:\n  %1\nCode: %2\nWaiting for approval ...")
                     .arg(link, code));

    QElapsedTimer clock;
    clock.start();
    const QJsonObject body{{QStringLiteral("code"), code}};
    QString lastProblem;
    // The time is checked only between polls, so a request begun just before expiry may finish
    // after it and still be accepted.
    while (clock.elapsed() < expiry) {
        const ConsoleClient::Reply reply =
            client.postAndWait(QStringLiteral("/api/device/token"), body);
        const QString status = reply.json().value(QStringLiteral("status")).toString();
        // Both the HTTP status and the word must match here, whereas either one is enough for the
        // refusals below.
        if (reply.status == 200 && status == u"approved") {
            const auto session = sessionFrom(reply.json(), console);
            if (!session) {
                Output::error(
                    QStringLiteral("the console approved but sent an incomplete session"));
                return 1;
            }
            if (!session->save()) {
                Output::error(QStringLiteral("cannot write %1").arg(AgentSession::path()));
                return 1;
            }
            Output::line(QStringLiteral("✓ signed in as %1").arg(session->handle));
            return 0;
        }
        if (reply.status == 403 || status == u"denied") {
            Output::error(QStringLiteral("pairing was denied"));
            return 1;
        }
        if (reply.status == 410 || status == u"expired") {
            Output::error(QStringLiteral("the pairing code expired"));
            return 1;
        }
        if (reply.status == 404 || status == u"unknown") {
            Output::error(QStringLiteral("the console does not know this pairing code"));
            return 1;
        }
        // Pending, or a passing failure: keep asking until the code expires.
        if (reply.status != 202 && reply.errorDetail() != lastProblem) {
            // Remembering the last text prints a repeated problem once in a row. A 202 answer is
            // the normal pending state and prints nothing.
            lastProblem = reply.errorDetail();
            Output::error(QStringLiteral("still waiting: ") + lastProblem);
        }
        // The pause follows failed requests as well, so an unreachable console is not asked in a
        // tight loop.
        sleepFor(interval);
    }
    Output::error(QStringLiteral("the pairing code expired"));
    return 1;
}
