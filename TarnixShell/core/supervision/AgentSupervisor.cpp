/*
 * Drives the provider agent either through the service manager or as a child process, asking at
 * each call whether the service is installed. Starts and stops pass through switchTo, which queues
 * them at a gate and drops overtaken ones. In child mode a start goes through spawnChild, which
 * clears strays, to launch, and an unexpected end comes back through handleExit, which schedules
 * the next spawnChild. m_intentionalStop and m_generation tie these together: after each wait or
 * timer the code checks them, or a guarded pointer to this object, before it acts. In service mode
 * settings are written into the service's environment, and m_serviceServing caches the manager's
 * last answer.
 */
#include "core/supervision/AgentSupervisor.h"

#include "core/base/OwnedDelay.h"
#include "core/base/Text.h"
#include "core/base/Utf8ChunkDecoder.h"
#include "core/maintenance/BugReport.h"
#include "core/models/ModelManager.h"
#include "core/supervision/AgentStderrRelay.h"
#include "core/supervision/StrayAgentReaper.h"
#include "platform/Bundle.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QString developmentBuild = QStringLiteral("provider/target/release/tarnix");
// The bundle folder counts as the first level. From /w/a/b/c/d/e the six rounds test e, d, c, b, a
// and w, and the search ends there.
constexpr int developmentLevels = 6;

namespace Env {
// childEnvironment and the service edits share these names, so both modes hand the agent the same
// variables. The advisor is the exception: a child gets it as an argument, the service as a
// variable.
const QString serveStart = QStringLiteral("TARNIX_SERVE_START");
const QString serveEnd = QStringLiteral("TARNIX_SERVE_END");
const QString modelSchedules = QStringLiteral("TARNIX_MODEL_SCHEDULES");
const QString console = QStringLiteral("TARNIX_CONSOLE");
const QString advisor = QStringLiteral("TARNIX_ADVISOR");
const QString machineLabel = QStringLiteral("TARNIX_MACHINE_LABEL");
} // namespace Env

// A folder also carries the executable bit, hence the isFile test. The result is absolute, so a
// relative path still names the same file if the working folder changes later.
std::optional<QString> executable(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable()) return std::nullopt;
    return info.absoluteFilePath();
}

// Null reads as not running. A process that is still starting counts as running.
bool running(const QProcess* process) {
    return process && process->state() != QProcess::NotRunning;
}

// What one channel holds. read(size) hands over the pipe read's own buffer when it holds all
// of it, where readAll() copies it into a new one.
QByteArray takeAvailable(QProcess* process, QProcess::ProcessChannel channel) {
    process->setReadChannel(channel);
    return process->read(process->bytesAvailable());
}

} // namespace

AgentSupervisor::AgentSupervisor(QObject* parent)
    : AgentSupervisor(Options{}, parent) {}

// The initializers read m_options, not options, which has been moved from by then; this relies on
// m_options being declared first. A service manager passed in is kept by reference and must
// outlive this object.
AgentSupervisor::AgentSupervisor(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_service(m_options.serviceManager ? *m_options.serviceManager : ServiceManager::platform())
    , m_restartBackoff(m_options.policy.initialBackoff)
    , m_stderrLog(m_options.stderrLogCap)
    , m_switchGate(this) {
    // Filled in once here, so later code can call it without a test; calling an empty
    // std::function throws.
    if (!m_options.modelSchedulesJson)
        m_options.modelSchedulesJson = &ModelManager::modelSchedulesEnvJSON;
}

AgentSupervisor::~AgentSupervisor() = default;

bool AgentSupervisor::launchAgentInstalled() const {
    return m_service.installed();
}

QCoro::Task<> AgentSupervisor::start() {
    co_await switchTo(true);
}

QCoro::Task<> AgentSupervisor::stop() {
    co_await switchTo(false);
}

// Starts and stops run one at a time, so that one never acts on what another left half done,
// and the last request decides: one that a later request has overtaken while it waited is
// dropped. A stop still holds back at once a launch that waits for strays, and a restart.
QCoro::Task<> AgentSupervisor::switchTo(bool run) {
    // The number is taken before the wait and compared after it. If a start (1) holds the gate
    // while a stop (2) and a start (3) wait, the stop finds the counter at 3 and is dropped, and
    // only request 3 acts.
    const quint64 request = ++m_switchRequests;
    // This cannot wait for the gate: a start that is awaiting the reaper holds it and would launch
    // first. The flag stops that launch when the reaper returns, and the new generation disarms a
    // pending restart timer.
    if (!run && !m_service.installed()) {
        m_intentionalStop = true;
        ++m_generation;
    }
    // Awaited as a statement of its own: GCC 12 mishandles this awaitable inside a condition.
    const bool entered = co_await m_switchGate.enter();
    // Only a request that entered may leave the gate, so this returns before the leave() below.
    if (!entered) co_return;
    QPointer self(this);
    if (request == m_switchRequests) {
        if (run)
            co_await startNow();
        else
            co_await stopNow();
    }
    // The gate is a member, so it is gone if this object was destroyed during the await.
    if (self) m_switchGate.leave();
}

QCoro::Task<> AgentSupervisor::startNow() {
    if (m_service.installed()) {
        co_await afterServiceChange(m_service.start());
        co_return;
    }
    co_await spawnChild();
}

// Ends the child by increasingly forceful signals, polling between them without blocking the event
// loop. The gate is held throughout, so a start requested meanwhile launches only after this
// returns.
QCoro::Task<> AgentSupervisor::stopNow() {
    if (m_service.installed()) {
        co_await afterServiceChange(m_service.stop());
        co_return;
    }
    // Set before any signal goes out, because handleExit would otherwise take the exit for a crash
    // and schedule a restart. switchTo skipped this if the service was still installed when it
    // looked.
    m_intentionalStop = true;
    ++m_generation;
    // handleExit schedules the process for deletion, so it can vanish during the awaits below; the
    // guarded pointer then reads as null and as not running.
    QPointer<QProcess> process = m_process;
    if (!process) co_return;
    QPointer self(this);
    // SIGINT, then SIGTERM, then SIGKILL: an agent deaf to both must not keep serving while
    // the menu says it stopped.
    const auto& policy = m_options.policy;
    for (const auto& [number, grace] :
         {std::pair{SIGINT, policy.stopGrace}, std::pair{SIGTERM, policy.stopTermGrace},
          std::pair{SIGKILL, policy.killWait}}) {
        if (!running(process)) break;
        ::kill(static_cast<pid_t>(process->processId()), number);
        // Each signal gets a full grace of its own, and the poll ends early once the child is
        // gone.
        const QDeadlineTimer deadline(grace);
        while (running(process) && !deadline.hasExpired()) {
            co_await OwnedDelay{this, policy.stopPoll};
            if (!self) co_return;
        }
    }
    // Normally handleExit has already cleared this. A child that outlasted even the last wait is
    // let go here, so that a later start is not refused; its eventual exit is then only logged.
    if (process && m_process == process) m_process = nullptr;
}

void AgentSupervisor::stopSynchronously() {
    if (m_service.installed()) return;
    // A start still waiting its turn must not launch after the quit.
    ++m_switchRequests;
    // The flag, the generation and the null m_process are set before any wait, since
    // waitForFinished can emit finished and so run handleExit. That then returns before it counts
    // a crash or schedules a restart. Its deleteLater is deferred, so the pointers collected below
    // stay valid.
    m_intentionalStop = true;
    ++m_generation;
    m_process = nullptr;
    // Also a child an earlier stop left handling its SIGTERM: destroying a running QProcess
    // kills it outright.
    QList<QProcess*> children;
    // launch makes each QProcess a direct child of this object, so this also finds those m_process
    // no longer points to.
    for (QProcess* child : findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
        if (running(child)) children.append(child);
    const auto& policy = m_options.policy;
    // One deadline covers all the children, so a step takes no longer with two than with one. With
    // a grace of 3 s, if the first child ends after 2 s the second has 1 s left.
    const auto signalAndWait = [&](int number, std::chrono::milliseconds grace) {
        for (QProcess* child : children)
            if (running(child)) ::kill(static_cast<pid_t>(child->processId()), number);
        const QDeadlineTimer deadline(grace);
        for (QProcess* child : children)
            if (running(child)) child->waitForFinished(static_cast<int>(deadline.remainingTime()));
    };
    signalAndWait(SIGINT, policy.syncStopGrace);
    signalAndWait(SIGTERM, policy.quitTermGrace);
    signalAndWait(SIGKILL, policy.killWait);
}

// The change must be over before the question is put, or the answer could describe the state
// before it.
QCoro::Task<> AgentSupervisor::afterServiceChange(QCoro::Task<bool> change) {
    QPointer self(this);
    co_await std::move(change);
    if (self) co_await self->refreshServiceServing();
}

// In service mode this reads false until a first query has answered, and a change may show only on
// a later call.
bool AgentSupervisor::isServing() {
    if (!m_service.installed()) return running(m_process);
    queryServiceInBackground();
    return m_serviceServing;
}

void AgentSupervisor::queryServiceInBackground() {
    if (m_serviceQueryRunning) return;
    m_serviceQueryRunning = true;
    // The lambda captures nothing on purpose: it is a temporary, and captures would be gone once
    // the coroutine resumed. Parameters are kept in the coroutine's own frame.
    [](QPointer<AgentSupervisor> self, const ServiceManager& service,
       quint64 generation) -> QCoro::Task<> {
        const std::optional<bool> serving = co_await service.serving(self);
        if (!self) co_return;
        // Cleared even when the answer is stale, or no background query could ever start again.
        self->m_serviceQueryRunning = false;
        // A query begun at generation 4 is ignored if a refresh has raised it to 5 meanwhile,
        // since it may have asked before a start or stop took effect.
        if (generation == self->m_serviceGeneration)
            self->m_serviceServing = serving.value_or(false);
    }(this, m_service, m_serviceGeneration);
}

// A query that could not ask the service manager reads as not serving. Its generation makes
// any query begun before it stale.
QCoro::Task<> AgentSupervisor::refreshServiceServing() {
    QPointer self(this);
    const quint64 generation = ++m_serviceGeneration;
    const std::optional<bool> serving = co_await m_service.serving();
    // When two refreshes overlap, only the one begun last stores its answer, whichever finishes
    // first.
    if (self && generation == m_serviceGeneration) m_serviceServing = serving.value_or(false);
}

std::optional<QString> AgentSupervisor::locateBinary() {
    return locateBinary(Bundle::prefix());
}

namespace {

BugReportConfig bugReportConfig() {
    BugReportConfig config;
    // Passed as a function, so the binary is looked up when the report asks for it and by the same
    // search a launch uses.
    config.locateBinary = [] { return AgentSupervisor::locateBinary(); };
    return config;
}

} // namespace

QCoro::Task<BugReport::Outcome> AgentSupervisor::generateBugReportBundle() {
    return BugReport::generateBugReportBundle(bugReportConfig());
}

QCoro::Task<BugReport::Outcome> AgentSupervisor::sendBugReport(std::optional<QString> note) {
    return BugReport::sendBugReport(std::move(note), bugReportConfig());
}

std::optional<QString> AgentSupervisor::locateBinary(const QString& bundleDir) {
    // A variable that names nothing executable is not an error; the search goes on with the
    // installed locations.
    if (qEnvironmentVariableIsSet("TARNIX_PROVIDER_BIN")) {
        if (auto found = executable(qEnvironmentVariable("TARNIX_PROVIDER_BIN"))) return found;
    }
    if (auto found = executable(bundleDir + QStringLiteral("/lib/tarnix/tarnix"))) return found;
    if (auto found = executable(Paths::home() + QStringLiteral("/.local/bin/tarnix"))) return found;
    QDir dir(bundleDir);
    for (int level = 0; level < developmentLevels; ++level) {
        if (auto found = executable(dir.filePath(developmentBuild))) return found;
        if (!dir.cdUp()) break;
    }
    return std::nullopt;
}

QStringList AgentSupervisor::childArguments(const Settings& settings) {
    return {QStringLiteral("agent"), QStringLiteral("serve"), QStringLiteral("--advisor"),
            settings.advisorUrl()};
}

QProcessEnvironment
AgentSupervisor::childEnvironment(const Settings& settings,
                                  const std::optional<QString>& modelSchedulesJson) {
    const QString home = Paths::home();
    QProcessEnvironment env;
    // The environment starts empty, so a variable the agent comes to need must be added here even
    // if this application has it set.
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("PATH"),
               home + QStringLiteral("/.local/bin:/usr/bin:/bin:/usr/sbin:/sbin"));
    env.insert(QStringLiteral("TARNIX_LOG"), QStringLiteral("info"));
    env.insert(Env::console, settings.consoleBaseUrl());
    env.insert(QStringLiteral("TARNIX_PYTHON_VENV"), home + QStringLiteral("/.tarnix/python"));
    env.insert(QStringLiteral("RUST_BACKTRACE"), QStringLiteral("full"));
    // A value of only spaces and tabs counts as unset and leaves the variable out, rather than
    // handing the agent a blank one.
    const QString models = Text::trimSpacesAndTabs(settings.inferenceModels());
    if (!models.isEmpty()) env.insert(QStringLiteral("TARNIX_INFERENCE_MODELS"), models);
    const QString machine = Text::trimSpacesAndTabs(settings.machineLabel());
    if (!machine.isEmpty()) env.insert(Env::machineLabel, machine);
    // The two hours go in together or not at all; applySchedule keeps the same rule for the
    // service.
    if (settings.scheduleLimited()) {
        env.insert(Env::serveStart, QString::number(settings.idleStart()));
        env.insert(Env::serveEnd, QString::number(settings.idleEnd()));
    }
    if (modelSchedulesJson) env.insert(Env::modelSchedules, *modelSchedulesJson);
    return env;
}

// Reached both from startNow, inside the gate, and from the restart timer, outside it. m_process
// and m_reaping are what keep the two from launching two agents.
QCoro::Task<> AgentSupervisor::spawnChild() {
    if (m_process) co_return;
    // Cleared before the m_reaping test, so that a start arriving during a reap also revives a
    // launch that a stop had called off.
    m_intentionalStop = false;
    // The launch under way, once the strays have gone, serves this start too.
    if (m_reaping) co_return;
    // Looked up before the reaping, which needs the path to recognize strays. When nothing is
    // found no retry is scheduled; the next start searches again.
    const auto binary = locateBinary();
    if (!binary) {
        SystemLog::entry(SystemLog::Priority::error, {{"TARNIX_STATE", "agentFailed"}},
                         "tarnix: provider binary not found");
        co_return;
    }
    QPointer self(this);
    m_reaping = true;
    co_await StrayAgentReaper::reap(StrayAgentReaper::identity(*binary, Paths::home()),
                                    {m_options.policy.reapGrace, m_options.policy.reapPoll});
    if (!self) co_return;
    m_reaping = false;
    // A stop while the strays went wins; a start after that stop finds this launch going on.
    if (m_intentionalStop || m_process) co_return;
    launch(*binary);
}

// Reads the settings anew, so each launch, a restart after a crash included, picks up the current
// ones. m_process is set only once the process has really started.
void AgentSupervisor::launch(const QString& binary) {
    const Settings settings;
    auto* process = new QProcess(this);
    process->setProgram(binary);
    process->setArguments(childArguments(settings));
    process->setProcessEnvironment(childEnvironment(settings, m_options.modelSchedulesJson()));
    process->setInputChannelMode(QProcess::ForwardedInputChannel);

    // One decoder per launch, owned by the handler: its state lasts from chunk to chunk and is not
    // carried over to the next child.
    auto decoder = std::make_shared<Utf8ChunkDecoder>();
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process, decoder] {
        const auto text = decoder->decode(takeAvailable(process, QProcess::StandardOutput));
        if (text && !text->isEmpty() && onLine) onLine(*text);
    });
    // Must come before start(), since the child takes over its standard error as it is launched.
    AgentStderrRelay* relay = AgentStderrRelay::attach(*process, m_stderrLog);
    connect(process, &QProcess::finished, this,
            [this, process, relay](int status, QProcess::ExitStatus) {
                // Drained first, so the child's last words are logged ahead of the exit entry, and
                // while the process, on whose life the relay depends, still exists.
                if (relay) relay->drain();
                handleExit(process, status);
            });

    process->start();
    // Blocks this thread until the program is running, has failed or the timeout is over.
    if (!process->waitForStarted(static_cast<int>(m_options.policy.toolTimeout.count()))) {
        SystemLog::entry(SystemLog::Priority::error, {{"TARNIX_STATE", "agentFailed"}},
                         "tarnix: failed to launch agent: %@", process->errorString());
        // Cuts the handlers off, so a late signal from this process cannot reach handleExit.
        // m_process is still null, so a later start may try again; no restart is scheduled.
        process->disconnect(this);
        process->deleteLater();
        return;
    }
    if (relay) relay->childStarted();
    m_process = process;
    m_lastSpawnAt = m_options.clock->now();
    // Disarms a restart timer and the healthy-run timer of an earlier child, both of which compare
    // the generation they captured.
    ++m_generation;
    // A child still running after a healthy run ends the crash loop, as its exit after that
    // long would: the owner hears that it is over instead of when it next exits.
    QTimer::singleShot(m_options.policy.healthyRun, Qt::PreciseTimer, this,
                       [this, generation = m_generation] {
                           // The generation alone is not enough: an exit does not raise it, so a
                           // child that died while its restart is pending would still match.
                           // m_process is null then.
                           if (generation == m_generation && m_process) noteHealthyRun();
                       });
}

void AgentSupervisor::noteHealthyRun() {
    // Read before the count is cleared, as only a loop that reached the threshold is announced as
    // over.
    const bool looping = m_crashCount >= m_options.policy.crashLoopThreshold;
    m_crashCount = 0;
    m_restartBackoff = m_options.policy.initialBackoff;
    if (!looping) return;
    SystemLog::entry(SystemLog::Priority::info, {{"TARNIX_STATE", "recovered"}},
                     "tarnix agent: running healthily again after a crash loop");
    if (onCrashLoop) onCrashLoop(0);
}

// Every started child's end comes here, wanted or not. Only the end of the current child, without
// a stop, leads to a restart.
void AgentSupervisor::handleExit(QProcess* process, int status) {
    // Deferred, because this runs inside a signal of the very process to be deleted.
    process->deleteLater();
    SystemLog::entry(
        SystemLog::Priority::info,
        {{"TARNIX_STATE", "agentExited"}, {"TARNIX_EXIT_STATUS", QString::number(status)}},
        "tarnix agent exited with %d", status);
    // A child that was already released or replaced must not disturb the current one.
    if (process != m_process) return;
    m_process = nullptr;
    if (m_intentionalStop) return;

    const auto& policy = m_options.policy;
    std::chrono::milliseconds delay;
    // A child that ran long enough starts the count afresh, so rare crashes days apart never add
    // up to a crash loop.
    if (m_lastSpawnAt &&
        m_lastSpawnAt->msecsTo(m_options.clock->now()) >= policy.healthyRun.count()) {
        m_restartBackoff = policy.initialBackoff;
        m_crashCount = 0;
        delay = policy.initialBackoff;
    } else {
        // Doubled before use, so the first quick exit already waits twice the initial backoff.
        // With 2 s initial and 60 s maximum the waits are 4, 8, 16, 32 and then 60 s, while an
        // exit after a healthy run waits 2 s.
        m_restartBackoff = std::min(m_restartBackoff * 2, policy.maxBackoff);
        ++m_crashCount;
        // Called on every quick exit from the threshold on: with a threshold of 5, on the fifth,
        // the sixth and so on.
        if (m_crashCount >= policy.crashLoopThreshold && onCrashLoop) onCrashLoop(m_crashCount);
        delay = m_restartBackoff;
    }
    // A restart is a recovered fault; a crash loop needs the owner.
    const bool looping = m_crashCount >= policy.crashLoopThreshold;
    SystemLog::entry(looping ? SystemLog::Priority::error : SystemLog::Priority::warning,
                     {{"TARNIX_STATE", looping ? "crashing" : "restarting"},
                      {"TARNIX_CRASH_COUNT", QString::number(m_crashCount)}},
                     "tarnix agent: unexpected exit (#%d); respawning in %.0fs", m_crashCount,
                     static_cast<double>(delay.count()) / 1000.0);
    scheduleRestart(delay);
}

void AgentSupervisor::scheduleRestart(std::chrono::milliseconds delay) {
    const quint64 generation = m_generation;
    QTimer::singleShot(delay, Qt::PreciseTimer, this, [this, generation] {
        // Anything that happened during the delay wins: a stop or a launch has raised the
        // generation. The task is not awaited; a QCoro task starts running when it is called.
        if (generation == m_generation && !m_intentionalStop && !m_process) spawnChild();
    });
}

QCoro::Task<bool> AgentSupervisor::applySchedule(bool limited, int startHour, int endHour,
                                                 const ServiceManager& service, bool bounce) {
    if (!service.installed()) co_return true;
    bool ok = true;
    if (limited) {
        // The await stands left of ok, so the second edit is still made after the first has
        // failed, and ok remembers the failure.
        ok = co_await service.setEnvironment(Env::serveStart, QString::number(startHour)) && ok;
        ok = co_await service.setEnvironment(Env::serveEnd, QString::number(endHour)) && ok;
    } else {
        ok = co_await service.removeEnvironment(Env::serveStart) && ok;
        ok = co_await service.removeEnvironment(Env::serveEnd) && ok;
    }
    if (!bounce) co_return ok;
    // The bounce also runs when an edit failed, so the edits that did succeed reach the agent; the
    // result still reports the failure.
    co_return co_await service.bounce() && ok;
}

QCoro::Task<bool> AgentSupervisor::applyModelSchedules(std::optional<QString> json,
                                                       const ServiceManager& service, bool bounce) {
    if (!service.installed()) co_return true;
    // No JSON removes the entry, so that schedules deleted by the owner do not live on in the
    // service's environment.
    const bool ok = json ? co_await service.setEnvironment(Env::modelSchedules, *json)
                         : co_await service.removeEnvironment(Env::modelSchedules);
    if (!bounce) co_return ok;
    co_return co_await service.bounce() && ok;
}

QCoro::Task<bool> AgentSupervisor::applyNetworkConfig(QString console, QString advisor,
                                                      const ServiceManager& service, bool bounce) {
    if (!service.installed()) co_return true;
    bool ok = co_await service.setEnvironment(Env::console, console);
    ok = co_await service.setEnvironment(Env::advisor, advisor) && ok;
    if (!bounce) co_return ok;
    co_return co_await service.bounce() && ok;
}

QCoro::Task<bool> AgentSupervisor::applyMachineLabel(QString name, const ServiceManager& service,
                                                     bool bounce) {
    if (!service.installed()) co_return true;
    // An empty name removes the entry, as childEnvironment leaves the variable out for a child.
    const bool ok = !name.isEmpty() ? co_await service.setEnvironment(Env::machineLabel, name)
                                    : co_await service.removeEnvironment(Env::machineLabel);
    if (!bounce) co_return ok;
    co_return co_await service.bounce() && ok;
}

QCoro::Task<> AgentSupervisor::applyScheduleAndReconnect() {
    if (!m_service.installed()) {
        co_await restartIfRunning();
        co_return;
    }
    QPointer self(this);
    // Asked before the edit and passed on as bounce, so a paused service gets the new entries
    // without being started. A fresh query is used because the cached answer may be old.
    const bool running = co_await serviceRunningNow();
    if (!self) co_return;
    const Settings settings;
    co_await afterServiceChange(applySchedule(settings.scheduleLimited(), settings.idleStart(),
                                              settings.idleEnd(), m_service, running));
}

QCoro::Task<> AgentSupervisor::applyModelSchedulesAndReconnect() {
    if (!m_service.installed()) {
        co_await restartIfRunning();
        co_return;
    }
    QPointer self(this);
    const bool running = co_await serviceRunningNow();
    if (!self) co_return;
    co_await afterServiceChange(
        applyModelSchedules(m_options.modelSchedulesJson(), m_service, running));
}

QCoro::Task<> AgentSupervisor::restartIfRunning() {
    // In child mode a restart that is only pending needs nothing here, since its launch will read
    // the new settings itself.
    if (m_service.installed() || !running(m_process)) co_return;
    co_await restartChild();
}

QCoro::Task<bool> AgentSupervisor::serviceRunningNow() {
    const std::optional<bool> serving = co_await m_service.serving(this);
    co_return serving.value_or(false);
}

QCoro::Task<> AgentSupervisor::applyNetworkAndReconnect() {
    if (!m_service.installed()) {
        co_await restartIfRunning();
        co_return;
    }
    QPointer self(this);
    const bool running = co_await serviceRunningNow();
    if (!self) co_return;
    const Settings settings;
    co_await afterServiceChange(
        applyNetworkConfig(settings.consoleBaseUrl(), settings.advisorUrl(), m_service, running));
}

QCoro::Task<> AgentSupervisor::applyMachineNameAndReconnect() {
    if (!m_service.installed()) {
        co_await restartIfRunning();
        co_return;
    }
    QPointer self(this);
    const bool running = co_await serviceRunningNow();
    if (!self) co_return;
    const Settings settings;
    // Trimmed as for a child, so a label of only spaces removes the entry in service mode too.
    co_await afterServiceChange(
        applyMachineLabel(Text::trimSpacesAndTabs(settings.machineLabel()), m_service, running));
}

// Both halves go through the gate as separate requests. The wait for the old child can be long, so
// this object may be gone before the start.
QCoro::Task<> AgentSupervisor::restartChild() {
    QPointer self(this);
    co_await stop();
    if (!self) co_return;
    co_await start();
}
