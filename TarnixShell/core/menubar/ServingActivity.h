#pragma once

#include "core/menubar/ServingStatus.h"

#include <optional>

// What the machine is doing, decided once by the same rules for every view that says it: the
// menu's status line, the Status tab's state row and the wizard's last step. A running agent
// is not yet serving while the console paused it, a model provisions or the schedule keeps
// it idle.
struct ServingActivity {
    // In the order the rules are tried; the first that holds is the activity.
    enum class Kind { paused, provisioning, provisionFailed, idleBySchedule, serving, notServing };

    bool paused = false;
    std::optional<ProvisionStatus> provision;
    ScheduleState schedule;
    bool agentServing = false;

    // Reads the pause marker, the provision status and the schedule afresh.
    static ServingActivity current(bool agentServing, const Settings& settings, const Clock& clock);

    bool provisioning() const { return provision && provision->phase == u"provisioning"; }
    bool provisionFailed() const { return provision && provision->phase == u"failed"; }
    Kind kind() const;
    // The agent runs and nothing holds it back: the serve switch reads "Serving". A failed
    // provision does not stop the switch, only the status line.
    bool agentActive() const;
};
