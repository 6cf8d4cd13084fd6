#pragma once

#include "core/supervision/AgentCommandRunner.h"

// The agent-command runner the menu uses: the model manager's one runner.
AgentCommandRunner agentCommandRunner();
