#pragma once

#include "core/menubar/MenuBarController.h"

#include <chrono>
#include <memory>
#include <QCoroTask>
#include <QObject>

class ActivationPolicy;
class AgentControl;
class AgentSupervisor;
class AppState;
class QTimer;
class StatusPresenter;
class UpdateSource;

struct LaunchPolicy {
    std::chrono::milliseconds updateInterval{std::chrono::hours(6)};
    MenuBarPolicy menuBar{};
};

// Builds the long-lived objects once, in a fixed order, runs the launch sequence and stops
// the agent when the application terminates.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    AppDelegate(std::unique_ptr<UpdateSource> updater, QObject* parent = nullptr);
    ~AppDelegate() override;

    AppState& state() { return *m_state; }
    AgentSupervisor& supervisor() { return *m_supervisor; }
    UpdateSource& updater() { return *m_updater; }
    // Set once by the launch handler.
    MenuBarController* menu() const { return m_menu; }

    // The launch handler: accessory policy, login item, the menu-bar controller, the update
    // check now and every six hours, then the start task.
    void applicationDidFinishLaunching(StatusPresenter& presenter, ActivationPolicy& activation,
                                       LaunchPolicy policy = {});
    void applicationWillTerminate();
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }

    // Completes once the start task has run; tests and the launch sequence await it.
    QCoro::Task<> startTask();

    // The menu's outside steps, also for a one-off command's controller.
    static MenuBarServices menuBarServices();

    // Writes the autostart entry when it is missing; a failure is only logged.
    static void registerLoginItem();

private:
    QCoro::Task<> offerWelcome();

    AppState* m_state;
    AgentSupervisor* m_supervisor;
    std::unique_ptr<UpdateSource> m_updater;
    std::unique_ptr<AgentControl> m_agentControl;
    MenuBarController* m_menu = nullptr;
    QTimer* m_updateTimer = nullptr;
    // Read at start from wherever the list lives: the agent holds it in service mode.
    bool m_modelsConfigured = false;
};
