#pragma once

#include "core/base/Settings.h"
#include "core/control/CommandOutcome.h"
#include "core/control/ControlCommand.h"
#include "core/menubar/StatusReport.h"

#include <functional>
#include <memory>
#include <QCoroTask>
#include <QObject>
#include <QPointer>

class AgentSupervisor;
class AppState;
class CommandPresenter;
class MenuBarController;
class ModelManager;
class SerialGate;
class UpdateSource;

// The whole control surface as commands: the terminal's typed words and the command line, in
// the running copy or in a one-off process when none runs, all run the menu's and the windows'
// own actions through here and get one outcome back: the same texts the menu shows, and an exit
// status for scripts.
class ControlSurface : public QObject {
    Q_OBJECT
public:
    struct Parts {
        MenuBarController& menu;
        CommandPresenter& presenter;
        AppState& state;
        AgentSupervisor& supervisor;
        ModelManager& models;
        UpdateSource& updater;
        std::function<StatusReport()> status;
        // False in the one-off process: no agent can be started or restarted as a child there.
        bool runningCopy = true;
        Settings settings = Settings();
    };
    // Lines the owner sees before the outcome, such as the sign-in link.
    using Print = std::function<void(const QString& line)>;

    explicit ControlSurface(Parts parts, QObject* parent = nullptr);
    ~ControlSurface() override;

    // `quit` is set when the command ended the application (uninstall): the caller quits once
    // the outcome has gone out.
    QCoro::Task<CommandOutcome> run(ControlCommand command, Print print = {},
                                    std::shared_ptr<bool> quit = {});

private:
    QCoro::Task<CommandOutcome> dispatch(ControlCommand command, Print print,
                                         std::shared_ptr<bool> quit);
    // Runs a menu action and reads its alerts as the outcome: one of warning or critical style
    // is a failure. One at a time, so that each command's alerts are its own.
    QCoro::Task<CommandOutcome> menuAction(std::function<QCoro::Task<>()> action, bool confirm,
                                           std::shared_ptr<bool> quit);
    QCoro::Task<CommandOutcome> models(ControlCommand command);
    QCoro::Task<CommandOutcome> hours(QStringList arguments);
    QCoro::Task<CommandOutcome> set(QString key, QString value);
    QCoro::Task<CommandOutcome> signIn(Print print);
    QCoro::Task<CommandOutcome> update(bool checkOnly, std::shared_ptr<bool> quit);
    CommandOutcome status(bool json) const;
    bool serviceMode() const;
    bool signedIn() const;
    QString menuStatus() const;

    Parts m_parts;
    std::unique_ptr<SerialGate> m_actions;
};
