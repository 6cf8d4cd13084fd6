#pragma once

#include "core/base/Clock.h"
#include "core/base/Settings.h"
#include "core/menubar/IconState.h"
#include "core/menubar/ServingStatus.h"
#include "core/supervision/ServingHold.h"

#include <optional>
#include <QString>

// Who or what holds serving back while the machine is paused.
enum class PausedBy { owner, console, hours, battery, presence };

// What the machine is doing, decided once from every input that bears on it. The menu, the
// icon and its tooltip, the Status tab, the terminal, the status command and the metrics all
// render this one value; none of them decides on its own.
struct MachineState {
    // In the order the rules are tried; the first that holds is the state.
    enum class Kind {
        signedOut,
        updating,
        pausedByOwner,
        pausedFromConsole,
        heldByBattery,
        heldByPresence,
        crashLoop,
        badStanding,
        provisioning,
        provisionFailed,
        heldByHours,
        serving,
        notServing,
        // Only for the status command: no copy of the application runs and the agent neither.
        shellNotRunning,
    };

    struct Inputs {
        bool shellRunning = true;
        bool signedIn = false;
        // The agent process runs, as a child or as the user service.
        bool agentRunning = false;
        // The pause marker, and who set it: the owner or the console.
        std::optional<PausedBy> pauseMarker;
        ServingHold hold = ServingHold::none;
        // When the hold ends, in the owner's settings' words.
        QString holdRelease;
        ScheduleState schedule;
        std::optional<ProvisionStatus> provision;
        bool badStanding = false;
        std::optional<QString> badStandingReason;
        // Quick exits in a row the supervisor reported; 0 once the agent ran healthily.
        int crashLoopCount = 0;
        // The version being installed, while an update installs.
        std::optional<QString> updatingTo;
        // Cues of the icon only: a job served moments ago, an update or notice waiting.
        bool servedRecently = false;
        bool attention = false;

        friend bool operator==(const Inputs&, const Inputs&) = default;
    };

    Kind kind = Kind::signedOut;
    Inputs inputs;

    // The pure decision.
    static MachineState decide(const Inputs& inputs);
    // The state files (pause marker, provision status, bad standing, last serve) and the
    // settings (schedule, hold release), read afresh into `inputs`; the other fields are left
    // as they are.
    static void read(Inputs& inputs, const Settings& settings, const Clock& clock);

    // Equal but for the icon's cues: the menu and the texts read the same.
    bool sameAsShown(const MachineState& other) const;
    std::optional<PausedBy> pausedBy() const;
    bool serving() const { return kind == Kind::serving; }
    IconState icon() const;

    // The one-word name scripts and metrics see ("serving", "paused", "idle"…).
    QString name() const;
    // "owner", "console", "hours", "battery", "presence".
    static QString pausedByName(PausedBy by);
    // A short phrase, for the icon's tooltip ("Serving", "Paused by you").
    QString summary() const;
    // The phrase with what the owner needs to know about it, for the Status tab and the
    // status command ("Paused — on battery (resumes when plugged in)").
    QString detail() const;
    // The menu's status line.
    QString statusLine() const;

    // Why the owner's condition holds serving back ("on battery"); empty without a hold.
    static QString holdReason(ServingHold hold);
    // When the hold ends, from the owner's settings ("when plugged in or charged to 40 %").
    static QString holdRelease(ServingHold hold, const Settings& settings);

    // Every name, in the order of the rules, for the metrics' series.
    static QStringList allNames();

    friend bool operator==(const MachineState&, const MachineState&) = default;
};
