#pragma once

#include "core/base/Clock.h"
#include "core/base/SerialGate.h"
#include "core/base/Settings.h"
#include "core/maintenance/BugReport.h"
#include "core/supervision/AgentStderrLog.h"
#include "core/supervision/RestartPolicy.h"
#include "platform/ServiceManager.h"

#include <functional>
#include <optional>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>

class QProcess;

// The one owner of the provider agent. When the per-user service is installed the service
// manager runs the agent and this object only drives it; otherwise (child mode) it launches
// the agent as a child, restarts it with backoff when it dies, reaps stray agents before each
// launch and stops it gracefully. The mode is decided afresh on every call.
class AgentSupervisor : public QObject {
    Q_OBJECT
public:
    struct Options {
        RestartPolicy policy;
        const Clock* clock = &Clock::system();
        // The per-model schedules JSON the agent gets, none when there are no schedules. Empty
        // means the stored schedules of the model manager.
        std::function<std::optional<QString>()> modelSchedulesJson;
        // Null means the platform's service manager.
        const ServiceManager* serviceManager = nullptr;
        qint64 stderrLogCap = AgentStderrLog::defaultCap;
    };

    explicit AgentSupervisor(QObject* parent = nullptr);
    explicit AgentSupervisor(Options options, QObject* parent = nullptr);
    ~AgentSupervisor() override;

    static inline const QString label = ServiceManager::label;

    // Standard-output chunks of the child, on the main thread, not split into lines.
    std::function<void(const QString& chunk)> onLine;
    // Called with the crash count from the threshold's quick exit on, and with 0 once the
    // child has run for the policy's healthy run after that.
    std::function<void(qint64 crashCount)> onCrashLoop;

    // One at a time, in the order they came; when one is still running, the last request
    // decides what follows it (a start during a stop launches once the stop is over).
    QCoro::Task<> start();
    QCoro::Task<> stop();
    // SIGINT, then SIGTERM, then SIGKILL, each after its grace: blocks for at most the sum;
    // does nothing in service mode, where the agent keeps serving after the application has
    // gone.
    void stopSynchronously();
    // Service mode answers what the service manager last said, and asks it again in the
    // background (one query at a time), so the answer never waits on a tool.
    bool isServing();
    // The service definition exists: service mode.
    bool launchAgentInstalled() const;

    qint64 crashCount() const { return m_crashCount; }
    std::chrono::milliseconds restartBackoff() const { return m_restartBackoff; }

    // The first executable of: $TARNIX_PROVIDER_BIN, the bundle's agent, ~/.local/bin/tarnix,
    // a development build provider/target/release/tarnix in the bundle folder or one of its
    // five nearest ancestors.
    static std::optional<QString> locateBinary();
    static std::optional<QString> locateBinary(const QString& bundleDir);

    // Diagnostic reports (see BugReport): the bundle's path, then its ticket id or file URL.
    static QCoro::Task<BugReport::Outcome> generateBugReportBundle();
    QCoro::Task<BugReport::Outcome> sendBugReport(std::optional<QString> note);

    // What a child launch reads from the settings: the arguments after the executable and the
    // whole environment (the application's own is not inherited).
    static QStringList childArguments(const Settings& settings);
    static QProcessEnvironment childEnvironment(const Settings& settings,
                                                const std::optional<QString>& modelSchedulesJson);

    // Service-mode edits of the agent's environment, each followed by a bounce. Without the
    // service definition nothing runs at all. False when an edit or a tool run failed.
    // Without the bounce the entries wait for the service's next start.
    static QCoro::Task<bool>
    applySchedule(bool limited, int startHour, int endHour,
                  const ServiceManager& service = ServiceManager::platform(), bool bounce = true);
    static QCoro::Task<bool>
    applyModelSchedules(std::optional<QString> json,
                        const ServiceManager& service = ServiceManager::platform(),
                        bool bounce = true);
    static QCoro::Task<bool>
    applyNetworkConfig(QString console, QString advisor,
                       const ServiceManager& service = ServiceManager::platform(),
                       bool bounce = true);
    static QCoro::Task<bool>
    applyMachineLabel(QString name, const ServiceManager& service = ServiceManager::platform(),
                      bool bounce = true);

    // Read the settings afresh and bring them to the agent in either mode. Each restarts only
    // an agent that runs: one the owner paused, that is signed out or that is not running for
    // another reason gets them at its next start.
    QCoro::Task<> applyScheduleAndReconnect();
    QCoro::Task<> applyModelSchedulesAndReconnect();
    QCoro::Task<> applyNetworkAndReconnect();
    QCoro::Task<> applyMachineNameAndReconnect();
    // Child mode: a running child is stopped and launched again, so that it reads the settings
    // afresh; a stopped agent stays stopped.
    QCoro::Task<> restartIfRunning();

private:
    QCoro::Task<> switchTo(bool run);
    QCoro::Task<> startNow();
    QCoro::Task<> stopNow();
    QCoro::Task<> spawnChild();
    void launch(const QString& binary);
    void readStdout(QProcess* process);
    void handleExit(QProcess* process, int status);
    void scheduleRestart(std::chrono::milliseconds delay);
    // The child has run for a healthy run: no crash loop, and restarts begin at the initial
    // backoff again.
    void noteHealthyRun();
    QCoro::Task<> restartChild();
    void queryServiceInBackground();
    QCoro::Task<> refreshServiceServing();
    // Service mode: awaits a start, stop or edit, then asks afresh whether the service runs.
    QCoro::Task<> afterServiceChange(QCoro::Task<bool> change);
    // Service mode: whether the service manager reports the service running now; false when it
    // cannot be asked.
    QCoro::Task<bool> serviceRunningNow();

    Options m_options;
    const ServiceManager& m_service;
    QProcess* m_process = nullptr;
    qint64 m_crashCount = 0;
    bool m_intentionalStop = false;
    // Strays are being ended before a launch.
    bool m_reaping = false;
    std::chrono::milliseconds m_restartBackoff;
    std::optional<QDateTime> m_lastSpawnAt;
    // Bumped by every launch and stop, so a restart that was pending before does nothing.
    quint64 m_generation = 0;
    AgentStderrLog m_stderrLog;
    SerialGate m_switchGate;
    // Counts start and stop requests: a request overtaken while it waited is dropped.
    quint64 m_switchRequests = 0;
    // Service mode: the last answer of the service manager. A background query begun before
    // a later one (an older generation) must not overwrite what that one found.
    bool m_serviceServing = false;
    bool m_serviceQueryRunning = false;
    quint64 m_serviceGeneration = 0;
};
