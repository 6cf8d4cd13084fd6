#pragma once

#include "core/supervision/AgentControl.h"

#include <functional>

// The agent as a one-off command sees it while no copy of the shell runs: the user service is
// driven as usual, but no agent is started as a child, which would end with the command. In
// child mode the agent starts with the shell, and reads what the command left behind.
class ServiceOnlyControl final : public AgentControl {
public:
    ServiceOnlyControl(AgentControl& inner, std::function<bool()> serviceInstalled)
        : m_inner(inner)
        , m_serviceInstalled(std::move(serviceInstalled)) {}

    QCoro::Task<> start() override;
    QCoro::Task<> stop() override { return m_inner.stop(); }
    bool isServing() const override { return m_inner.isServing(); }
    QCoro::Task<BugReport::Outcome> sendBugReport(std::optional<QString> note) override {
        return m_inner.sendBugReport(std::move(note));
    }
    void setCrashLoopHandler(std::function<void(int count)> handler) override {
        m_inner.setCrashLoopHandler(std::move(handler));
    }

private:
    AgentControl& m_inner;
    std::function<bool()> m_serviceInstalled;
};
