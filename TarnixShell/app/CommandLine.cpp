/*
 * Carries out one command given on the command line and returns its exit status. The words are
 * parsed first, so a usage error ends here without reaching another process. A valid command is
 * offered to the running copy, and only when nobody is there does this process build the
 * controller and its objects to run it alone. Either way the outcome passes through finish(),
 * which picks the output stream.
 */
#include "app/CommandLine.h"

#include "app/AppDelegate.h"
#include "app/StatusCommand.h"
#include "app/SupervisorControl.h"
#include "app/UpdaterSource.h"
#include "core/account/AppState.h"
#include "core/base/HttpClient.h"
#include "core/control/CommandPresenter.h"
#include "core/control/ControlSurface.h"
#include "core/control/ServiceOnlyControl.h"
#include "core/maintenance/Uninstaller.h"
#include "core/menubar/MenuBarController.h"
#include "core/models/ModelManager.h"
#include "core/supervision/AgentCommand.h"
#include "core/supervision/AgentSupervisor.h"
#include "platform/SingleInstance.h"
#include "platform/Translations.h"

#include <cstdio>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>

namespace {

struct CommandLinePolicy {
    // How long killed agent commands get to report their end before the process exits.
    static constexpr std::chrono::milliseconds endGrace{3000};
};

// Empty text writes nothing, not even a newline. The flush makes each progress line appear at once
// when the output is a pipe, which would otherwise be buffered.
void write(std::FILE* stream, const QString& text) {
    if (text.isEmpty()) return;
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// Only the done status goes to standard output, so a script that captures it does not mistake an
// error message for a result.
int finish(int exitStatus, const QString& text) {
    write(exitStatus == CommandOutcome::done ? stdout : stderr, text);
    return exitStatus;
}

// Shows nothing: a one-off command's alerts are its outcome, and it has no menu or window.
class NoScreen final : public StatusPresenter {
public:
    void setActionHandler(ActionHandler) override {}
    void showIcon(IconState, bool) override {}
    void showMenu(const MenuModel&) override {}
    // Answers at once with the index of the last button, 2 for an alert with three, so a command
    // never waits for a press that cannot come.
    QCoro::Task<int> alert(Alert alert) override {
        co_return static_cast<int>(alert.buttons.size()) - 1;
    }
    void activate() override {}
    void openUrl(const QUrl&) override {}
    void showWindow(AppWindow) override {}
    void terminate() override {}
};

// What the controller started on its own (the status refresh) ends
// before the objects it uses go: killed or aborted, then let finish.
void endBackgroundWork() {
    // The order matters: commands and requests are ended first, then the event loop runs so that
    // their ends can be noticed. Each turn waits at most 50 ms for events, and the loop stops when
    // no agent command is left or the grace is over.
    AgentCommand::killAll();
    Uninstaller::killRunning();
    HttpClient::shutDown();
    QDeadlineTimer deadline(CommandLinePolicy::endGrace);
    while (AgentCommand::anyRunning() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// No copy runs: the same controller and actions in this process, for this one command.
int runAlone(const ControlCommand& command) {
    // Later objects hold references to earlier ones, and locals are destroyed in reverse order, so
    // this order of declaration must be kept.
    AppState state;
    AgentSupervisor supervisor;
    UpdaterSource updater;
    SupervisorControl control(supervisor);
    // The predicate is asked through the supervisor on each call instead of being fixed here, so
    // it reflects whether the service is installed at that moment.
    ServiceOnlyControl agent(control, [&supervisor] { return supervisor.launchAgentInstalled(); });
    NoScreen screen;
    CommandPresenter presenter(screen);
    MenuBarController menu(state, agent, updater, presenter, AppDelegate::menuBarServices(),
                           {.beatOnChange = true, .reconcileAtStart = false});
    ModelManager models(&supervisor);
    ControlSurface surface({
        .menu = menu,
        .presenter = presenter,
        .state = state,
        .supervisor = supervisor,
        .models = models,
        .updater = updater,
        .status = [] { return StatusCommand::fromFiles(); },
        .runningCopy = false,
    });
    const auto print = [](const QString& line) { write(stdout, line); };
    // Runs the event loop until the command's coroutine has ended, so the outcome is complete
    // before the background work is stopped.
    const CommandOutcome outcome = QCoro::waitFor(surface.run(command, print));
    endBackgroundWork();
    return finish(outcome.exitStatus, outcome.text);
}

} // namespace

int CommandLine::run(int argc, char** argv, const QStringList& words) {
    // The application object comes first: the translations, the socket and the event loop used
    // below rely on it.
    QCoreApplication app(argc, argv);
    Translations::install();
    const ControlCommand::Parsed parsed = ControlCommand::parse(words);
    if (const auto* usage = std::get_if<ControlCommand::Usage>(&parsed))
        return finish(CommandOutcome::usage, QStringLiteral("tarnix-shell: ") + usage->text);
    const ControlCommand& command = std::get<ControlCommand>(parsed);
    // Lines the running copy sends on the way are printed as they arrive; the final text comes
    // with the answer.
    const SingleInstance::CommandAnswer answer = SingleInstance().sendCommand(
        command.words(), [](const QString& line) { write(stdout, line); });
    switch (answer.outcome) {
    case SingleInstance::CommandAnswer::Outcome::answered:
        return finish(answer.exitStatus, answer.text);
    // A copy is there, so the command is not tried again here: that would act beside a copy that
    // may already have begun it.
    case SingleInstance::CommandAnswer::Outcome::noAnswer:
        return finish(CommandOutcome::failed,
                      QCoreApplication::translate(
                          "CommandLine", "tarnix-shell: the running Tarnix Shell did not carry "
                                         "out the command"));
    case SingleInstance::CommandAnswer::Outcome::nobody:
        break;
    }
    return runAlone(command);
}
