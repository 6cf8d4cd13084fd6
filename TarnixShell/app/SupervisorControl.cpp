/*
 * Passes each menu request straight to the shared supervisor and hands back its task or answer
 * unchanged; only the crash-loop handler is adapted on the way.
 */
#include "app/SupervisorControl.h"

#include "core/supervision/AgentSupervisor.h"

QCoro::Task<> SupervisorControl::start() {
    return m_supervisor.start();
}

QCoro::Task<> SupervisorControl::stop() {
    return m_supervisor.stop();
}

bool SupervisorControl::isServing() const {
    return m_supervisor.isServing();
}

QCoro::Task<BugReport::Outcome> SupervisorControl::sendBugReport(std::optional<QString> note) {
    return m_supervisor.sendBugReport(std::move(note));
}

void SupervisorControl::setCrashLoopHandler(std::function<void(int)> handler) {
    // Wrapping an empty handler would give a callable that looks set and throws
    // std::bad_function_call when run, so the supervisor's hook is cleared instead.
    if (!handler) {
        m_supervisor.onCrashLoop = nullptr;
        return;
    }
    m_supervisor.onCrashLoop = [handler = std::move(handler)](qint64 count) {
        handler(static_cast<int>(count));
    };
}
