/*
 * Lets the menu drive the agent through the abstract AgentControl while the work and state stay in
 * the one supervisor the application shares.
 */
#pragma once

#include "core/supervision/AgentControl.h"

class AgentSupervisor;

// The menu's view of the application's agent supervisor.
class SupervisorControl final : public AgentControl {
public:
    explicit SupervisorControl(AgentSupervisor& supervisor)
        : m_supervisor(supervisor) {}

    QCoro::Task<> start() override;
    QCoro::Task<> stop() override;
    bool isServing() const override;
    QCoro::Task<BugReport::Outcome> sendBugReport(std::optional<QString> note) override;
    void setCrashLoopHandler(std::function<void(int count)> handler) override;

private:
    // Held by reference and not owned: the supervisor must outlive this object.
    AgentSupervisor& m_supervisor;
};
