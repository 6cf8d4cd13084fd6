#pragma once

#include "core/onboarding/WelcomeView.h"

class AgentSupervisor;
class ModelManager;

// The wizard's live sources, its own model manager and the shared supervisor, whether the
// wizard is a window or printed in a terminal.
class WelcomeSources {
public:
    static WelcomeView::Sources of(ModelManager& models, AgentSupervisor& agent);
};
