/*
 * Turns one parsed command into one outcome. run() fills in missing callbacks and reloads the
 * stored session, then dispatch() picks the verb's path. Verbs that drive a menu action go through
 * menuAction(), which holds a gate, collects the alerts and links the action raises, and reads
 * them as text and exit status; the model, setting and sign-in verbs call their own collaborators
 * directly. These are coroutines, so several of them keep a QPointer to the surface and test it
 * after a wait before touching members again.
 */
#include "core/control/ControlSurface.h"

#include "core/account/AppState.h"
#include "core/account/SessionStore.h"
#include "core/base/AutostartSwitch.h"
#include "core/base/HourLabel.h"
#include "core/base/SerialGate.h"
#include "core/base/Text.h"
#include "core/control/CommandPresenter.h"
#include "core/control/SettingKeys.h"
#include "core/maintenance/UpdateSource.h"
#include "core/menubar/MenuBarController.h"
#include "core/models/ModelManager.h"
#include "core/onboarding/PairFlow.h"
#include "core/supervision/AgentSupervisor.h"
#include "core/windows/ModelsView.h"

#include <QCoreApplication>
#include <QJsonDocument>

namespace {

using Verb = ControlCommand::Verb;

QString notSignedInText() {
    return QCoreApplication::translate("ControlSurface",
                                       "Not signed in: run “tarnix-shell sign-in” first");
}

QString noRunningCopyText() {
    return QCoreApplication::translate("ControlSurface",
                                       "Tarnix Shell is not running here, and the agent runs as "
                                       "its child: start Tarnix Shell first");
}

CommandOutcome outcome(int status, QString text) {
    return {status, std::move(text)};
}

// An alert without informative text gives its message alone, so the joined output has no blank
// line after it.
QString alertText(const Alert& alert) {
    return alert.informative.isEmpty() ? alert.message
                                       : alert.message + QStringLiteral("\n") + alert.informative;
}

// Wraps a plain call in a coroutine, because menuAction() awaits what its action returns. The
// pointer is a parameter and so is copied into the coroutine's own frame.
QCoro::Task<> openProfile(MenuBarController* menu) {
    menu->openProfile();
    co_return;
}

// Any style other than informational counts, so a command that raised such an alert exits with a
// failure status.
bool failure(const Alert& alert) {
    return alert.style != Alert::Style::informational;
}

} // namespace

// Parts holds references to the collaborators, so they have to outlive the surface.
ControlSurface::ControlSurface(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_actions(std::make_unique<SerialGate>(this)) {}

// Defined here and not in the header, where SerialGate is only declared: destroying the unique_ptr
// needs the complete type.
ControlSurface::~ControlSurface() = default;

bool ControlSurface::serviceMode() const {
    return m_parts.supervisor.launchAgentInstalled();
}

// Judges the session held in the app state, which run() has reloaded from the store before any
// command gets here.
bool ControlSurface::signedIn() const {
    return m_parts.state.session().has_value();
}

QString ControlSurface::menuStatus() const {
    return m_parts.menu.menu().status;
}

// The defaults set here let the rest of the code call print and write through quit without testing
// either for null.
QCoro::Task<CommandOutcome> ControlSurface::run(ControlCommand command, Print print,
                                                std::shared_ptr<bool> quit) {
    if (!print) print = [](const QString&) {};
    if (!quit) quit = std::make_shared<bool>(false);
    // The session may have come or gone since the last poll: commands judge it as it is now.
    m_parts.state.setSession(SessionStore::load());
    co_return co_await dispatch(std::move(command), std::move(print), std::move(quit));
}

QCoro::Task<CommandOutcome> ControlSurface::dispatch(ControlCommand command, Print print,
                                                     std::shared_ptr<bool> quit) {
    MenuBarController& menu = m_parts.menu;
    // True when this is a one-off process and no service is installed, which leaves nothing that
    // could keep an agent running. With the service installed, or in the running copy, it is false
    // and resume and restart go ahead.
    const bool childOnly = !m_parts.runningCopy && !serviceMode();
    switch (command.verb) {
    case Verb::status:
        co_return status(command.json);
    case Verb::pause:
        if (!signedIn()) co_return outcome(CommandOutcome::notSignedIn, notSignedInText());
        // Pause needs a session but, unlike resume and restart, no running copy, since it starts
        // no agent.
        co_return co_await menuAction([&menu] { return menu.stopServing(); }, false, quit);
    case Verb::resume:
    case Verb::restart: {
        if (!signedIn()) co_return outcome(CommandOutcome::notSignedIn, notSignedInText());
        if (childOnly) co_return outcome(CommandOutcome::noRunningCopy, noRunningCopyText());
        const bool resume = command.verb == Verb::resume;
        // The resume flag is captured by value and picks the action when menuAction() calls the
        // lambda, which can be later than this line if another action holds the gate.
        co_return co_await menuAction(
            [&menu, resume] { return resume ? menu.startServing() : menu.restartServing(); }, false,
            quit);
    }
    case Verb::modelsList:
    case Verb::modelsAdd:
    case Verb::modelsRemove:
        co_return co_await models(std::move(command));
    case Verb::modelsHours:
        co_return co_await hours(command.arguments);
    case Verb::get: {
        // value(0) gives an empty string when the word is missing, so a get without a key ends as
        // an unknown setting and not as an out-of-range access.
        const auto value = SettingKeys::get(m_parts.settings, command.arguments.value(0));
        if (!value)
            co_return outcome(CommandOutcome::usage, tr("unknown setting %1; one of: %2")
                                                         .arg(command.arguments.value(0),
                                                              SettingKeys::names().join(u' ')));
        co_return outcome(CommandOutcome::done, *value);
    }
    case Verb::set:
        co_return co_await set(command.arguments.value(0), command.arguments.value(1));
    case Verb::signIn:
        co_return co_await signIn(std::move(print));
    case Verb::signOut:
        // Awaited directly, without the gate or a capture, so the answer is the menu's status line
        // as it reads after signing out.
        co_await menu.signOut();
        co_return outcome(CommandOutcome::done, menuStatus());
    case Verb::profile: {
        if (!signedIn()) co_return outcome(CommandOutcome::notSignedIn, notSignedInText());
        MenuBarController* shown = &menu;
        co_return co_await menuAction([shown] { return openProfile(shown); }, false, quit);
    }
    case Verb::update:
        co_return co_await update(command.checkOnly, std::move(quit));
    case Verb::bugReport:
        co_return co_await menuAction([&menu] { return menu.sendBugReport(); }, false, quit);
    case Verb::uninstall: {
        // The typed --yes stands in for the dialog's answer: without it the menu is never asked,
        // and with it menuAction() is told to confirm.
        if (!command.confirmed)
            co_return outcome(CommandOutcome::usage,
                              tr("uninstall removes Tarnix from this machine: confirm with "
                                 "“tarnix-shell uninstall --yes”"));
        CommandOutcome done =
            co_await menuAction([&menu] { return menu.confirmUninstall(); }, true, quit);
        // The text is replaced only when the action both succeeded and asked the application to
        // end. In other cases the alerts or the menu status stay as the answer.
        if (done.exitStatus == CommandOutcome::done && *quit) done.text = tr("Tarnix was removed");
        co_return done;
    }
    }
    // Reached only by a verb value outside the enumerators, as each case above returns.
    co_return outcome(CommandOutcome::usage, {});
}

// Waits for its turn at the gate, opens a capture on the presenter, runs the action to its end and
// then builds the outcome from what was captured. The action is held by value in this frame, so
// its captures live as long as the call it makes.
QCoro::Task<CommandOutcome> ControlSurface::menuAction(std::function<QCoro::Task<>()> action,
                                                       bool confirm, std::shared_ptr<bool> quit) {
    // Becomes null if the surface is deleted while this coroutine is suspended. Members are
    // reached through this, so each wait is followed by a test of it.
    QPointer self(this);
    // Awaited as a statement of its own (GCC 12).
    const bool entered = co_await m_actions->enter();
    if (!entered || !self) co_return outcome(CommandOutcome::failed, {});
    CommandPresenter& presenter = m_parts.presenter;
    // Begun only after the gate is entered; a capture begun earlier could overlap with that of the
    // command still running.
    const auto capture = presenter.beginCapture(confirm);
    co_await action();
    if (!self) co_return outcome(CommandOutcome::failed, {});
    // The capture is closed before the gate is left, so the next waiting command cannot begin its
    // own while this one is still open.
    presenter.endCapture(capture);
    m_actions->leave();
    *quit = capture->terminateRequested;
    QStringList texts;
    bool failed = false;
    for (const Alert& alert : capture->alerts) {
        // The confirmation itself is the question, not the outcome.
        if (confirm && alert.buttons.size() > 1) continue;
        texts.append(alertText(alert));
        // One failing alert is enough: with an informational alert followed by a warning, both
        // texts are printed and the exit status is failed.
        failed = failed || failure(alert);
    }
    for (const QUrl& link : capture->links)
        texts.append(link.toString(QUrl::FullyEncoded));
    // An action that raised no alert and opened no link still gets an answer. A quiet pause, for
    // example, reports the menu's status line as it stands after the action.
    if (texts.isEmpty()) texts.append(menuStatus());
    co_return outcome(failed ? CommandOutcome::failed : CommandOutcome::done,
                      texts.join(QStringLiteral("\n")));
}

// The three verbs share one ending: whichever call ran, the answer is the manager's resulting
// list, so add and remove show their effect.
QCoro::Task<CommandOutcome> ControlSurface::models(ControlCommand command) {
    QPointer self(this);
    ModelManager& models = m_parts.models;
    // A missing word and one made of spaces both end up empty here, so the single check below
    // refuses both. Listing takes no NSID and skips it.
    const QString nsid = Text::trimWhitespace(command.arguments.value(0));
    if (command.verb != Verb::modelsList && nsid.isEmpty())
        co_return outcome(CommandOutcome::usage, tr("a model needs its NSID"));
    if (command.verb == Verb::modelsAdd)
        co_await models.add(nsid);
    else if (command.verb == Verb::modelsRemove)
        co_await models.remove(nsid);
    else
        co_await models.refresh();
    if (!self) co_return outcome(CommandOutcome::failed, {});
    // The manager reports trouble through error() and not through the awaited call, so it has to
    // be read before the list is taken as the result.
    if (const auto& error = models.error())
        co_return outcome(CommandOutcome::failed, Text::printable(*error));
    QStringList lines;
    for (const QString& model : models.models())
        lines.append(Text::printable(model));
    // An empty list gives the Models tab's own wording, so the owner does not face blank output.
    if (lines.isEmpty()) lines.append(ModelsView::noModelsText());
    if (const auto& load = models.loadStatus()) lines.append(load->text());
    co_return outcome(CommandOutcome::done, lines.join(u'\n'));
}

// As the Models tab's "Custom hours": FROM to TO each day, or always (no hours of its own).
QCoro::Task<CommandOutcome> ControlSurface::hours(QStringList arguments) {
    QPointer self(this);
    const QString nsid = Text::trimWhitespace(arguments.value(0));
    // The whole set is loaded, changed for one model and saved back, which keeps the hours of the
    // other models.
    ModelManager::Schedules schedules = ModelManager::loadSchedules();
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String("always")) {
        schedules.erase(nsid);
    } else {
        bool fromOk = false;
        bool toOk = false;
        // toInt() returns 0 for a missing or malformed word, and 0 is a valid hour, so only the
        // flags tell the two apart. 9 17 passes, and so does 22 6, since FROM may be the later
        // hour; 9 9 and 9 24 are refused.
        const int from = arguments.value(1).toInt(&fromOk);
        const int to = arguments.value(2).toInt(&toOk);
        if (arguments.size() != 3 || !fromOk || !toOk || from < 0 || from > 23 || to < 0 ||
            to > 23 || from == to)
            co_return outcome(CommandOutcome::usage,
                              tr("hours are FROM and TO, two different whole hours from 0 to "
                                 "23, or “always”"));
        schedules[nsid] = ModelManager::Window{from, to};
    }
    // Saved before the supervisor is called, because that call is handed no schedules and can only
    // work from what is stored.
    ModelManager::saveSchedules(schedules);
    co_await m_parts.supervisor.applyModelSchedulesAndReconnect();
    if (!self) co_return outcome(CommandOutcome::failed, {});
    // Read back from the store, so the answer shows what was kept and not merely what was typed.
    // No entry for the model means it has no hours of its own.
    const auto stored = ModelManager::loadSchedules();
    const auto window = stored.find(nsid);
    co_return outcome(CommandOutcome::done,
                      window == stored.end()
                          ? tr("%1: always on while the agent serves").arg(Text::printable(nsid))
                          : tr("%1: from %2 to %3")
                                .arg(Text::printable(nsid), hourLabel(window->second.start),
                                     hourLabel(window->second.end)));
}

QCoro::Task<CommandOutcome> ControlSurface::set(QString key, QString value) {
    QPointer self(this);
    // Checks and stores in one step, so a refusal returns before the agent is touched. On success
    // the result names the section that has to be applied.
    const auto written = SettingKeys::set(m_parts.settings, key, value);
    if (const auto* refused = std::get_if<SettingKeys::Refused>(&written))
        co_return outcome(CommandOutcome::usage, refused->text);
    AgentSupervisor& supervisor = m_parts.supervisor;
    // Each brings its section to the agent as the settings form's apply button does; an agent
    // that does not run reads the settings when it starts.
    switch (std::get<SettingKeys::Written>(written).apply) {
    case SettingKeys::Apply::none:
        break;
    case SettingKeys::Apply::network:
        co_await supervisor.applyNetworkAndReconnect();
        break;
    case SettingKeys::Apply::machineName:
        co_await supervisor.applyMachineNameAndReconnect();
        break;
    case SettingKeys::Apply::schedule:
        co_await supervisor.applyScheduleAndReconnect();
        break;
    // Comparing with true alone is enough, as SettingKeys::set() has already refused anything but
    // true or false for this key.
    case SettingKeys::Apply::startAtLogin:
        if (const auto error =
                AutostartSwitch(QCoreApplication::applicationFilePath(), m_parts.settings)
                    .set(value == QLatin1String("true")))
            co_return outcome(CommandOutcome::failed, *error);
        break;
    }
    // One test covers every wait in the switch; the settings read below are a member of the
    // surface.
    if (!self) co_return outcome(CommandOutcome::failed, {});
    // Answers with the value as the settings now read it: idleStart typed as 09 is stored as the
    // number 9 and comes back as 9.
    co_return outcome(CommandOutcome::done,
                      SettingKeys::get(m_parts.settings, key).value_or(value));
}

QCoro::Task<CommandOutcome> ControlSurface::signIn(Print print) {
    QPointer self(this);
    const QString signedInAs = tr("Signed in as %1");
    // An existing session ends the command as done without starting a new pairing.
    if (const auto& session = m_parts.state.session())
        co_return outcome(CommandOutcome::done, signedInAs.arg(Text::printable(session->handle)));
    const QUrl console(m_parts.settings.consoleBaseUrl());
    // Named, not a temporary of the co_await expression (g++ 12).
    PairFlow::PromptCallback onPrompt = [print, console](const PairPrompt& prompt) {
        // A relative prompt address is completed with the console's base address, while an
        // absolute one stays as it is. The callback holds its own copies of print and console, so
        // it does not reach into the surface.
        const QString link =
            Text::printable(console.resolved(prompt.url).toString(QUrl::FullyEncoded));
        // Prompts come with or without a code; without one, the link alone is enough and the text
        // asks for nothing to be typed.
        print(prompt.code.isEmpty()
                  ? tr("Open %1 to approve this machine").arg(link)
                  : tr("Open %1 and enter the code %2").arg(link, Text::printable(prompt.code)));
    };
    const PairFlow::Result result =
        co_await PairFlow::signIn(std::move(onPrompt), PairFlow::Browser{false, {}});
    if (!self) co_return outcome(CommandOutcome::failed, {});
    if (const auto* error = std::get_if<PairError>(&result))
        co_return outcome(CommandOutcome::failed,
                          tr("Sign-in failed: %1").arg(error->description()));
    // The pairing result is used only for its error. The session itself is loaded from the store
    // into the app state, and its presence there decides between done and failed.
    m_parts.state.setSession(SessionStore::load());
    const auto& session = m_parts.state.session();
    co_return outcome(session ? CommandOutcome::done : CommandOutcome::failed,
                      signedInAs.arg(session ? Text::printable(session->handle) : QString()));
}

// The menu's check, whose alerts say how it went, installs a required update at once; a check
// only, and a process that is not the running copy, look without installing anything.
QCoro::Task<CommandOutcome> ControlSurface::update(bool checkOnly, std::shared_ptr<bool> quit) {
    QPointer self(this);
    MenuBarController& menu = m_parts.menu;
    UpdateSource& updater = m_parts.updater;
    // Only a plain update in the running copy installs. With --check, or in a one-off process,
    // this is false and the command goes no further than reporting.
    const bool installs = !checkOnly && m_parts.runningCopy;
    // A packaged copy takes the menu's path too, even for --check, and returns that answer below
    // without consulting the updater's status.
    if (installs || menu.packaged()) {
        CommandOutcome checked =
            co_await menuAction([&menu] { return menu.checkUpdates(); }, false, quit);
        if (!self || checked.exitStatus != CommandOutcome::done || menu.packaged())
            co_return checked;
    } else {
        const UpdateCheck checked = co_await updater.check(false);
        if (!self) co_return outcome(CommandOutcome::failed, {});
        // Kept apart from finding nothing new, so that a check without an answer is not reported
        // as up to date.
        if (checked == UpdateCheck::unanswered)
            co_return outcome(CommandOutcome::failed, tr("Couldn’t check for updates"));
    }
    const UpdateStatus status = updater.status();
    // A failed update is included, so running the command again goes on to another install
    // attempt.
    const bool installable = status.kind == UpdateStatus::Kind::available ||
                             status.kind == UpdateStatus::Kind::failed ||
                             status.kind == UpdateStatus::Kind::required;
    if (!installable) co_return outcome(CommandOutcome::done, tr("Tarnix is up to date"));
    // Tested before the running-copy refusal, so --check gets its answer from a one-off process as
    // well.
    if (checkOnly)
        co_return outcome(CommandOutcome::done,
                          tr("Update to %1 is available").arg(Text::printable(status.text)));
    // The new copy is started by the one it replaces.
    if (!installs) co_return outcome(CommandOutcome::noRunningCopy, noRunningCopyText());
    // A required update was already set going by the menu's check above, so it is not installed a
    // second time.
    if (status.kind != UpdateStatus::Kind::required) co_await menu.installUpdate();
    if (!self) co_return outcome(CommandOutcome::failed, {});
    // Read again because the install may have changed it: a failed kind was let through before the
    // attempt, but here it means the attempt did not succeed.
    const UpdateStatus after = updater.status();
    if (after.kind == UpdateStatus::Kind::failed)
        co_return outcome(CommandOutcome::failed, Text::printable(after.text));
    co_return outcome(CommandOutcome::done, tr("Updating to %1…").arg(Text::printable(after.text)));
}

// Needs no session. The JSON form is compact, which puts the whole report on one line for scripts;
// the text form loses its outer whitespace.
CommandOutcome ControlSurface::status(bool json) const {
    const StatusReport report = m_parts.status();
    const QString text =
        json ? QString::fromUtf8(QJsonDocument(report.toJson()).toJson(QJsonDocument::Compact))
             : report.toText().trimmed();
    return outcome(CommandOutcome::done, text);
}
