#include "core/menubar/MenuBarController.h"

#include "core/account/AppState.h"
#include "core/account/SessionStore.h"
#include "core/base/HourLabel.h"
#include "core/base/PlatformWording.h"
#include "core/base/StateFiles.h"
#include "core/base/UserDefaultsNotifier.h"
#include "core/base/UserDefaultsWatcher.h"
#include "core/maintenance/Installation.h"
#include "core/maintenance/UpdateSource.h"
#include "core/menubar/ServingStatus.h"
#include "core/menubar/StatusPresenter.h"
#include "core/supervision/AgentControl.h"
#include "core/supervision/AgentLogTail.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"
#include "platform/UrlOpener.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <utility>

using namespace ServingStatus;

namespace {

using Action = MenuModel::Action;

namespace Texts {
const char* const welcome = QT_TRANSLATE_NOOP("MenuBarController", "Welcome to Tarnix");
const char* const signIn = QT_TRANSLATE_NOOP("MenuBarController", "Sign in with ATProto…");
const char* const quit = QT_TRANSLATE_NOOP("MenuBarController", "Quit Tarnix");
const char* const signedInAs = QT_TRANSLATE_NOOP("MenuBarController", "Signed in as %1");
const char* const earnings = QT_TRANSLATE_NOOP("MenuBarController", "Earnings (24h): %1");
const char* const restartServing = QT_TRANSLATE_NOOP("MenuBarController", "Restart serving");
const char* const reasonPointer =
    QT_TRANSLATE_NOOP("MenuBarController", "Open Tarnix… → Status for the reason");
const char* const notReceivingJobs = QT_TRANSLATE_NOOP(
    "MenuBarController", "⚠ Not receiving jobs — this machine stopped responding");
const char* const crashing =
    QT_TRANSLATE_NOOP("MenuBarController", "⚠ The agent keeps crashing (%1×)");
const char* const quotedLine = QT_TRANSLATE_NOOP("MenuBarController", "“%1”");
const char* const sendBugReport = QT_TRANSLATE_NOOP("MenuBarController", "Send bug report…");
const char* const switchPaused = QT_TRANSLATE_NOOP("MenuBarController", "○ Paused");
const char* const switchHeld = QT_TRANSLATE_NOOP("MenuBarController", "○ Paused — %1");
const char* const resumeServing = QT_TRANSLATE_NOOP("MenuBarController", "Resume serving");
const char* const switchIdle = QT_TRANSLATE_NOOP("MenuBarController", "○ Idle — serves %1–%2");
const char* const switchServing = QT_TRANSLATE_NOOP("MenuBarController", "● Serving");
const char* const pauseServing = QT_TRANSLATE_NOOP("MenuBarController", "Pause serving");
const char* const switchNotServing = QT_TRANSLATE_NOOP("MenuBarController", "○ Not serving");
const char* const startServing = QT_TRANSLATE_NOOP("MenuBarController", "Start serving");
const char* const openTarnix = QT_TRANSLATE_NOOP("MenuBarController", "Open Tarnix…");
const QString warningPrefix = QStringLiteral("⚠ ");
const QString noticePrefix = QStringLiteral("ⓘ ");
const char* const updateTo = QT_TRANSLATE_NOOP("MenuBarController", "Update to %1…");
const char* const updateRequired =
    QT_TRANSLATE_NOOP("MenuBarController", "⚠ Update required (%1) — installing…");
const char* const updatingTo = QT_TRANSLATE_NOOP("MenuBarController", "Updating to %1…");
const char* const retryUpdate = QT_TRANSLATE_NOOP("MenuBarController", "Retry update");
const char* const checkForUpdates = QT_TRANSLATE_NOOP("MenuBarController", "Check for updates…");
const char* const upToDateMessage = QT_TRANSLATE_NOOP("MenuBarController", "Tarnix is up to date");
const char* const upToDateInformative =
    QT_TRANSLATE_NOOP("MenuBarController", "You have the newest version.");
const char* const checkFailedMessage =
    QT_TRANSLATE_NOOP("MenuBarController", "Couldn’t check for updates");
const char* const checkFailedInformative = QT_TRANSLATE_NOOP(
    "MenuBarController", "The console could not be reached or gave no answer. Try again later.");

const char* const resumeErrorMessage =
    QT_TRANSLATE_NOOP("MenuBarController", "Couldn’t resume serving");
const char* const pauseErrorMessage =
    QT_TRANSLATE_NOOP("MenuBarController", "Couldn’t pause serving");
const char* const applying = QT_TRANSLATE_NOOP("MenuBarController", "Applying…");

const char* const noBundleMessage =
    QT_TRANSLATE_NOOP("MenuBarController", "Couldn't create a bug report");
const char* const savedMessage =
    QT_TRANSLATE_NOOP("MenuBarController", "Couldn't upload — bundle saved locally");
const char* const savedInformative = QT_TRANSLATE_NOOP(
    "MenuBarController", "We couldn't reach the console, so the diagnostic bundle was saved here "
                         "instead:\n\n%1\n\nYou can attach it to a GitHub issue or DM it to %2.");
const char* const sentMessage = QT_TRANSLATE_NOOP("MenuBarController", "Bug report sent");
const char* const sentInformative =
    QT_TRANSLATE_NOOP("MenuBarController",
                      "Thanks — your diagnostic bundle was uploaded.\nReference: %1\n\nIt contains "
                      "crash and health telemetry only (no prompts, no API key, no signing key).");

const char* const settingsSetAsideMessage =
    QT_TRANSLATE_NOOP("MenuBarController", "Your settings couldn’t be read");
const char* const settingsSetAsideInformative =
    QT_TRANSLATE_NOOP("MenuBarController",
                      "Tarnix started again from its default settings. The file it couldn’t read "
                      "was kept here:\n\n%1");

const char* const uninstallMessage = QT_TRANSLATE_NOOP("MenuBarController", "Uninstall Tarnix?");
const char* const uninstall = QT_TRANSLATE_NOOP("MenuBarController", "Uninstall");
const char* const cancel = QT_TRANSLATE_NOOP("MenuBarController", "Cancel");
const char* const uninstallPackaged =
    QT_TRANSLATE_NOOP("MenuBarController",
                      "Tarnix was installed with the package manager, which removes the program: "
                      "run %1.\n\nHere you can deregister this machine (remove its provider record "
                      "from your PDS) and remove your own Tarnix files: the ~/.tarnix state, the "
                      "Python runtime, the user service and the login item. The program stays "
                      "until the package is removed.\n\nYour identity-level records (past "
                      "receipts, API keys, console account) are not touched. This cannot be "
                      "undone.");
const char* const removeMyFiles =
    QT_TRANSLATE_NOOP("MenuBarController", "Deregister and remove my files");
const char* const removeMyFilesAndSettings =
    QT_TRANSLATE_NOOP("MenuBarController", "Deregister and remove my files, settings and history");
const char* const uninstallWithSettings =
    QT_TRANSLATE_NOOP("MenuBarController", "Uninstall and remove settings and history");
const char* const settingsStay = QT_TRANSLATE_NOOP("MenuBarController", "Some settings stay");
const char* const settingsStayInformative = QT_TRANSLATE_NOOP(
    "MenuBarController", "Tarnix is uninstalled, but this file couldn’t be removed:\n\n%1");
const char* const updatesByPackageManager =
    QT_TRANSLATE_NOOP("MenuBarController", "Updates come through the package manager");
const char* const updatesByPackageManagerInformative = QT_TRANSLATE_NOOP(
    "MenuBarController", "Tarnix was installed as a Debian package and is updated with the rest of "
                         "the system, for example with %1.");
const char* const uninstallFailedMessage =
    QT_TRANSLATE_NOOP("MenuBarController", "Couldn’t uninstall Tarnix");
const char* const uninstallFailedInformative = QT_TRANSLATE_NOOP(
    "MenuBarController", "%1.\n\nTarnix stays installed and this machine may still be registered. "
                         "Try again once the console can be reached; the log has the details.");
} // namespace Texts

QString translated(const char* text) {
    return QCoreApplication::translate("MenuBarController", text);
}

const QString fileScheme = QStringLiteral("file://");
// A path under the home as the owner types it.
QString homeRelative(const QString& path) {
    const QString home = Paths::home() + u'/';
    return path.startsWith(home) ? QStringLiteral("~/") + path.mid(home.size()) : path;
}

} // namespace

MenuBarController::MenuBarController(AppState& state, AgentControl& agent, UpdateSource& updater,
                                     StatusPresenter& presenter, MenuBarServices services,
                                     MenuBarPolicy policy, const Clock& clock, Settings settings,
                                     QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_agent(agent)
    , m_updater(updater)
    , m_presenter(presenter)
    , m_services(std::move(services))
    , m_policy(policy)
    , m_clock(clock)
    , m_settings(std::move(settings))
    , m_switchGate(this) {
    QPointer self(this);
    m_presenter.setActionHandler([self](Action action) {
        if (self) self->perform(action);
    });
    m_presenter.showIcon(IconState::plain, m_shownPhase);
    m_state.setServing(m_agent.isServing());
    rebuildMenu();
    if (m_policy.reconcileAtStart) QTimer::singleShot(0, this, [this] { reconcileServeSwitch(); });
    startTimer(m_pollTimer, m_policy.pollInterval, [this] { poll(); });
    QTimer::singleShot(0, this, [this] { m_state.refreshStatus(); });
    startTimer(m_earningsTimer, m_policy.earningsInterval, [this] { refreshEarnings(); });

    const auto rebuild = [this] { rebuildMenu(); };
    m_knownSession = m_state.session();
    connect(&m_state, &AppState::sessionChanged, this, [this] { noteSession(); });
    connect(&m_state, &AppState::sessionChanged, this, rebuild);
    connect(&m_state, &AppState::servingChanged, this, rebuild);
    connect(&m_state, &AppState::servingHoldChanged, this, rebuild);
    connect(&m_state, &AppState::creditsLast24hChanged, this, rebuild);
    connect(&m_updater, &UpdateSource::statusChanged, this, rebuild);
    connect(&m_updater, &UpdateSource::noticeChanged, this, rebuild);
    // A settings file set aside before the controller existed is told now, later ones as they
    // happen; each once.
    connect(
        &UserDefaultsNotifier::instance(), &UserDefaultsNotifier::setAside, this,
        [this] { presentSettingsSetAside(); }, Qt::QueuedConnection);
    QTimer::singleShot(0, this, [this] { presentSettingsSetAside(); });
    // The serving hours come from the settings, which any writer may change.
    auto* settingsWatcher = new UserDefaultsWatcher(m_settings.store(), {}, this);
    connect(settingsWatcher, &UserDefaultsWatcher::changed, this, rebuild);
    // The owner may have turned the pulse on or off.
    connect(settingsWatcher, &UserDefaultsWatcher::changed, this, [this] { tickHeartbeat(false); });

    // A count of 0 reports a healthy run after the loop: the loop is over.
    m_agent.setCrashLoopHandler([self](int count) {
        if (!self) return;
        self->m_crashLoopCount = count;
        // Read once per report, not on every rebuild: the log can be large.
        if (count > 0)
            self->m_crashLine = AgentLogTail::lastErrorLine();
        else
            self->m_crashLine.reset();
        self->rebuildMenu();
        if (count > 0) emit self->crashLoopReported(count);
    });
    startHeartbeatTimer();
}

// The supervisor outlives the controller: its callback must not point at a dead one.
MenuBarController::~MenuBarController() {
    m_agent.setCrashLoopHandler({});
}

// The timer is a child of the controller, and the controller is also the context of the
// connection. Both end with it, which is why the work passed in may capture a bare this.
void MenuBarController::startTimer(QTimer*& timer, std::chrono::milliseconds interval,
                                   std::function<void()> work) {
    timer = new QTimer(this);
    timer->setInterval(interval);
    connect(timer, &QTimer::timeout, this, std::move(work));
    timer->start();
}

void MenuBarController::startHeartbeatTimer() {
    if (!m_policy.beatOnChange) {
        // Started by the first beat that finds the icon pulsing.
        m_heartbeatTimer = new QTimer(this);
        m_heartbeatTimer->setInterval(m_policy.heartbeatInterval);
        connect(m_heartbeatTimer, &QTimer::timeout, this, [this] { tickHeartbeat(); });
    }
    m_stateFiles = new QFileSystemWatcher(this);
    // The agent writes its state files by rename or touch, both reported on the folder.
    connect(m_stateFiles, &QFileSystemWatcher::directoryChanged, this,
            [this] { tickHeartbeat(false); });
    watchStateFiles();
    QTimer::singleShot(m_policy.heartbeatInterval, this, [this] { tickHeartbeat(); });
}

bool MenuBarController::beatsEachInterval() const {
    return m_heartbeatTimer && m_heartbeatTimer->isActive();
}

// The folder may appear, or the home change, after launch: the poll looks again.
void MenuBarController::watchStateFiles() {
    const QString folder = StateFiles::dir();
    const QStringList watched = m_stateFiles->directories();
    // Makes repeated calls cheap. The watcher drops a folder that is deleted, so one that comes
    // back is missing from the list and gets added again.
    if (watched.contains(folder)) return;
    if (!watched.isEmpty()) m_stateFiles->removePaths(watched);
    // Adding fails while the folder does not exist; nothing is recorded, and the next poll tries
    // again.
    m_stateFiles->addPath(folder);
}

bool MenuBarController::needsAttention() const {
    return ServingStatus::needsAttention(m_updater.status(), m_updater.notice());
}

bool MenuBarController::animates() const {
    return m_settings.animateTrayIcon() &&
           !(m_services.reducedMotion && m_services.reducedMotion());
}

MachineState MenuBarController::decideState() const {
    MachineState::Inputs in;
    in.signedIn = m_state.session().has_value();
    in.agentRunning = m_state.serving();
    in.hold = m_state.servingHold();
    in.crashLoopCount = m_crashLoopCount;
    if (const UpdateStatus update = m_updater.status(); update.kind == UpdateStatus::Kind::updating)
        in.updatingTo = update.text;
    in.attention = needsAttention();
    MachineState::read(in, m_settings, m_clock);
    return MachineState::decide(in);
}

// The files change on their own and time ages them: each beat decides again, and a state that
// differs from the one shown is shown everywhere. A change of the icon's cues alone (a job
// served, an update waiting) changes only the icon.
void MenuBarController::tickHeartbeat(bool advancePhase) {
    if (advancePhase) m_heartbeatPhase = !m_heartbeatPhase;
    const MachineState now = decideState();
    if (!now.sameAsShown(m_machine)) {
        show(now);
        return;
    }
    m_machine = now;
    showIcon(now.icon());
}

void MenuBarController::showIcon(IconState next) {
    // A still icon changes with the state only; a pulsing one shows each beat.
    const bool pulses = animates() && next != IconState::paused && next != IconState::plain;
    const bool phase = !pulses || m_heartbeatPhase;
    // Each wake-up costs more than the beat's work: a still icon needs no interval's beat.
    if (m_heartbeatTimer && pulses != m_heartbeatTimer->isActive())
        pulses ? m_heartbeatTimer->start() : m_heartbeatTimer->stop();
    if (next != m_iconState || phase != m_shownPhase) m_presenter.showIcon(next, phase);
    m_iconState = next;
    m_shownPhase = phase;
}

QCoro::Task<> MenuBarController::reconcileServeSwitch() {
    QPointer self(this);
    const quint64 requestsBefore = m_switchRequests;
    const bool switchingBefore = m_switchGate.busy();
    const QStringList arguments{QStringLiteral("agent"), QStringLiteral("active")};
    const AgentCommandResult result = co_await m_services.runAgentCommand(arguments);
    if (!self || result.status != 0) co_return;
    // The owner switched meanwhile, or was switching when it was asked: the answer may
    // predate their switch, which decides.
    if (m_switchRequests != requestsBefore || switchingBefore || m_switchGate.busy()) co_return;
    if (result.output.contains(QStringLiteral("paused"))) {
        if (m_agent.isServing()) {
            co_await m_agent.stop();
            if (!self) co_return;
        }
        setConsolePaused();
        m_pausedByOwner = true;
    } else if (result.output.contains(QStringLiteral("serving"))) {
        setOwnerPaused(false);
        if (m_pausedByOwner) {
            // A condition of the owner's that still holds starts the agent when it ends.
            if (m_state.servingHold() != ServingHold::none) {
                m_stoppedForHold = true;
            } else if (!m_agent.isServing()) {
                co_await m_agent.start();
                if (!self) co_return;
            }
            m_pausedByOwner = false;
        }
    } else {
        co_return;
    }
    m_state.setServing(m_agent.isServing());
    rebuildMenu();
}

QCoro::Task<> MenuBarController::poll() {
    m_state.setSession(SessionStore::load());
    m_state.setServing(m_agent.isServing());
    // What only time changes (a serve growing old, bad standing expiring) shows at a poll.
    if (m_stateFiles) {
        watchStateFiles();
        tickHeartbeat(false);
    }
    co_return;
}

// The session arrives from the start task, the wizard or another process's pairing, usually
// after the first refresh has found none: each arrival gets its own refresh instead of
// waiting for the earnings timer. The poll re-assigns an equal session every few seconds;
// that is no arrival.
void MenuBarController::noteSession() {
    // Going from none to A or from A to B is an arrival; A to A and A to none are not.
    const bool arrived = m_state.session() && m_state.session() != m_knownSession;
    m_knownSession = m_state.session();
    // Deferred to the event loop, so the refresh does not start inside the signal that is still
    // being delivered.
    if (arrived) QTimer::singleShot(0, this, [this] { m_state.refreshStatus(); });
}

QCoro::Task<> MenuBarController::refreshEarnings() {
    QPointer self(this);
    // The same timer serves two purposes: after the refresh it repeats the serve-switch check,
    // which otherwise runs once at launch.
    co_await m_state.refreshStatus();
    if (!self) co_return;
    co_await reconcileServeSwitch();
}

void MenuBarController::showWelcomeIfNeeded() {
    // Once onboarding has been seen, the checks below no longer matter. Until then a session, a
    // configured model, an installed runtime and no remote pause are all needed to skip the
    // welcome window.
    if (m_settings.onboardingSeen()) return;
    // From what the owner did, not from the agent: at launch it has not been started yet.
    const bool setUp = m_state.session().has_value() && m_services.modelsConfigured() &&
                       StateFiles::runtimeInstalled() && !isRemotelyPaused();
    if (setUp) return;
    showWelcome();
}

void MenuBarController::rebuildMenu() {
    show(decideState());
}

void MenuBarController::show(const MachineState& state) {
    const bool standingChanged =
        badStanding() != (state.kind == MachineState::Kind::badStanding) ||
        (badStanding() && m_machine.inputs.badStandingReason != state.inputs.badStandingReason);
    m_machine = state;
    m_state.setMachineState(state);
    m_menu = buildMenu();
    m_presenter.showMenu(m_menu);
    showIcon(state.icon());
    if (standingChanged) emit badStandingShown();
}

MenuModel MenuBarController::buildMenu() const {
    MenuModel menu;
    menu.status = m_machine.summary();
    if (m_machine.kind == MachineState::Kind::signedOut) {
        menu.info(translated(Texts::welcome));
        menu.info(PlatformWording::current().signInPitch);
        menu.separator();
        menu.item(translated(Texts::signIn), Action::signIn);
        menu.separator();
        menu.item(translated(Texts::quit), Action::quit);
        return menu;
    }
    buildSignedInMenu(menu);
    return menu;
}

void MenuBarController::buildSignedInMenu(MenuModel& menu) const {
    using Kind = MachineState::Kind;
    const MachineState::Inputs& in = m_machine.inputs;
    menu.info(translated(Texts::signedInAs).arg(clip(m_state.session()->handle, handleLimit)));
    menu.separator();
    menu.info(m_machine.statusLine());
    menu.info(translated(Texts::earnings).arg(creditsDisplay(m_state.creditsLast24h())));
    menu.separator();

    switch (m_machine.kind) {
    case Kind::provisionFailed:
        switchItem(menu, translated(Texts::restartServing), Action::restartServing);
        menu.info(translated(Texts::reasonPointer));
        menu.separator();
        break;
    case Kind::badStanding:
        menu.info(translated(Texts::notReceivingJobs));
        if (const auto detail = friendlyBadStandingDetail(in.badStandingReason)) menu.info(*detail);
        switchItem(menu, translated(Texts::restartServing), Action::restartServing);
        menu.separator();
        break;
    case Kind::crashLoop:
        menu.info(translated(Texts::crashing).arg(in.crashLoopCount));
        if (m_crashLine)
            menu.info(translated(Texts::quotedLine).arg(clip(*m_crashLine, detailLimit)));
        menu.item(translated(Texts::sendBugReport), Action::sendBugReport);
        menu.separator();
        break;
    default:
        break;
    }

    addServeSwitch(menu);
    addUpdateItems(menu);
    menu.separator();
    menu.item(translated(Texts::openTarnix), Action::openMainWindow);
    if (const auto& error = m_state.lastError(); error && !error->isEmpty())
        menu.info(Texts::warningPrefix + clip(*error, detailLimit));
    menu.item(translated(Texts::quit), Action::quit);
}

// The switch offers the one step that changes what the machine is doing now.
void MenuBarController::addServeSwitch(MenuModel& menu) const {
    using Kind = MachineState::Kind;
    const MachineState::Inputs& in = m_machine.inputs;
    switch (m_machine.kind) {
    case Kind::pausedByOwner:
    case Kind::pausedFromConsole:
        menu.info(translated(Texts::switchPaused));
        switchItem(menu, translated(Texts::resumeServing), Action::startServing);
        return;
    case Kind::heldByBattery:
    case Kind::heldByPresence:
        menu.info(translated(Texts::switchHeld).arg(MachineState::holdReason(in.hold)));
        switchItem(menu, translated(Texts::resumeServing), Action::startServing);
        return;
    case Kind::heldByHours:
        menu.info(translated(Texts::switchIdle)
                      .arg(hourLabel(in.schedule.start), hourLabel(in.schedule.end)));
        return;
    case Kind::serving:
        menu.info(translated(Texts::switchServing));
        switchItem(menu, translated(Texts::pauseServing), Action::stopServing);
        return;
    case Kind::updating:
    case Kind::signedOut:
    case Kind::shellNotRunning:
        return;
    case Kind::crashLoop:
    case Kind::badStanding:
    case Kind::provisioning:
    case Kind::provisionFailed:
    case Kind::notServing:
        break;
    }
    // Not serving: an agent that runs (or is being restarted) is paused, one that does not is
    // started.
    menu.info(translated(Texts::switchNotServing));
    if (in.agentRunning || m_machine.kind == Kind::crashLoop)
        switchItem(menu, translated(Texts::pauseServing), Action::stopServing);
    else
        switchItem(menu, translated(Texts::startServing), Action::startServing);
}

void MenuBarController::addUpdateItems(MenuModel& menu) const {
    if (const auto notice = m_updater.notice(); notice && !notice->isEmpty())
        menu.info(Texts::noticePrefix + clip(*notice, noticeLimit));
    const UpdateStatus status = m_updater.status();
    switch (status.kind) {
    case UpdateStatus::Kind::available:
        menu.item(translated(Texts::updateTo).arg(clip(status.text, versionLimit)),
                  Action::installUpdate);
        break;
    case UpdateStatus::Kind::required:
        menu.info(translated(Texts::updateRequired).arg(clip(status.text, versionLimit)));
        break;
    case UpdateStatus::Kind::updating:
        menu.info(translated(Texts::updatingTo).arg(clip(status.text, versionLimit)));
        break;
    case UpdateStatus::Kind::failed:
        menu.info(Texts::warningPrefix + clip(status.text, detailLimit));
        menu.item(translated(Texts::retryUpdate), Action::installUpdate);
        break;
    case UpdateStatus::Kind::upToDate:
        menu.item(translated(Texts::checkForUpdates), Action::checkUpdates);
        break;
    }
}

void MenuBarController::perform(Action action) {
    // The coroutines started here are not awaited. Each runs up to its first wait and goes on from
    // the event loop, so its outcome shows through signals, the menu or an alert and not in this
    // function.
    switch (action) {
    case Action::signIn:
        signIn();
        break;
    case Action::startServing:
        startServing();
        break;
    case Action::stopServing:
        stopServing();
        break;
    case Action::restartServing:
        restartServing();
        break;
    case Action::sendBugReport:
        sendBugReport();
        break;
    case Action::checkUpdates:
        checkUpdates();
        break;
    case Action::installUpdate:
        installUpdate();
        break;
    case Action::openMainWindow:
        openMainWindow();
        break;
    case Action::quit:
        quit();
        break;
    }
}

void MenuBarController::signIn() {
    showWelcome();
}

void MenuBarController::showWelcome() {
    m_presenter.showWindow(AppWindow::welcome);
}

void MenuBarController::openMainWindow() {
    m_presenter.showWindow(AppWindow::main);
}

void MenuBarController::quit() {
    m_presenter.terminate();
}

// Runs "agent resume" or "agent pause"; on failure logs it and returns why it failed.
QCoro::Task<std::optional<FailureReason>> MenuBarController::switchServing(bool resume) {
    const QString verb = resume ? QStringLiteral("resume") : QStringLiteral("pause");
    const QStringList arguments{QStringLiteral("agent"), verb};
    const AgentCommandResult result = co_await m_services.runAgentCommand(arguments);
    if (result.status == 0) co_return std::nullopt;
    if (resume)
        SystemLog::error("tarnix: resume failed (status %d): %@", result.status, result.output);
    else
        SystemLog::error("tarnix: pause failed (status %d): %@", result.status, result.output);
    co_return FailureReason::fromAgentOutput(result.status, result.output);
}

QCoro::Task<> MenuBarController::startServing() {
    return requestServing(true);
}

QCoro::Task<> MenuBarController::stopServing() {
    return requestServing(false);
}

// The owner's pauses and resumes run one at a time, in order, and the last one decides: one
// overtaken while it waited is dropped, and a repeat of the request under way or waiting is
// that request, not a second one. The failure alert comes after the turn, so that a request
// made meanwhile does not wait on the owner's click.
QCoro::Task<> MenuBarController::requestServing(bool serve) {
    // Asking again for what is already so changes nothing and asks the console nothing.
    if (!switching() && alreadySwitched(serve)) co_return;
    if (m_switchRequests == m_switchDone || m_switchWanted != serve) {
        m_switchWanted = serve;
        ++m_switchRequests;
    }
    const quint64 request = m_switchRequests;
    rebuildMenu();
    // Awaited as a statement of its own: GCC 12 mishandles this awaitable inside a condition.
    const bool entered = co_await m_switchGate.enter();
    if (!entered) co_return;
    QPointer self(this);
    std::optional<FailureReason> failure;
    if (request == m_switchRequests && request != m_switchDone) {
        m_switchActive = request;
        if (serve)
            failure = co_await resumeNow();
        else
            failure = co_await pauseNow();
        if (!self) co_return;
        m_switchDone = request;
    }
    m_switchGate.leave();
    rebuildMenu();
    if (failure)
        co_await presentServeSwitchError(
            translated(serve ? Texts::resumeErrorMessage : Texts::pauseErrorMessage), *failure);
}

bool MenuBarController::switching() const {
    return m_switchRequests != m_switchDone || m_switchGate.busy() || m_restarting;
}

bool MenuBarController::alreadySwitched(bool serve) const {
    if (serve) return !m_pausedByOwner && !isRemotelyPaused() && m_agent.isServing();
    return m_pausedByOwner && isRemotelyPaused() && !m_agent.isServing();
}

// While a pause, resume or restart is carried out none is offered again: the row says so.
void MenuBarController::switchItem(MenuModel& menu, const QString& text, Action action) const {
    if (switching())
        menu.info(translated(Texts::applying));
    else
        menu.item(text, action);
}

QCoro::Task<std::optional<FailureReason>> MenuBarController::resumeNow() {
    QPointer self(this);
    auto failure = co_await switchServing(true);
    // A pause asked for meanwhile follows at once: no agent to start for it to stop.
    if (!self || failure || m_switchRequests != m_switchActive) co_return failure;
    setOwnerPaused(false);
    m_pausedByOwner = false;
    // The owner's word wins over their own condition, until that condition changes.
    if (const ServingHold held = m_state.servingHold(); held != ServingHold::none) {
        m_stoppedForHold = false;
        m_state.setServingHold(ServingHold::none);
        emit holdOverridden(held);
    }
    co_await m_agent.start();
    if (!self) co_return std::nullopt;
    m_state.setServing(m_agent.isServing());
    rebuildMenu();
    co_return std::nullopt;
}

QCoro::Task<std::optional<FailureReason>> MenuBarController::pauseNow() {
    QPointer self(this);
    auto failure = co_await switchServing(false);
    // A resume asked for meanwhile follows at once and keeps the agent running.
    if (!self || failure || m_switchRequests != m_switchActive) co_return failure;
    co_await m_agent.stop();
    if (!self) co_return std::nullopt;
    setOwnerPaused(true);
    m_pausedByOwner = true;
    m_state.setServing(m_agent.isServing());
    rebuildMenu();
    co_return std::nullopt;
}

QCoro::Task<> MenuBarController::holdServing(ServingHold hold) {
    QPointer self(this);
    const ServingHold before = m_state.servingHold();
    if (hold == before) co_return;
    m_state.setServingHold(hold);
    // A hold that begins while the agent serves, or while a hold's end is starting it, stops it.
    if (before == ServingHold::none && hold != ServingHold::none &&
        (m_agent.isServing() || m_settlingHold))
        m_stoppedForHold = true;
    // One settling at a time: once its stop or start is done it follows the latest hold, so a
    // change that came meanwhile is not lost. Each step runs at most once in a row, so an
    // agent that will not stop or start is not asked again and again.
    if (m_settlingHold) co_return;
    m_settlingHold = true;
    enum class Step { none, stop, start } last = Step::none;
    for (;;) {
        const bool held = m_state.servingHold() != ServingHold::none;
        if (held && last != Step::stop && m_stoppedForHold && m_agent.isServing()) {
            last = Step::stop;
            co_await m_agent.stop();
        } else if (!held && last != Step::start && std::exchange(m_stoppedForHold, false) &&
                   !isRemotelyPaused() && m_state.session() && !m_agent.isServing()) {
            // Only an agent a hold stopped comes back; the owner's own pause stays.
            last = Step::start;
            co_await m_agent.start();
        } else {
            break;
        }
        if (!self) co_return;
    }
    m_settlingHold = false;
    m_state.setServing(m_agent.isServing());
}

// A restart under way is the one asked for: pressing again adds nothing.
QCoro::Task<> MenuBarController::restartServing() {
    if (m_restarting) co_return;
    QPointer self(this);
    m_restarting = true;
    rebuildMenu();
    co_await m_agent.stop();
    if (!self) co_return;
    co_await m_agent.start();
    if (!self) co_return;
    m_restarting = false;
    m_state.setServing(m_agent.isServing());
    rebuildMenu();
}

QCoro::Task<> MenuBarController::presentServeSwitchError(QString message, FailureReason reason) {
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.message = message;
    alert.informative = reason.sentence();
    co_await m_presenter.alert(alert);
}

QCoro::Task<> MenuBarController::sendBugReport() {
    // One diagnostic at a time: another request meanwhile is dropped, not queued.
    if (m_sendingBugReport) co_return;
    QPointer self(this);
    m_sendingBugReport = true;
    m_crashLoopCount = 0;
    m_crashLine.reset();
    rebuildMenu();
    const BugReport::Outcome result = co_await m_agent.sendBugReport(std::nullopt);
    if (!self) co_return;
    m_sendingBugReport = false;
    co_await presentBugReportResult(result);
}

QCoro::Task<> MenuBarController::presentBugReportResult(BugReport::Outcome outcome) {
    m_presenter.activate();
    Alert alert;
    const std::optional<QString>& result = outcome.value;
    if (!result) {
        alert.style = Alert::Style::warning;
        alert.message = translated(Texts::noBundleMessage);
        alert.informative = outcome.failure;
    } else if (result->startsWith(fileScheme)) {
        alert.style = Alert::Style::warning;
        alert.message = translated(Texts::savedMessage);
        alert.informative = translated(Texts::savedInformative)
                                .arg(QString(*result).remove(fileScheme), supportHandle);
    } else {
        alert.message = translated(Texts::sentMessage);
        alert.informative = translated(Texts::sentInformative).arg(*result);
    }
    co_await m_presenter.alert(alert);
}

QCoro::Task<> MenuBarController::presentSettingsSetAside() {
    QPointer self(this);
    for (const auto& file : UserDefaultsNotifier::instance().takeSetAside()) {
        Alert alert;
        alert.style = Alert::Style::warning;
        alert.message = translated(Texts::settingsSetAsideMessage);
        alert.informative = translated(Texts::settingsSetAsideInformative).arg(file.copyPath);
        m_presenter.activate();
        co_await m_presenter.alert(alert);
        if (!self) co_return;
    }
}

bool MenuBarController::packaged() const {
    return m_services.packaged && m_services.packaged();
}

// The owner asked, so the owner hears back, also when nothing changed. A required update
// installs at once, as its row says it does. A packaged copy is the package manager's to update.
QCoro::Task<> MenuBarController::checkUpdates() {
    QPointer self(this);
    if (packaged()) {
        m_presenter.activate();
        Alert alert;
        alert.message = translated(Texts::updatesByPackageManager);
        alert.informative = translated(Texts::updatesByPackageManagerInformative)
                                .arg(Installation::packageUpgradeCommand);
        co_await m_presenter.alert(alert);
        co_return;
    }
    const UpdateCheck outcome = co_await m_updater.check(true);
    if (!self) co_return;
    Alert alert;
    if (outcome == UpdateCheck::unanswered) {
        alert.style = Alert::Style::warning;
        alert.message = translated(Texts::checkFailedMessage);
        alert.informative = translated(Texts::checkFailedInformative);
    } else if (outcome == UpdateCheck::answered &&
               m_updater.status().kind == UpdateStatus::Kind::upToDate) {
        alert.message = translated(Texts::upToDateMessage);
        alert.informative = translated(Texts::upToDateInformative);
    } else {
        co_return;
    }
    m_presenter.activate();
    co_await m_presenter.alert(alert);
}

QCoro::Task<> MenuBarController::installUpdate() {
    co_await m_updater.apply();
}

QCoro::Task<> MenuBarController::signOut() {
    QPointer self(this);
    // The agent is stopped before the session goes, so it does not run on without an account.
    co_await m_agent.stop();
    if (!self) co_return;
    SessionStore::clear();
    // Reads the store again instead of assuming it is empty, so the menu shows what is really
    // stored.
    m_state.setSession(SessionStore::load());
}

void MenuBarController::openProfile() {
    const auto& session = m_state.session();
    if (!session) return;
    // The handle is one path segment: whatever it holds cannot lead elsewhere on the console.
    const QString text = m_settings.consoleBaseUrl().trimmed() + QStringLiteral("/u/") +
                         QString::fromUtf8(QUrl::toPercentEncoding(session->handle));
    // A handle of "a/b?c" arrives here as "a%2Fb%3Fc", still one segment. Strict parsing makes a
    // malformed base an invalid address instead of repairing it.
    const QUrl url(text, QUrl::StrictMode);
    if (!UrlOpener::isWebLink(url)) return;
    m_presenter.openUrl(url);
}

QCoro::Task<> MenuBarController::confirmUninstall() {
    QPointer self(this);
    m_presenter.activate();
    Alert alert;
    alert.style = Alert::Style::critical;
    alert.message = translated(Texts::uninstallMessage);
    const bool byPackage = packaged();
    alert.informative =
        (byPackage ? translated(Texts::uninstallPackaged).arg(Installation::packageRemoveCommand)
                   : PlatformWording::current().uninstallInformative) +
        QStringLiteral("\n\n") +
        PlatformWording::current().uninstallKeeps.arg(
            homeRelative(Uninstaller::ownerFilesFolder()));
    alert.buttons = {byPackage ? translated(Texts::removeMyFiles) : translated(Texts::uninstall),
                     byPackage ? translated(Texts::removeMyFilesAndSettings)
                               : translated(Texts::uninstallWithSettings),
                     translated(Texts::cancel)};
    // Return must never remove everything.
    alert.defaultButton = 2;
    const int choice = co_await m_presenter.alert(alert);
    if (!self || (choice != 0 && choice != 1)) co_return;
    const bool removeOwnerFiles = choice == 1;
    // Fetched before anything stops: a console that cannot be reached changes nothing.
    const UninstallScript script = co_await m_services.fetchUninstall(m_settings.consoleBaseUrl());
    if (!self) co_return;
    if (!script.text) {
        co_await presentUninstallFailure(script.failure);
        co_return;
    }
    const bool wasServing = m_agent.isServing();
    co_await m_agent.stop();
    if (!self) co_return;
    const std::optional<QString> failure = co_await m_services.runUninstall(*script.text);
    if (!self) co_return;
    if (failure) {
        // Everything stays installed, so the agent serves again as it did before.
        if (wasServing) co_await m_agent.start();
        if (!self) co_return;
        m_state.setServing(m_agent.isServing());
        co_await presentUninstallFailure(*failure);
        co_return;
    }
    if (removeOwnerFiles) {
        if (const auto kept = Uninstaller::removeOwnerFiles()) {
            Alert left;
            left.style = Alert::Style::warning;
            left.message = translated(Texts::settingsStay);
            left.informative = translated(Texts::settingsStayInformative).arg(*kept);
            co_await m_presenter.alert(left);
            if (!self) co_return;
        }
    }
    // The package's files are the package manager's to remove.
    if (!byPackage) m_services.trashSelf();
    m_presenter.terminate();
}

QCoro::Task<> MenuBarController::presentUninstallFailure(QString reason) {
    if (!reason.isEmpty()) reason[0] = reason[0].toUpper();
    emit uninstallFailed(reason);
    m_presenter.activate();
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.message = translated(Texts::uninstallFailedMessage);
    alert.informative = translated(Texts::uninstallFailedInformative).arg(reason);
    co_await m_presenter.alert(alert);
}
