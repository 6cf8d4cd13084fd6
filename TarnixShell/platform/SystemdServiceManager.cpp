/*
 * Controls the user unit through systemctl and edits the environment drop-in beside it. Starting,
 * stopping and bouncing hand a list of commands to one coroutine that awaits them in turn; the
 * status query goes through the same systemctl wrapper, which logs failed launches and timeouts.
 * The environment methods read the drop-in, change its entries in memory and write the whole file
 * back. They run no systemctl, so a change reaches the service only after a reload and restart, as
 * start and bounce perform.
 */
#include "platform/SystemdServiceManager.h"

#include "platform/Paths.h"
#include "platform/SystemdDropIn.h"
#include "platform/SystemLog.h"
#include "platform/ToolRunner.h"

#include <QFileInfo>

namespace {
const QString dropInName = QStringLiteral("tarnix-shell-environment.conf");
const QString isActive = QStringLiteral("is-active");

// A run that did not complete gives no answer, so a failed query is not taken for a stopped
// service. Otherwise the printed word decides: "active" with its line break is true, while
// "inactive", "activating" and "failed" are false.
std::optional<bool> servingAnswer(const ToolRunner::Result& run) {
    if (!run.completed()) return std::nullopt;
    return run.output.trimmed() == "active";
}
} // namespace

QString SystemdServiceManager::unitPath() {
    return Paths::configHome() + QStringLiteral("/systemd/user/") + unitName;
}

QString SystemdServiceManager::dropInPath() {
    return unitPath() + QStringLiteral(".d/") + dropInName;
}

bool SystemdServiceManager::installed() const {
    return QFileInfo::exists(unitPath());
}

QCoro::Task<std::optional<bool>> SystemdServiceManager::serving(const QObject* owner) const {
    // Not a coroutine itself: the static one gets its own copies of the arguments and the timeout,
    // so the pending task does not read this object's members. The start, stop and bounce methods
    // work the same way.
    return servingQuery({isActive, unitName}, m_toolTimeout, owner);
}

QCoro::Task<std::optional<bool>>
SystemdServiceManager::servingQuery(QStringList arguments, std::chrono::milliseconds timeout,
                                    const QObject* owner) {
    co_return servingAnswer(co_await systemctl(std::move(arguments), timeout, owner));
}

QCoro::Task<bool> SystemdServiceManager::start() const {
    // The reload has to precede the restart, or systemd would start the service with the unit and
    // drop-in settings it loaded earlier. A restart also starts a unit that is not running.
    return systemctlSteps({{QStringLiteral("enable"), unitName},
                           {QStringLiteral("daemon-reload")},
                           {QStringLiteral("restart"), unitName}},
                          m_toolTimeout);
}

QCoro::Task<bool> SystemdServiceManager::stop() const {
    return systemctlSteps({{QStringLiteral("stop"), unitName}}, m_toolTimeout);
}

QCoro::Task<bool> SystemdServiceManager::bounce() const {
    return systemctlSteps({{QStringLiteral("stop"), unitName},
                           {QStringLiteral("daemon-reload")},
                           {QStringLiteral("enable"), unitName},
                           {QStringLiteral("restart"), unitName}},
                          m_toolTimeout);
}

QCoro::Task<bool> SystemdServiceManager::setEnvironment(QString key, QString value) const {
    SystemdDropIn::Contents contents = SystemdDropIn::read(dropInPath());
    bool replaced = false;
    auto& entries = contents.assignments;
    // The first entry with this key keeps its place and takes the new value, and later duplicates
    // go: setting A to 9 in A=1, B=2, A=3 leaves A=9, B=2.
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->first != key) {
            ++it;
        } else if (!replaced) {
            it->second = value;
            replaced = true;
            ++it;
        } else {
            it = entries.erase(it);
        }
    }
    if (!replaced) entries.append({key, value});
    // A leftover unset line would win over the assignment and cancel the value just set.
    contents.unset.removeAll(key);
    co_return SystemdDropIn::write(dropInPath(), contents);
}

// The unit may set the key itself (or an EnvironmentFile= may), so the drop-in always clears
// it, also when it never held an assignment of its own.
QCoro::Task<bool> SystemdServiceManager::removeEnvironment(QString key) const {
    SystemdDropIn::Contents contents = SystemdDropIn::read(dropInPath());
    const qsizetype removed = contents.assignments.removeIf(
        [&](const SystemdDropIn::Entry& entry) { return entry.first == key; });
    // With no assignment dropped and the key already cleared, the file is as wanted and is not
    // rewritten.
    if (removed == 0 && contents.unset.contains(key)) co_return true;
    if (!contents.unset.contains(key)) contents.unset.append(key);
    co_return SystemdDropIn::write(dropInPath(), contents);
}

QCoro::Task<bool> SystemdServiceManager::systemctlSteps(QList<QStringList> steps,
                                                        std::chrono::milliseconds timeout) {
    bool allCompleted = true;
    for (const QStringList& step : steps) {
        const ToolRunner::Result run = co_await systemctl(step, timeout);
        allCompleted = allCompleted && run.completed();
    }
    co_return allCompleted;
}

QCoro::Task<ToolRunner::Result> SystemdServiceManager::systemctl(QStringList arguments,
                                                                 std::chrono::milliseconds timeout,
                                                                 const QObject* owner) {
    const QStringList vector = QStringList{QStringLiteral("--user")} + arguments;
    ToolRunner::Result result = co_await ToolRunner::runAsync(
        Paths::tools().systemctl, vector, ToolRunner::Output::Merged, timeout, owner);
    if (result.abandoned) co_return result;
    // A non-zero exit is not logged here, because is-active also exits that way for a unit that is
    // merely stopped.
    if (!result.launched)
        SystemLog::error("tarnix: systemctl %@ failed: %@", vector.join(u' '), result.error);
    else if (result.timedOut)
        SystemLog::error("tarnix: systemctl %@ timed out after %.1fs; killed", vector.join(u' '),
                         std::chrono::duration<double>(timeout).count());
    co_return result;
}
