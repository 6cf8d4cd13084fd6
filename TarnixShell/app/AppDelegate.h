#pragma once

#include <QCoroTask>
#include <QObject>

class AppState;
class AgentSupervisor;

// Builds the long-lived objects once, in a fixed order, runs the launch sequence and stops
// the agent when the application terminates.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    AppState& state() { return *m_state; }
    AgentSupervisor& supervisor() { return *m_supervisor; }

    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }

    // Completes once the start task has run; tests and the launch sequence await it.
    QCoro::Task<> startTask();

private:
    AppState* m_state;
    AgentSupervisor* m_supervisor;
};
