#include "core/maintenance/Uninstaller.h"

#include "core/account/EarningsHistory.h"
#include "core/base/AutostartSwitch.h"
#include "core/base/HttpClient.h"
#include "core/base/ProcessGroup.h"
#include "core/base/Text.h"
#include "core/base/UserDefaults.h"
#include "core/maintenance/Installation.h"
#include "platform/AtomicFile.h"
#include "platform/LoginItem.h"
#include "platform/Paths.h"
#include "platform/ProcessEnded.h"
#include "platform/SystemdServiceRemoval.h"
#include "platform/SystemLog.h"

#include <csignal>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <unistd.h>

namespace {

const QString scriptPath = QStringLiteral("/agent/uninstall");
const QString scriptName = QStringLiteral("uninstall.sh");

// Logs each line of the script's output and keeps the last one to name in a failure.
class OutputLog {
public:
    void add(const QByteArray& bytes) {
        const auto text = Text::decodeUtf8(bytes);
        if (!text || text->isEmpty()) return;
        SystemLog::lines(QStringLiteral("tarnix uninstall: "), *text);
        const QStringList lines = text->split(u'\n', Qt::SkipEmptyParts);
        for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
            if (it->trimmed().isEmpty()) continue;
            m_last = it->trimmed();
            break;
        }
    }
    QString withLastLine(const QString& reason) const {
        return m_last.isEmpty() ? reason : reason + QStringLiteral(": ") + m_last;
    }

private:
    QString m_last;
};

// The script in flight; there is one uninstall at a time.
QPointer<QProcess>& running() {
    static QPointer<QProcess> process;
    return process;
}

QString fetchFailure(const HttpResponse& response, const UninstallerConfig& config) {
    if (response.tooLarge)
        return QCoreApplication::translate("Uninstaller",
                                           "the uninstall script is larger than %1 bytes")
            .arg(config.maxScriptBytes);
    if (!response.received)
        return QCoreApplication::translate("Uninstaller",
                                           "couldn't download the uninstall script (%1)")
            .arg(response.error);
    return QCoreApplication::translate("Uninstaller", "the console answered HTTP %1")
        .arg(response.status);
}

// Hands its argument back unchanged, so that a caller can log and return in one expression;
// success logs nothing.
std::optional<QString> logged(std::optional<QString> failure) {
    if (failure) SystemLog::error("tarnix: uninstall failed: %@", *failure);
    return failure;
}

} // namespace

QCoro::Task<UninstallScript> Uninstaller::fetch(QString console, UninstallerConfig config) {
    HttpRequest request;
    request.url = QUrl(console + scriptPath);
    config.scriptDownload.applyTo(request);
    request.maxBodyBytes = config.maxScriptBytes;
    request.requireFramedBody = true;
    if (!request.url.isValid() || request.url.host().isEmpty())
        co_return UninstallScript{
            std::nullopt,
            *logged(QCoreApplication::translate("Uninstaller", "the console URL is not valid"))};
    const HttpResponse response = co_await HttpClient::send(request);
    if (!response.ok())
        co_return UninstallScript{std::nullopt, *logged(fetchFailure(response, config))};
    co_return UninstallScript{response.body, {}};
}

QCoro::Task<std::optional<QString>> Uninstaller::run(QByteArray script, UninstallerConfig config) {
    if (const auto failure = co_await runScript(std::move(script), config))
        co_return logged(failure);
    co_return logged(co_await removeLocalSetup(config));
}

QCoro::Task<std::optional<QString>> Uninstaller::runScript(QByteArray script,
                                                           UninstallerConfig config) {
    QTemporaryDir folder;
    const QString path = folder.filePath(scriptName);
    if (!folder.isValid())
        co_return QCoreApplication::translate("Uninstaller",
                                              "couldn't save the uninstall script (%1)")
            .arg(folder.errorString());
    if (const auto error = AtomicFile::write(path, script))
        co_return QCoreApplication::translate("Uninstaller",
                                              "couldn't save the uninstall script (%1)")
            .arg(*error);

    // Owned by the application, so that quitting mid-way ends the script with it.
    const QPointer<QProcess> owned = new QProcess(QCoreApplication::instance());
    const auto release = qScopeGuard([&owned] {
        if (owned) owned->deleteLater();
    });
    QProcess& process = *owned;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARNIX_UNPAIR"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProgram(config.shell);
    process.setArguments({path});
    // A group of its own, so that a script that hangs is stopped with whatever it started.
    ProcessGroup::lead(process);
    OutputLog output;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                     [&process, &output] { output.add(process.readAllStandardOutput()); });
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(static_cast<int>(config.startTimeout.count())))
        co_return QCoreApplication::translate("Uninstaller",
                                              "couldn't start the uninstall script (%1)")
            .arg(process.errorString());
    running() = owned;
    bool overdue = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &process, [&process, &overdue] {
        overdue = true;
        if (process.state() != QProcess::NotRunning)
            ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
    });
    deadline.start(config.scriptDeadline);
    co_await ProcessEnded{&process};
    running() = nullptr;
    if (!owned)
        co_return QCoreApplication::translate(
            "Uninstaller", "the uninstall script was stopped as the application quit");
    deadline.stop();
    process.disconnect();
    output.add(process.readAllStandardOutput());
    if (overdue)
        co_return output.withLastLine(
            QCoreApplication::translate(
                "Uninstaller", "the uninstall script did not finish within %1 s and was stopped")
                .arg(std::chrono::duration_cast<std::chrono::seconds>(config.scriptDeadline)
                         .count()));
    if (process.exitStatus() != QProcess::NormalExit)
        co_return output.withLastLine(
            QCoreApplication::translate("Uninstaller", "the uninstall script was killed"));
    if (process.exitCode() != 0)
        co_return output.withLastLine(
            QCoreApplication::translate("Uninstaller",
                                        "the uninstall script failed with exit status %1")
                .arg(process.exitCode()));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> Uninstaller::removeLocalSetup(UninstallerConfig config) {
    if (const auto error = LoginItem::remove())
        co_return QCoreApplication::translate("Uninstaller", "couldn't remove the login item (%1)")
            .arg(*error);
    AutostartSwitch::forgetEntry();
    co_return co_await SystemdServiceRemoval::remove(config.systemctlTimeout);
}

QString Uninstaller::ownerFilesFolder() {
    return QFileInfo(UserDefaults::standardPath()).path();
}

std::optional<QString> Uninstaller::removeOwnerFiles() {
    const QDir folder(ownerFilesFolder());
    const QStringList ours = {QFileInfo(UserDefaults::standardPath()).fileName() + u'*',
                              QFileInfo(EarningsHistory::standardPath()).fileName() + u'*'};
    // Files and links only: a folder of the same name is no file of ours.
    for (const QFileInfo& entry :
         folder.entryInfoList(ours, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!QFile::remove(entry.filePath())) {
            SystemLog::error("tarnix: couldn't remove %@", entry.filePath());
            return entry.filePath();
        }
    }
    QDir().rmdir(folder.path());
    return std::nullopt;
}

void Uninstaller::killRunning() {
    ProcessGroup::kill(running());
}

void Uninstaller::trashSelf() {
    trashInstallation(Installation::runningPrefix(), Installation::location());
}

bool Uninstaller::trashInstallation(const QString& prefix, const QString& installLocation) {
    const QString running = QFileInfo(prefix).canonicalFilePath();
    const QString installed = QFileInfo(installLocation).canonicalFilePath();
    // Canonical paths are compared, so a link to the installation counts as the installation. A
    // missing folder gives an empty path; without the first test, two missing folders would
    // compare equal.
    if (running.isEmpty() || running != installed) return false;
    // The home trash lives in the data folder; without that folder the file would go to a
    // trash at the top of the file system instead.
    QDir().mkpath(Paths::dataHome());
    return QFile::moveToTrash(running);
}
