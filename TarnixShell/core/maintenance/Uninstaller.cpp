#include "core/maintenance/Uninstaller.h"

#include "core/base/HttpClient.h"
#include "core/base/Text.h"
#include "core/maintenance/Installation.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

const QString scriptPath = QStringLiteral("/agent/uninstall");
const QString scriptName = QStringLiteral("uninstall.sh");

void logOutput(const QString& text) {
    if (!text.isEmpty()) SystemLog::log("tarnix uninstall: %@", text);
}

std::optional<QString> fetchFailure(const HttpResponse& response) {
    if (!response.received) return response.error;
    if (!response.ok()) return QStringLiteral("download failed (HTTP %1)").arg(response.status);
    return std::nullopt;
}

} // namespace

QCoro::Task<> Uninstaller::run(QString console, UninstallerConfig config) {
    HttpRequest request;
    request.url = QUrl(console + scriptPath);
    request.timeout = config.downloadStallTimeout;
    request.maxBodyBytes = config.maxScriptBytes;
    if (!request.url.isValid() || request.url.host().isEmpty()) {
        logOutput(QStringLiteral("invalid console URL"));
        co_return;
    }
    const HttpResponse response = co_await HttpClient::send(request);
    if (const auto failure = fetchFailure(response)) {
        logOutput(*failure);
        co_return;
    }

    QTemporaryDir folder;
    const QString script = folder.filePath(scriptName);
    QSaveFile file(script);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write(response.body) != response.body.size() || !file.commit()) {
        SystemLog::log("tarnix: uninstaller failed to launch: %@", file.errorString());
        co_return;
    }

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARNIX_UNPAIR"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProgram(config.shell);
    process.setArguments({script});
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [&process] {
        if (const auto text = Text::decodeUtf8(process.readAllStandardOutput())) logOutput(*text);
    });
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(static_cast<int>(config.startTimeout.count()))) {
        SystemLog::log("tarnix: uninstaller failed to launch: %@", process.errorString());
        co_return;
    }
    if (process.state() != QProcess::NotRunning) co_await qCoro(&process, &QProcess::finished);
    process.disconnect();
    if (const auto text = Text::decodeUtf8(process.readAllStandardOutput())) logOutput(*text);
}

void Uninstaller::trashSelf() {
    trashInstallation(Installation::runningPrefix(), Installation::location());
}

bool Uninstaller::trashInstallation(const QString& prefix, const QString& installLocation) {
    const QString running = QFileInfo(prefix).canonicalFilePath();
    const QString installed = QFileInfo(installLocation).canonicalFilePath();
    if (running.isEmpty() || running != installed) return false;
    // The home trash lives in the data folder; without that folder the file would go to a
    // trash at the top of the file system instead.
    QDir().mkpath(Paths::dataHome());
    return QFile::moveToTrash(running);
}
