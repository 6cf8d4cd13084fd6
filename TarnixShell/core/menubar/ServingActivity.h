#pragma once

#include "core/menubar/ServingStatus.h"
#include "core/supervision/ServingHold.h"

#include <optional>

// What the machine is doing, decided once by the same rules for every view that says it: the
// menu's status line, the Status tab's state row and the wizard's last step. A running agent
// is not yet serving while the console paused it, a model provisions or the schedule keeps
// it idle, or while one of the owner's own conditions (battery, use) holds it back.
struct ServingActivity {
    // In the order the rules are tried; the first that holds is the activity.
    enum class Kind {
        paused,
        pausedOnBattery,
        pausedInUse,
        provisioning,
        provisionFailed,
        idleBySchedule,
        serving,
        notServing
    };

    bool paused = false;
    std::optional<ProvisionStatus> provision;
    ScheduleState schedule;
    bool agentServing = false;
    ServingHold hold = ServingHold::none;

    // Reads the pause marker, the provision status and the schedule afresh.
    static ServingActivity current(bool agentServing, ServingHold hold, const Settings& settings,
                                   const Clock& clock);
    // Why the owner's condition holds serving back, in the words every view ends its "Paused"
    // with ("on battery"); empty without a hold.
    static QString holdReason(ServingHold hold);
    // When the hold ends, from the owner's settings ("when plugged in or charged to 40 %").
    static QString holdRelease(ServingHold hold, const Settings& settings);

    bool provisioning() const { return provision && provision->phase == u"provisioning"; }
    bool provisionFailed() const { return provision && provision->phase == u"failed"; }
    Kind kind() const;
    // The agent runs and nothing holds it back: the serve switch reads "Serving". A failed
    // provision does not stop the switch, only the status line.
    bool agentActive() const;
};
