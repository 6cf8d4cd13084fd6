/*
 * Takes the user service away: disables and stops the unit, deletes its drop-in and unit file,
 * then has systemd reload. A failing systemctl is only logged and the removal goes on; a file that
 * cannot be deleted ends it with a reason for the caller.
 */
#include "platform/SystemdServiceRemoval.h"

#include "platform/Paths.h"
#include "platform/SystemdServiceManager.h"
#include "platform/SystemLog.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// Bounds the blocking wait for fork and exec; a tool that cannot start fails at once.
constexpr int startTimeoutMs = 5000;

// The arguments are taken by value so that the coroutine owns them while it is suspended.
QCoro::Task<> systemctl(QStringList arguments, std::chrono::milliseconds timeout) {
    const QStringList vector = QStringList{QStringLiteral("--user")} + arguments;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(Paths::tools().systemctl, vector, QIODevice::ReadOnly);
    QString failure;
    // This wait blocks the thread, for five seconds at most; the wait for the tool to finish
    // suspends the coroutine instead.
    if (!process.waitForStarted(startTimeoutMs)) {
        failure = process.errorString();
    } else if (!co_await qCoro(process).waitForFinished(timeout)) {
        process.kill();
        process.waitForFinished(startTimeoutMs);
        failure = QStringLiteral("timed out");
    } else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        failure = QString::fromUtf8(process.readAll()).trimmed();
    }
    if (!failure.isNull())
        SystemLog::error("tarnix: systemctl %@ failed: %@", vector.join(u' '), failure);
}

// Deletes the file if it is there; the reason when it stays.
std::optional<QString> removeFile(const QString& path) {
    QFile file(path);
    // exists() follows links, so a dangling link would look absent; the link itself is tested
    // first and then removed.
    if (!QFileInfo(path).isSymLink() && !file.exists()) return std::nullopt;
    if (!file.remove())
        return QCoreApplication::translate("SystemdServiceRemoval", "cannot remove %1: %2")
            .arg(path, file.errorString());
    return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<QString>>
SystemdServiceRemoval::remove(std::chrono::milliseconds timeout) {
    const QString unit = SystemdServiceManager::unitPath();
    const QString dropIn = SystemdServiceManager::dropInPath();
    const bool installed = QFileInfo::exists(unit);
    if (!installed && !QFileInfo::exists(dropIn)) co_return std::nullopt;
    const QStringList disable{QStringLiteral("disable"), QStringLiteral("--now"),
                              SystemdServiceManager::unitName};
    // Must come before the deletion, as systemctl reads the unit file to find which links to undo.
    if (installed) co_await systemctl(disable, timeout);
    // If the drop-in cannot be removed the unit file stays, so a later call still finds the
    // service installed and tries everything again.
    const QStringList files{dropIn, unit};
    for (const QString& path : files)
        if (const auto failure = removeFile(path)) co_return failure;
    // The folder goes only when nothing of the owner's is left in it.
    QDir().rmdir(QFileInfo(dropIn).absolutePath());
    // Only after the files are gone does a reload make the manager forget them.
    const QStringList reload{QStringLiteral("daemon-reload")};
    co_await systemctl(reload, timeout);
    co_return std::nullopt;
}
