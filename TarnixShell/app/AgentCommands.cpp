#include "app/AgentCommands.h"

// Until the model manager's runner lands, every command reports the missing agent.
AgentCommandRunner agentCommandRunner() {
    return [](QStringList) -> QCoro::Task<AgentCommandResult> {
        co_return AgentCommandResult{-1, QStringLiteral("Tarnix binary not found")};
    };
}
