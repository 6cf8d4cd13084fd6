/*
 * Finds leftover agents that match an Identity and ends them in two rounds. reap gets them from
 * findStrays, which returns a ProcessHandle for each match, and it uses these same handles for
 * signalling, polling and the final kill, so no process is looked up again by number. It suspends
 * between polls, so the caller's event loop keeps running.
 */
#include "core/supervision/StrayAgentReaper.h"

#include "platform/ProcessHandle.h"
#include "platform/SystemLog.h"

#include <csignal>
#include <QCoreApplication>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <unistd.h>
#include <vector>

namespace {

const QByteArray agentCommand = QByteArrayLiteral("agent");
const QByteArray serveCommand = QByteArrayLiteral("serve");

// Opened before the process is examined, so what was examined is what gets signalled.
std::vector<ProcessHandle> findStrays(const StrayAgentReaper::Identity& ours) {
    const qint64 own = QCoreApplication::applicationPid();
    std::vector<ProcessHandle> strays;
    for (const qint32 pid : ProcessTable::ids()) {
        // The application itself and other users' processes are ruled out before a handle is
        // opened or an entry read.
        if (pid == own || ProcessTable::owner(pid) != ours.owner) continue;
        ProcessHandle handle(pid);
        // The process may have ended since the ids were listed.
        if (!handle.valid()) continue;
        const auto entry = ProcessTable::read(pid);
        if (entry && StrayAgentReaper::isStray(*entry, ours)) strays.push_back(std::move(handle));
    }
    return strays;
}

bool allExited(const std::vector<ProcessHandle>& processes) {
    for (const ProcessHandle& process : processes)
        if (!process.exited()) return false;
    return true;
}

} // namespace

StrayAgentReaper::Identity StrayAgentReaper::identity(const QString& binary, const QString& home) {
    // canonicalFilePath() is empty when the file does not exist; the path is then used as given.
    const QString resolved = QFileInfo(binary).canonicalFilePath();
    return {::getuid(), resolved.isEmpty() ? binary : resolved, QDir::cleanPath(home)};
}

bool StrayAgentReaper::isStray(const ProcessTable::Entry& process, const Identity& ours) {
    // The size check guards the two indexed arguments. A process whose home is unknown is not a
    // stray.
    return process.owner == ours.owner && !ours.executable.isEmpty() &&
           process.executable == ours.executable && process.arguments.size() >= 3 &&
           process.arguments[1] == agentCommand && process.arguments[2] == serveCommand &&
           process.home && QDir::cleanPath(QFile::decodeName(*process.home)) == ours.home;
}

QCoro::Task<> StrayAgentReaper::reap(Identity ours, Timing timing) {
    const std::vector<ProcessHandle> strays = findStrays(ours);
    if (strays.empty()) co_return;
    QStringList ids;
    for (const ProcessHandle& stray : strays)
        ids.append(QString::number(stray.pid()));
    SystemLog::warning("tarnix: reaping %d stray agent process(es) before spawn: %@",
                       static_cast<int>(strays.size()), ids.join(u','));
    for (const ProcessHandle& stray : strays)
        stray.signal(SIGTERM);
    const QDeadlineTimer deadline(timing.grace);
    // Ends as soon as all have exited; otherwise the grace bounds it.
    while (!allExited(strays) && !deadline.hasExpired())
        co_await QCoro::sleepFor(timing.poll);
    // Sent without a further wait, so a killed process may still be going away when the task
    // finishes.
    for (const ProcessHandle& stray : strays)
        if (!stray.exited()) stray.signal(SIGKILL);
}
