#include "core/maintenance/BugReport.h"

#include "core/account/SessionStore.h"
#include "core/base/HttpClient.h"
#include "core/base/Text.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

const QString uploadPath = QStringLiteral("/api/agent/bug-report");
constexpr int startTimeoutMs = 10000;

QString fileUrl(const QString& path) {
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

std::optional<QString> ticketId(const HttpResponse& response) {
    if (!response.ok()) return std::nullopt;
    const QJsonValue id = QJsonDocument::fromJson(response.body).object().value("ticketId");
    return id.isString() ? std::optional(id.toString()) : std::nullopt;
}

} // namespace

std::optional<QString> BugReport::generateBugReportBundle(const BugReportConfig& config) {
    const auto binary = config.locateBinary ? config.locateBinary() : std::nullopt;
    if (!binary) return std::nullopt;
    QProcess process;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), Paths::home());
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(*binary, {QStringLiteral("agent"), QStringLiteral("diag")}, QIODevice::ReadOnly);
    if (!process.waitForStarted(startTimeoutMs)) {
        SystemLog::log("tarnix: diag bundle generation failed: %@", process.errorString());
        return std::nullopt;
    }
    if (!process.waitForFinished(static_cast<int>(config.diagTimeout.count()))) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    const auto output = Text::decodeUtf8(process.readAllStandardOutput());
    if (!output) return std::nullopt;
    const QString path = Text::trimWhitespace(*output);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

QCoro::Task<std::optional<QString>> BugReport::sendBugReport(std::optional<QString> note,
                                                             BugReportConfig config) {
    const auto bundle = generateBugReportBundle(config);
    if (!bundle) co_return std::nullopt;
    const QString fallback = fileUrl(*bundle);

    const auto session = SessionStore::load();
    if (!session || !session->apiKey || !session->apiBase) co_return fallback;
    const QUrl url(*session->apiBase + uploadPath);
    if (!url.isValid() || url.host().isEmpty()) co_return fallback;
    QFile file(*bundle);
    if (!file.open(QIODevice::ReadOnly)) co_return fallback;

    HttpRequest request;
    request.url = url;
    request.method = "POST";
    request.timeout = config.uploadTimeout;
    request.body = file.readAll();
    request.headers = {{"Authorization", "Bearer " + session->apiKey->toUtf8()},
                       {"Content-Type", "application/gzip"}};
    if (note && !note->isEmpty()) request.headers.append({"X-Tarnix-Note", note->toUtf8()});
    const HttpResponse response = co_await HttpClient::send(request);
    co_return ticketId(response).value_or(fallback);
}
