#include "app/AgentCommands.h"

#include "core/models/ModelManager.h"

// The menu's agent commands go through the model manager's one runner.
AgentCommandRunner agentCommandRunner() {
    return [](QStringList arguments) -> QCoro::Task<AgentCommandResult> {
        const auto result = co_await ModelManager::run(std::move(arguments));
        co_return AgentCommandResult{result.status, result.output};
    };
}
