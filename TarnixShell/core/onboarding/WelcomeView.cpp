/*
 * Holds the state of the four-step welcome wizard and computes its texts, steps and button states
 * from it on request. Actions such as signIn() and startServing() launch coroutines that await the
 * sources, the pairing or the installer, store the result and emit changed(), on which a front end
 * reads the getters again. refresh() is the meeting point: appear() runs it at once and then on a
 * timer, and it rereads models, runtime and serving state and may start the install. A coroutine
 * can outlive the view, so each one tests a QPointer before it touches members after a wait.
 */
#include "core/onboarding/WelcomeView.h"

#include "core/account/AppState.h"
#include "core/account/SessionStore.h"
#include "core/base/HourLabel.h"
#include "core/base/PlatformWording.h"
#include "core/base/Text.h"
#include "core/models/ModelManager.h"
#include "core/onboarding/PairFlow.h"
#include "platform/HostName.h"
#include "platform/SystemLog.h"
#include "platform/UrlOpener.h"

#include <QLocale>
#include <QPointer>
#include <QTimer>

namespace {

const QString approvalPath = QStringLiteral("/devices/new");
const char* const hostlessPlace = QT_TRANSLATE_NOOP("WelcomeView", "the console");
constexpr double bytesPerMegabyte = 1048576.0;

// Starts a task now and lets it finish on its own.
void launch(QCoro::Task<> task) {
    // The task is a parameter of the inner coroutine and so lives in its frame until it ends. A
    // captured task would die with the lambda, at the end of this statement.
    [](QCoro::Task<> inner) -> QCoro::Task<> { co_await std::move(inner); }(std::move(task));
}

} // namespace

WelcomeView::WelcomeView(AppState& state, Sources sources, std::function<void()> openModels,
                         std::function<void()> close, WelcomePolicy policy, QString setupScript,
                         QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_sources(std::move(sources))
    , m_openModels(std::move(openModels))
    , m_close(std::move(close))
    , m_venv(*new VenvBootstrapper(std::move(setupScript), this))
    , m_timer(new QTimer(this))
    , m_venvInstalled(VenvBootstrapper::runtimeInstalled()) {
    // Only configured here; appear() starts the timer, so a view that was never shown does not
    // poll.
    m_timer->setInterval(policy.refreshInterval);
    connect(m_timer, &QTimer::timeout, this, [this] { launch(refresh()); });
    connect(&m_state, &AppState::changed, this, &WelcomeView::changed);
    connect(&m_venv, &VenvBootstrapper::stateChanged, this, [this] {
        // An install that ended anywhere (the Models tab too) decides step 3 from the disk.
        if (!m_venv.state().isRunning()) m_venvInstalled = VenvBootstrapper::runtimeInstalled();
        emit changed();
    });
    if (m_sources.observe) {
        // The source keeps this callback with no connection to cut, so it may be called after the
        // view is gone.
        QPointer self(this);
        m_sources.observe([self] {
            if (self) emit self->changed();
        });
    }
}

WelcomeView::~WelcomeView() = default;

// Takes the first name that is not blank: a pretty name of two spaces and the host name "box1"
// give "box1".
QString WelcomeView::suggestedMachineName(const QString& prettyName, const QString& hostName) {
    const QString pretty = Text::trimSpacesAndTabs(prettyName);
    if (!pretty.isEmpty()) return pretty;
    const QString host = Text::trimSpacesAndTabs(hostName);
    if (!host.isEmpty()) return host;
    return PlatformWording::current().machineNamePlaceholder;
}

QString WelcomeView::suggestedMachineName() {
    return suggestedMachineName(HostName::prettyName(), HostName::hostName());
}

QString WelcomeView::shortLabel(const QString& nsid) {
    for (const auto& entry : ModelManager::catalog()) {
        if (entry.nsid == nsid) return entry.label;
    }
    // A model absent from the catalog shows its raw identifier, so a caller has a label in any
    // case.
    return nsid;
}

QString WelcomeView::machineName() const {
    return m_settings.machineLabel();
}

void WelcomeView::setMachineName(const QString& name) {
    m_settings.store().setText(Settings::Key::machineLabel, name);
    emit changed();
}

bool WelcomeView::signedIn() const {
    return m_state.session().has_value();
}

// Asks the source on each call and keeps no copy, so code that needs one consistent list, such as
// steps(), stores the result first.
QStringList WelcomeView::models() const {
    return m_sources.models();
}

bool WelcomeView::allDone() const {
    return signedIn() && !models().isEmpty() && m_venvInstalled && serveDone();
}

// Done only when the menu would say so too, and the chosen models can run: a running agent
// that provisions, is paused or idle, or lacks the runtime for its models is not serving yet.
bool WelcomeView::serveDone() const {
    const bool modelsCanRun = m_venvInstalled || models().isEmpty();
    return modelsCanRun && activity().serving();
}

// Step 4 is about the agent this wizard started, signed in or not: the same rules as the
// menu's, over the wizard's own view of the agent. A crash loop and an update are known only
// to the menu's decision, which the wizard takes from it.
MachineState WelcomeView::activity() const {
    const MachineState::Inputs& published = m_state.machineState().inputs;
    MachineState::Inputs in;
    // Fixed to true, so that the decision concerns the agent alone; callers to whom sign-in
    // matters test signedIn() themselves.
    in.signedIn = true;
    in.agentRunning = m_state.serving();
    in.hold = m_state.servingHold();
    in.crashLoopCount = published.crashLoopCount;
    in.updatingTo = published.updatingTo;
    MachineState::read(in, m_settings, *m_clock);
    return MachineState::decide(in);
}

QString WelcomeView::serveDescription() const {
    using Kind = MachineState::Kind;
    if (serveDone()) return Texts::serving();
    // Tested before the agent's own state, so a missing runtime wins: with one model chosen, no
    // runtime and a paused agent, the text is about the runtime, which blocks serving even after a
    // resume.
    if (signedIn() && !models().isEmpty() && !m_venvInstalled)
        return m_venv.state().kind == VenvBootstrapper::State::Kind::failed
                   ? Texts::runtimeFailedServe()
                   : Texts::runtimePendingServe();
    const MachineState now = activity();
    const MachineState::Inputs& in = now.inputs;
    switch (now.kind) {
    case Kind::pausedByOwner:
        return Texts::ownerPausedServe();
    case Kind::pausedFromConsole:
        return Texts::pausedServe();
    case Kind::heldByBattery:
    case Kind::heldByPresence:
        return Texts::heldServe().arg(MachineState::holdReason(in.hold), in.holdRelease);
    case Kind::provisioning:
        // Until the first byte arrives the general text is used, so "0" is not shown as progress.
        // After that the count is in whole megabytes: 52428800 bytes give 50. Reading in.provision
        // relies on this kind being chosen only when it is set.
        if (in.provision->bytesDownloaded > 0)
            return Texts::downloadingServe().arg(QLocale().toString(
                static_cast<double>(in.provision->bytesDownloaded) / bytesPerMegabyte, 'f', 0));
        return Texts::provisioningServe();
    case Kind::provisionFailed:
        return Texts::provisionFailedServe();
    case Kind::heldByHours:
        return Texts::idleServe().arg(hourLabel(in.schedule.start));
    // Kinds not listed above share the plain invitation to start.
    default:
        break;
    }
    return Texts::startServe();
}

// Serving without any chosen model needs no runtime; once one is chosen, it does.
bool WelcomeView::canServe() const {
    return signedIn() && (m_venvInstalled || models().isEmpty());
}

QString WelcomeView::signInButtonTitle() const {
    // Three stages: not signing in, signing in before a prompt has come, and waiting for the owner
    // once the prompt is there. Clearing the prompt without ending the sign-in would go back to
    // the middle one.
    if (!m_signingIn) return tr("Sign in with ATProto");
    return m_pairPrompt ? tr("Waiting for approval\u2026") : tr("Signing in\u2026");
}

// The last two values of a step say whether it is done and whether it can be acted on now. More
// than one can be open: signed in with no model, no runtime and no agent serving, steps 2 and 4
// both are, because serving without a model needs no runtime.
QList<WelcomeView::Step> WelcomeView::steps() const {
    const bool in = signedIn();
    const QStringList chosen = models();
    const qsizetype n = chosen.size();

    Step signInStep{1, tr("Sign in"), {}, in, !in};
    signInStep.description = in ? tr("Signed in as %1.").arg(m_state.session()->handle)
                                : tr("Connect your ATProto identity to pair this machine.");

    Step modelStep{2, tr("Choose a model"), {}, n > 0, in && n == 0};
    modelStep.description = n > 0
                                ? tr("Serving %n model(s). Add more or pick a bigger one any time.",
                                     nullptr, static_cast<int>(n))
                                : PlatformWording::current().pickModel;

    Step runtimeStep{
        3, tr("Set up the runtime"), {}, m_venvInstalled, in && n > 0 && !m_venvInstalled};
    runtimeStep.description = m_venvInstalled
                                  ? tr("Python runtime installed \u2014 real models can run.")
                                  : tr("Real models need a one-time Python runtime (~280 MB). "
                                       "We'll install it for you.");

    const bool done = serveDone();
    Step serveStep{4, tr("Start serving"), serveDescription(), done, canServe() && !done};
    return {signInStep, modelStep, runtimeStep, serveStep};
}

// The origin with its port: a console on a non-default port cannot be reached without it.
std::optional<QString> WelcomeView::approvalPlace() const {
    // Without a code there is nothing to type in at the place, so none is given.
    if (!m_pairPrompt || m_pairPrompt->code.isEmpty()) return {};
    const auto link = approvalLink();
    if (!link || link->host().isEmpty()) return tr(hostlessPlace) + approvalPath;
    // Keeps only scheme, host and port, then adds the fixed path: a link to console:8443 with a
    // long path and a query is shown as that origin followed by /devices/new.
    return link->adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                          QUrl::RemoveFragment)
               .toString() +
           approvalPath;
}

std::optional<QUrl> WelcomeView::approvalLink() const {
    if (!m_pairPrompt) return {};
    if (!m_pairPrompt->url.isRelative()) return m_pairPrompt->url;
    const QUrl console(m_settings.consoleBaseUrl(), QUrl::StrictMode);
    if (!console.isValid() || !PairFlow::opensInBrowser(console) || console.host().isEmpty())
        return {};
    // A prompt address that starts with a slash replaces the whole path of the console address:
    // /app and /devices/new give /devices/new, not /app/devices/new.
    return console.resolved(m_pairPrompt->url);
}

QString WelcomeView::modelMenuTitle() const {
    return models().isEmpty() ? tr("Choose a model") : tr("Add another model");
}

bool WelcomeView::modelMenuEnabled() const {
    return signedIn() && !m_sources.modelsBusy();
}

QList<WelcomeView::MenuEntry> WelcomeView::modelMenu() const {
    const QStringList chosen = models();
    const int ramGB = ModelManager::deviceRamGB();
    QList<MenuEntry> entries;
    for (const auto& entry : ModelManager::catalogForDevice(ramGB)) {
        // A memory size of 0 counts as unknown and marks no model as too large. With 16 GB a model
        // that needs 24 is marked, and one that needs 16 is not.
        const bool tooLarge = ramGB != 0 && ramGB < entry.minRamGB;
        // Both templates take the label as %1 and the size as %2. The two go in with one arg()
        // call, so a percent sign in a label is not taken for a placeholder.
        const QString title =
            (tooLarge ? PlatformWording::current().modelTooLarge : tr("%1 \u00b7 needs ~%2GB"))
                .arg(entry.label, QString::number(entry.minRamGB));
        // A model that is too large stays selectable and differs only in its title. One already
        // chosen is disabled, since choosing it again would toggle it off.
        entries.append({entry.nsid, title, !chosen.contains(entry.nsid)});
    }
    return entries;
}

std::optional<QString> WelcomeView::modelsError() const {
    return m_sources.modelsError();
}

WelcomeView::RuntimeArea WelcomeView::runtimeArea() const {
    if (m_venvInstalled) return {};
    const auto& state = m_venv.state();
    switch (state.kind) {
    case VenvBootstrapper::State::Kind::running:
        return {RuntimeArea::Kind::progress, tr("Installing\u2026 %1").arg(state.text), false};
    case VenvBootstrapper::State::Kind::failed:
        return {RuntimeArea::Kind::failure, state.text, false};
    case VenvBootstrapper::State::Kind::idle:
    // A finished run still offers the install when the runtime is not on disk, because the test at
    // the top goes by m_venvInstalled and not by the run's outcome.
    case VenvBootstrapper::State::Kind::done:
        break;
    }
    return {RuntimeArea::Kind::install, {}, signedIn()};
}

bool WelcomeView::serveButtonVisible() const {
    return !m_state.serving();
}

QString WelcomeView::serveButtonTitle() const {
    return m_startingServe ? tr("Starting\u2026") : tr("Start serving");
}

bool WelcomeView::serveButtonEnabled() const {
    return canServe() && !m_startingServe;
}

QString WelcomeView::footerButtonTitle() const {
    return allDone() ? tr("Done") : tr("Do this later");
}

void WelcomeView::appear() {
    // Fills in a name only when the stored one is blank, so a name the owner typed survives each
    // later opening.
    if (Text::trimSpacesAndTabs(machineName()).isEmpty()) setMachineName(suggestedMachineName());
    // Run at once because the timer first fires only after a full interval.
    launch(refresh());
    m_timer->start();
}

// Polling is for the window on screen; a hidden wizard costs nothing.
void WelcomeView::disappear() {
    m_timer->stop();
}

void WelcomeView::signIn() {
    // The leftovers of an earlier attempt are cleared before the launch, because the task starts
    // running inside the launch call and may already set new values there.
    setSigningIn(true);
    setPairError(std::nullopt);
    setPairPrompt(std::nullopt);
    setBrowserFailed(false);
    launch(signInTask());
}

QCoro::Task<> WelcomeView::signInTask() {
    QPointer self(this);
    // Named, not a temporary of the co_await expression: g++ 12 destroys such a temporary
    // twice, and the second release of the weak pointer frees its count early.
    PairFlow::PromptCallback onPrompt = [self](const PairPrompt& prompt) {
        if (self) self->setPairPrompt(prompt);
    };
    PairFlow::Browser browser{m_opensBrowser, [self] {
                                  if (self) self->setBrowserFailed(true);
                              }};
    const PairFlow::Result result =
        co_await PairFlow::signIn(std::move(onPrompt), std::move(browser));
    if (!self) co_return;
    if (const auto* error = std::get_if<PairError>(&result)) {
        const FailureReason reason = error->reason();
        // One failure goes out in three forms: a sentence for the wizard, the full description for
        // the log and a short label for the application's last error.
        setPairError(Texts::pairError().arg(reason.sentence()));
        SystemLog::error("tarnix: pairing failed: %@", error->description());
        m_state.setLastError(Texts::signInLastError().arg(reason.label()));
    } else {
        m_state.setSession(SessionStore::load());
        // Status and models are brought up to date while the sign-in still counts as running, so
        // the button does not return to its first title before the steps show the new session.
        co_await m_state.refreshStatus();
        if (!self) co_return;
        co_await refresh();
        if (!self) co_return;
        m_state.setLastError(std::nullopt);
    }
    // Both outcomes end here. Leaving this out on either path would keep the button in its waiting
    // state.
    setSigningIn(false);
    setPairPrompt(std::nullopt);
    setBrowserFailed(false);
}

void WelcomeView::runBootstrap() {
    launch(bootstrapTask());
}

QCoro::Task<> WelcomeView::bootstrapTask() {
    QPointer self(this);
    co_await m_venv.bootstrap();
    if (!self) co_return;
    // Reads the disk instead of the installer's state, which also covers a run that this view only
    // joined.
    setVenvInstalled(VenvBootstrapper::runtimeInstalled());
    if (m_venvInstalled) co_await m_sources.refreshModels();
}

void WelcomeView::startServing() {
    // Set before the launch, so the button is already disabled while the agent starts and a second
    // press cannot start it again.
    setStartingServe(true);
    launch(startServingTask());
}

QCoro::Task<> WelcomeView::startServingTask() {
    QPointer self(this);
    co_await m_sources.startAgent();
    if (!self) co_return;
    // Asks the source what is true now instead of assuming success; after a failed start the
    // button is visible and enabled again.
    m_state.setServing(m_sources.isServing());
    setStartingServe(false);
}

// Needs no session, unlike modelMenuEnabled(): a signed-out owner can still remove a model.
bool WelcomeView::modelRemoveEnabled() const {
    return !m_sources.modelsBusy();
}

// A change while another is applied would race it: the controls are off, and so are these.
void WelcomeView::chooseModel(const QString& nsid) {
    if (modelMenuEnabled()) launch(toggleTask(nsid));
}

void WelcomeView::removeModel(const QString& nsid) {
    if (modelRemoveEnabled()) launch(toggleTask(nsid));
}

// Adding and removing are the same toggle, so the callers' guards matter: two calls for one model
// cancel out. The identifier is taken by value because the caller's string may be gone when the
// task resumes.
QCoro::Task<> WelcomeView::toggleTask(QString nsid) {
    QPointer self(this);
    co_await m_sources.toggleModel(nsid);
    if (!self) co_return;
    // Shows the new choice right away; the refresh that follows has to wait for the source again.
    emit changed();
    co_await refresh();
}

void WelcomeView::openApprovalPage() {
    if (!m_pairPrompt || !PairFlow::opensInBrowser(m_pairPrompt->url)) return;
    QPointer self(this);
    UrlOpener::open(m_pairPrompt->url, [self] {
        if (self) self->setBrowserFailed(true);
    });
}

void WelcomeView::openModels() {
    if (m_openModels) m_openModels();
}

void WelcomeView::submitMachineName() {
    // The name is already stored by setMachineName(); this step only passes it to an agent that is
    // serving.
    if (m_state.serving()) launch(m_sources.applyMachineName());
}

void WelcomeView::finish() {
    // Recorded for "Do this later" as well as for "Done", and before the callback, which may
    // destroy this view.
    m_settings.store().setBoolean(Settings::Key::onboardingSeen, true);
    if (m_close) m_close();
}

QCoro::Task<> WelcomeView::refresh() {
    QPointer self(this);
    // Comes first because the install decision below reads models(), which must be current by
    // then.
    co_await m_sources.refreshModels();
    if (!self) co_return;
    // The environment's python exists early in an install: an install still running is no
    // runtime yet.
    setVenvInstalled(VenvBootstrapper::runtimeInstalled() && !m_venv.state().isRunning());
    m_state.setServing(m_sources.isServing());
    // One automatic install per wizard; after a failure the owner retries by hand.
    if (signedIn() && !models().isEmpty() && !m_venvInstalled && !m_venv.state().isRunning() &&
        !m_autoKickedRuntime) {
        // Set before the install starts, because starting it emits changed() and a listener could
        // bring another refresh here.
        m_autoKickedRuntime = true;
        runBootstrap();
    }
    emit changed();
}

// This setter and those below emit changed() even when the value stays the same, and one refresh
// emits it more than once, so a listener has to cope with repeats.
void WelcomeView::setSigningIn(bool value) {
    m_signingIn = value;
    emit changed();
}

void WelcomeView::setStartingServe(bool value) {
    m_startingServe = value;
    emit changed();
}

void WelcomeView::setVenvInstalled(bool value) {
    m_venvInstalled = value;
    emit changed();
}

// Clearing the prompt also empties approvalPlace() and approvalLink(), which are derived from it
// on each call.
void WelcomeView::setPairPrompt(std::optional<PairPrompt> value) {
    m_pairPrompt = std::move(value);
    emit changed();
}

void WelcomeView::setBrowserFailed(bool value) {
    m_browserFailed = value;
    emit changed();
}

void WelcomeView::setPairError(std::optional<QString> value) {
    m_pairError = std::move(value);
    emit changed();
}
