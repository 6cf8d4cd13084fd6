/*
 * Feeds commands from two sources, the single-instance socket and typed lines, into one
 * ControlSurface. Both are parsed the same way and run by answer(), which hands the outcome to the
 * caller's callback and quits the application afterwards if the command asked for it. The
 * delegate's menu controller must exist before this object is built, so construction comes after
 * the launch handler.
 */
#include "app/ControlService.h"

#include "app/AppDelegate.h"
#include "app/StatusService.h"
#include "core/control/CommandPresenter.h"
#include "core/control/ControlSurface.h"
#include "core/menubar/MenuBarController.h"
#include "core/models/ModelManager.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>

namespace {

using Print = std::function<void(const QString&)>;

// The arguments are taken by value because the coroutine outlives the call that starts it. The
// surface must be alive on entry; it is checked again after the wait, since it can be deleted
// meanwhile.
QCoro::Task<> answer(QPointer<ControlSurface> surface, CommandPresenter* presenter,
                     ControlCommand command, Print print,
                     std::function<void(const CommandOutcome&)> done) {
    // Shared with the command's run, which can set it while the coroutine is suspended; it is read
    // only after the outcome has been passed on.
    auto quit = std::make_shared<bool>(false);
    const CommandOutcome outcome = co_await surface->run(std::move(command), print, quit);
    done(outcome);
    // Only once the asker has its answer.
    if (*quit && surface) presenter->terminateNow();
}

} // namespace

ControlService::ControlService(AppDelegate& delegate, CommandPresenter& presenter,
                               SingleInstance& instance, StatusService& status, QObject* parent)
    : QObject(parent)
    , m_delegate(delegate)
    , m_presenter(presenter)
    , m_models(new ModelManager(&delegate.supervisor(), {}, this)) {
    // Binds references to the delegate's objects and to m_models, so these must stay alive while
    // the surface can run a command.
    m_surface = new ControlSurface(
        {
            .menu = *delegate.menu(),
            .presenter = presenter,
            .state = delegate.state(),
            .supervisor = delegate.supervisor(),
            .models = *m_models,
            .updater = delegate.updater(),
            .status = [&status] { return status.report(); },
        },
        this);
    // The handler stays with the instance, which may outlive this service, so it holds the surface
    // weakly and captures no this.
    QPointer surface(m_surface);
    CommandPresenter* shown = &presenter;
    instance.setCommandHandler(
        [surface, shown](const QStringList& words, SingleInstance::CommandReply reply) {
            const ControlCommand::Parsed parsed = ControlCommand::parse(words);
            if (const auto* usage = std::get_if<ControlCommand::Usage>(&parsed)) {
                reply.finish(CommandOutcome::usage, usage->text);
                return;
            }
            // The service is gone: the asker still gets a failure, with no text, instead of
            // waiting for a reply.
            if (!surface) return reply.finish(CommandOutcome::failed, {});
            // The returned task is dropped on purpose. A QCoro task starts at once and goes on by
            // itself after its first wait, so the handler returns without blocking the socket.
            answer(surface, shown, std::get<ControlCommand>(parsed), reply.print,
                   [finish = reply.finish](const CommandOutcome& outcome) {
                       finish(outcome.exitStatus, outcome.text);
                   });
        });
}

ControlService::~ControlService() = default;

// Splits on runs of blanks, so "  models   add x" gives models, add and x. Quotes have no meaning
// here, and a blank line is ignored.
void ControlService::typed(const QString& line, const Print& print) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty()) return;
    const ControlCommand::Parsed parsed = ControlCommand::parse(words);
    if (const auto* usage = std::get_if<ControlCommand::Usage>(&parsed)) {
        print(usage->text);
        return;
    }
    const ControlCommand& command = std::get<ControlCommand>(parsed);
    MenuBarController& menu = *m_delegate.menu();
    // Here the owner is at hand: the sign-in is the terminal's wizard, and an unconfirmed
    // uninstall asks as the menu does.
    if (command.verb == ControlCommand::Verb::signIn) return menu.signIn();
    // A confirmed uninstall skips this and runs through the surface like the other commands.
    if (command.verb == ControlCommand::Verb::uninstall && !command.confirmed) {
        menu.confirmUninstall();
        return;
    }
    // Only the text is printed; a typed line has no exit status to return.
    answer(m_surface, &m_presenter, command, print,
           [print](const CommandOutcome& outcome) { print(outcome.text); });
}

// Uses the typed word's own path, so the status reads the same as when the owner types it.
void ControlService::showMain(const Print& print) {
    typed(QStringLiteral("status"), print);
    print(tr("tarnix: commands: status, pause, resume, restart, models list, models add ID, "
             "models remove ID, models hours ID FROM TO|always, get KEY, set KEY VALUE, sign-in, "
             "sign-out, profile, update [--check], bug-report, uninstall"));
}
