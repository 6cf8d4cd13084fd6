/*
 * Runs the agent's diagnostic command, takes the path it prints as the bundle, and posts that
 * bundle to the console under the stored session's key. generateBugReportBundle turns a failed run
 * into a sentence for the owner, and sendBugReport awaits it first and passes such a failure on
 * unchanged. Once there is a path, later trouble is no longer reported as a failure: a missing
 * session, an unusable address, an unreadable bundle or a refused upload yields the bundle's file
 * URL in place of a ticket id.
 */
#include "core/maintenance/BugReport.h"

#include "core/account/SessionStore.h"
#include "core/base/HttpClient.h"
#include "core/base/Text.h"
#include "core/supervision/AgentCommand.h"
#include "platform/BoundedFile.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

namespace {

const QString uploadPath = QStringLiteral("/api/agent/bug-report");

QString fileUrl(const QString& path) {
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

// A body that is not JSON parses to an empty object, so it ends as none just like a missing or
// non-string id.
std::optional<QString> ticketId(const HttpResponse& response) {
    if (!response.ok()) return std::nullopt;
    const QJsonValue id = QJsonDocument::fromJson(response.body).object().value("ticketId");
    return id.isString() ? std::optional(id.toString()) : std::nullopt;
}

// Why the diagnostic command gave no output to read, if it did not.
std::optional<QString> commandFailure(const AgentCommand::Outcome& outcome,
                                      std::chrono::milliseconds timeout) {
    using Kind = AgentCommand::Outcome::Kind;
    switch (outcome.kind) {
    case Kind::failedToStart:
        return BugReport::Texts::couldNotStart().arg(outcome.error);
    case Kind::skipped:
        return BugReport::Texts::alreadyRunning();
    case Kind::timedOut:
        // The cast drops fractions: 120000 ms is shown as 120, 1500 ms as 1.
        return BugReport::Texts::timedOut().arg(
            std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
    case Kind::finished:
        break;
    }
    // Must come before the test for non-zero, which would otherwise report a negative status as an
    // exit status.
    if (outcome.status < 0) return BugReport::Texts::crashed();
    if (outcome.status != 0) return BugReport::Texts::exitStatus().arg(outcome.status);
    return std::nullopt;
}

} // namespace

// The config is taken by value, so the coroutine holds its own copy and can still read diagTimeout
// after the await.
QCoro::Task<BugReport::Outcome> BugReport::generateBugReportBundle(BugReportConfig config) {
    const auto binary = config.locateBinary ? config.locateBinary() : std::nullopt;
    if (!binary) co_return Outcome{std::nullopt, Texts::agentNotFound()};
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), Paths::home());
    AgentCommand::Request request;
    request.program = *binary;
    request.arguments = {QStringLiteral("agent"), QStringLiteral("diag")};
    request.environment = environment;
    // The whole output is read as a path, so a warning on standard error must not be mixed into
    // it.
    request.mergeStandardError = false;
    request.timeout = config.diagTimeout;
    request.kind = request.arguments.join(u' ');
    const AgentCommand::Outcome outcome = co_await AgentCommand::run(std::move(request));
    if (outcome.kind == AgentCommand::Outcome::Kind::failedToStart)
        SystemLog::error("tarnix: diag bundle generation failed: %@", outcome.error);
    if (const auto failure = commandFailure(outcome, config.diagTimeout))
        co_return Outcome{std::nullopt, *failure};
    const auto output = Text::decodeUtf8(outcome.output);
    if (!output) co_return Outcome{std::nullopt, Texts::notText()};
    const QString path = Text::trimWhitespace(*output);
    if (path.isEmpty()) co_return Outcome{std::nullopt, Texts::noOutput()};
    co_return Outcome{path, {}};
}

namespace {

// A header is one line: the note's line breaks and other control characters become spaces.
QString oneLine(QString note) {
    for (QChar& c : note)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = u' ';
    return note;
}

} // namespace

QCoro::Task<BugReport::Outcome> BugReport::sendBugReport(std::optional<QString> note,
                                                         BugReportConfig config) {
    const Outcome bundle = co_await generateBugReportBundle(config);
    if (!bundle.value) co_return bundle;
    // Prepared before the upload is tried, so that each early exit below can return it.
    const Outcome fallback{fileUrl(*bundle.value), {}};

    const auto session = SessionStore::load();
    if (!session || !session->apiKey || !session->apiBase) co_return fallback;
    const QUrl url(*session->apiBase + uploadPath);
    // With an empty base the URL is just the upload path, which QUrl accepts as valid; only the
    // host check stops it.
    if (!url.isValid() || url.host().isEmpty()) co_return fallback;
    // The path came from the agent's output: only a regular file of a sane size is sent.
    const auto body = BoundedFile::read(*bundle.value, config.maxBundleBytes);
    if (!body) co_return fallback;

    HttpRequest request;
    request.url = url;
    request.method = "POST";
    request.timeout = config.uploadTimeout;
    request.deadline = config.uploadDeadline;
    request.body = *body;
    request.headers = {{"Authorization", "Bearer " + session->apiKey->toUtf8()},
                       {"Content-Type", "application/gzip"}};
    if (note && !note->isEmpty())
        request.headers.append({"X-Tarnix-Note", oneLine(*note).toUtf8()});
    const HttpResponse response = co_await HttpClient::send(request);
    // A successful reply without a string ticket id also ends in the fallback.
    if (const auto ticket = ticketId(response)) co_return Outcome{*ticket, {}};
    co_return fallback;
}
