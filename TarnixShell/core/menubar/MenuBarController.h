#pragma once

#include "core/account/PersistedSession.h"
#include "core/base/Clock.h"
#include "core/base/FailureReason.h"
#include "core/base/SerialGate.h"
#include "core/base/Settings.h"
#include "core/maintenance/BugReport.h"
#include "core/maintenance/Uninstaller.h"
#include "core/menubar/IconState.h"
#include "core/menubar/MachineState.h"
#include "core/menubar/MenuModel.h"
#include "core/supervision/AgentCommandRunner.h"
#include "core/supervision/ServingHold.h"

#include <chrono>
#include <functional>
#include <optional>
#include <QCoroTask>
#include <QObject>
#include <QString>

class AgentControl;
class AppState;
class QFileSystemWatcher;
class QTimer;
class StatusPresenter;
class UpdateSource;

struct MenuBarPolicy {
    std::chrono::milliseconds pollInterval{5000};
    std::chrono::milliseconds earningsInterval{30000};
    std::chrono::milliseconds heartbeatInterval{1000};
    // Where no icon pulses (the terminal), never beat each interval. Elsewhere the interval's
    // beat runs only while the icon pulses; a still icon beats when a state file changes and
    // with every poll: the same states, without waking each second.
    bool beatOnChange = false;
    // A one-off command changes only what it carries: it does not bring the agent in line
    // with the console at start, as a launch does.
    bool reconcileAtStart = true;
};

// The outside steps the menu runs that belong to other units.
struct MenuBarServices {
    AgentCommandRunner runAgentCommand;
    std::function<QCoro::Task<UninstallScript>(QString consoleBaseUrl)> fetchUninstall;
    // Runs the script, then removes what the application set up; why it failed, if it did.
    std::function<QCoro::Task<std::optional<QString>>(QByteArray script)> runUninstall;
    std::function<void()> trashSelf;
    // Whether the stored model list holds at least one model.
    std::function<bool()> modelsConfigured;
    // Whether the desktop asks for reduced motion; none asked when unset.
    std::function<bool()> reducedMotion;
    // Whether the package manager owns this copy: it updates and removes it, not the menu.
    std::function<bool()> packaged;
};

// The menu-bar status item: decides what the machine is doing from the account state, the
// agent's state files, the console's serve switch, the supervisor and the updater, publishes
// that decision to the account state for every other view, renders the icon and the menu
// from it, and runs the menu's actions. It reaches the screen only through its presenter.
class MenuBarController : public QObject {
    Q_OBJECT
public:
    // The maker's contact, named at the end of the saved-locally bug-report text.
    static inline const QString supportHandle = QStringLiteral("support.tarnix.dev");

    MenuBarController(AppState& state, AgentControl& agent, UpdateSource& updater,
                      StatusPresenter& presenter, MenuBarServices services,
                      MenuBarPolicy policy = {}, const Clock& clock = Clock::system(),
                      Settings settings = Settings(), QObject* parent = nullptr);
    ~MenuBarController() override;

    IconState iconState() const { return m_iconState; }
    bool heartbeatPhase() const { return m_heartbeatPhase; }
    // The state the menu and the icon show now.
    const MachineState& machineState() const { return m_machine; }
    bool badStanding() const { return m_machine.kind == MachineState::Kind::badStanding; }
    bool pausedByOwner() const { return m_pausedByOwner; }
    int crashLoopCount() const { return m_crashLoopCount; }
    // The menu as last handed to the presenter.
    const MenuModel& menu() const { return m_menu; }

    bool needsAttention() const;
    bool packaged() const;
    // One beat of the pulse; a beat that only looks at the state keeps the pulse's phase.
    void tickHeartbeat(bool advancePhase = true);
    // Whether the process wakes every heartbeat interval: only while the icon pulses.
    bool beatsEachInterval() const;
    // The dot pulses only where the owner asked for it and the desktop allows motion.
    bool animates() const;
    QCoro::Task<> reconcileServeSwitch();
    void showWelcomeIfNeeded();

    // The timers' work.
    QCoro::Task<> poll();
    QCoro::Task<> refreshEarnings();

    // Menu items; asynchronous actions are started and left to finish on their own.
    void perform(MenuModel::Action action);
    void signIn();
    void openMainWindow();
    void quit();
    // The owner's resume and pause; see requestServing.
    QCoro::Task<> startServing();
    QCoro::Task<> stopServing();
    QCoro::Task<> restartServing();
    // Stops the agent while one of the owner's conditions holds and starts it again when none
    // does, unless the owner paused serving themselves meanwhile.
    QCoro::Task<> holdServing(ServingHold hold);
    QCoro::Task<> sendBugReport();
    QCoro::Task<> checkUpdates();
    QCoro::Task<> installUpdate();

    // Reached from the main window.
    QCoro::Task<> signOut();
    void openProfile();
    void showWelcome();
    QCoro::Task<> confirmUninstall();

signals:
    // For the desktop's notices: each report of the supervisor, each change of the bad
    // standing shown, each uninstall that did not go through.
    void crashLoopReported(int count);
    void badStandingShown();
    void uninstallFailed(const QString& reason);
    // The owner resumed serving while their condition held it back.
    void holdOverridden(ServingHold hold);

private:
    // Every input of the machine's state, read now.
    MachineState decideState() const;
    void rebuildMenu();
    void show(const MachineState& state);
    void showIcon(IconState state);
    MenuModel buildMenu() const;
    void buildSignedInMenu(MenuModel& menu) const;
    void addServeSwitch(MenuModel& menu) const;
    void addUpdateItems(MenuModel& menu) const;
    QCoro::Task<> presentServeSwitchError(QString message, FailureReason reason);
    QCoro::Task<> presentBugReportResult(BugReport::Outcome outcome);
    QCoro::Task<> presentUninstallFailure(QString reason);
    QCoro::Task<> presentSettingsSetAside();
    QCoro::Task<std::optional<FailureReason>> switchServing(bool resume);
    QCoro::Task<> requestServing(bool serve);
    // A pause, resume or restart is asked for or under way.
    bool switching() const;
    // The owner's pause, or serving, already stands.
    bool alreadySwitched(bool serve) const;
    void switchItem(MenuModel& menu, const QString& text, MenuModel::Action action) const;
    // What the owner asked for; why it failed, if it did.
    QCoro::Task<std::optional<FailureReason>> resumeNow();
    QCoro::Task<std::optional<FailureReason>> pauseNow();
    void startTimer(QTimer*& timer, std::chrono::milliseconds interval, std::function<void()> work);
    void startHeartbeatTimer();
    void watchStateFiles();
    void noteSession();

    AppState& m_state;
    AgentControl& m_agent;
    UpdateSource& m_updater;
    StatusPresenter& m_presenter;
    MenuBarServices m_services;
    MenuBarPolicy m_policy;
    const Clock& m_clock;
    Settings m_settings;

    QTimer* m_pollTimer = nullptr;
    QTimer* m_earningsTimer = nullptr;
    QTimer* m_heartbeatTimer = nullptr;
    QFileSystemWatcher* m_stateFiles = nullptr;
    bool m_heartbeatPhase = false;
    IconState m_iconState = IconState::plain;
    bool m_shownPhase = true;
    // What the menu and the icon show.
    MachineState m_machine;
    bool m_pausedByOwner = false;
    // A hold stopped the agent and starts it again when the hold ends.
    bool m_stoppedForHold = false;
    // A hold's stop or start is under way.
    bool m_settlingHold = false;
    int m_crashLoopCount = 0;
    // What the agent last complained about when the crash loop was reported.
    std::optional<QString> m_crashLine;
    // The session as last seen, to tell an arrival from a re-assignment of the same one.
    std::optional<PersistedSession> m_knownSession;
    bool m_sendingBugReport = false;
    bool m_restarting = false;
    // The owner's serve switch: the requests counted, the one being carried out, the last one
    // carried out and what the latest asked for.
    SerialGate m_switchGate;
    quint64 m_switchRequests = 0;
    quint64 m_switchActive = 0;
    quint64 m_switchDone = 0;
    bool m_switchWanted = false;
    MenuModel m_menu;
};
