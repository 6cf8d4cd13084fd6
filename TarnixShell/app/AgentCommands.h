#pragma once

#include "core/AgentCommandRunner.h"

// The agent-command runner the menu uses: the model manager's one runner.
AgentCommandRunner agentCommandRunner();
