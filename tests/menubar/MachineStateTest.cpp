/*
 * Checks how a set of inputs is turned into one machine state, and then the icon and the script
 * names that follow from it. Each table case begins with a signed-in machine whose agent runs,
 * lets its arrange function change some inputs and passes the result to MachineState::decide.
 * Cases that set two conditions at once fix the order of the rules by showing which one wins. No
 * files, clock or controller take part.
 */
#include "core/menubar/MachineState.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Kind = MachineState::Kind;
using In = MachineState::Inputs;

// The baseline, which by itself decides to serving. A case changes what differs from it, and
// inputs not mentioned keep their defaults.
In signedInRunning() {
    In in;
    in.signedIn = true;
    in.agentRunning = true;
    return in;
}

// The other two fields stay zero and empty, so the phase's name alone drives the decision.
ProvisionStatus phase(const char* name) {
    return {QString::fromUtf8(name), 0, std::nullopt};
}

// The second flag says whether the present moment lies inside the hours. It is false here; the
// case inside the hours sets it to true and serves.
ScheduleState idleHours() {
    return {true, false, 22, 8};
}

} // namespace

// The first rule that holds decides; what an agent reports of its own work counts only while
// it runs.
TEST(MachineState, TheFirstMatchingRuleDecides) {
    struct Case {
        const char* name;
        std::function<void(In&)> arrange;
        Kind kind;
        // Empty for a state that is not a pause, such as a stopped agent or a fault.
        std::optional<PausedBy> pausedBy;
    };
    const Case cases[] = {
        {"a running agent serves", [](In&) {}, Kind::serving, std::nullopt},
        {"a stopped one does not", [](In& in) { in.agentRunning = false; }, Kind::notServing,
         std::nullopt},
        {"a job served moments ago shows the agent runs",
         [](In& in) {
             // This flag alone gives notServing, as in the case before; the recent job overrules
             // it.
             in.agentRunning = false;
             in.servedRecently = true;
         },
         Kind::serving, std::nullopt},
        {"no copy runs and no service",
         [](In& in) {
             // The stopped agent alone gives notServing; with shellRunning false as well the state
             // becomes shellNotRunning.
             in.agentRunning = false;
             in.shellRunning = false;
         },
         Kind::shellNotRunning, std::nullopt},
        {"signed out beats everything",
         [](In& in) {
             // Three conditions hold at once and signing out wins. The cause stays empty although
             // a pause marker is set, because it follows the decided kind and not the raw input.
             in.signedIn = false;
             in.pauseMarker = PausedBy::owner;
             in.updatingTo = QStringLiteral("2.0");
         },
         Kind::signedOut, std::nullopt},
        {"an update beats a pause",
         [](In& in) {
             in.updatingTo = QStringLiteral("2.0");
             in.pauseMarker = PausedBy::owner;
         },
         Kind::updating, std::nullopt},
        {"the owner's pause", [](In& in) { in.pauseMarker = PausedBy::owner; }, Kind::pausedByOwner,
         PausedBy::owner},
        {"the console's pause beats a hold",
         [](In& in) {
             in.pauseMarker = PausedBy::console;
             in.hold = ServingHold::onBattery;
         },
         Kind::pausedFromConsole, PausedBy::console},
        {"battery beats a crash loop",
         [](In& in) {
             in.hold = ServingHold::onBattery;
             in.crashLoopCount = 3;
         },
         Kind::heldByBattery, PausedBy::battery},
        {"presence", [](In& in) { in.hold = ServingHold::inUse; }, Kind::heldByPresence,
         PausedBy::presence},
        {"a crash loop beats bad standing, also while the agent is up between crashes",
         [](In& in) {
             // The baseline's agent still runs, so a running agent does not by itself clear a
             // crash loop.
             in.crashLoopCount = 3;
             in.badStanding = true;
         },
         Kind::crashLoop, std::nullopt},
        {"bad standing beats provisioning",
         [](In& in) {
             in.badStanding = true;
             in.provision = phase("provisioning");
         },
         Kind::badStanding, std::nullopt},
        {"bad standing while the agent is stopped",
         [](In& in) {
             // Unlike provisioning and the hours, which a stopped agent drops in the cases below,
             // bad standing outlasts the agent.
             in.badStanding = true;
             in.agentRunning = false;
         },
         Kind::badStanding, std::nullopt},
        {"provisioning beats the hours",
         [](In& in) {
             in.provision = phase("provisioning");
             in.schedule = idleHours();
         },
         Kind::provisioning, std::nullopt},
        {"a stopped agent provisions nothing",
         [](In& in) {
             in.provision = phase("provisioning");
             in.agentRunning = false;
         },
         Kind::notServing, std::nullopt},
        {"a failed provision", [](In& in) { in.provision = phase("failed"); },
         Kind::provisionFailed, std::nullopt},
        {"another phase is no state", [](In& in) { in.provision = phase("ready"); }, Kind::serving,
         std::nullopt},
        {"held by the hours", [](In& in) { in.schedule = idleHours(); }, Kind::heldByHours,
         PausedBy::hours},
        {"the hours hold no stopped agent: it must be started",
         [](In& in) {
             in.schedule = idleHours();
             in.agentRunning = false;
         },
         Kind::notServing, std::nullopt},
        {"inside the hours",
         [](In& in) {
             in.schedule = {true, true, 9, 17};
         },
         Kind::serving, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        In in = signedInRunning();
        c.arrange(in);
        const MachineState state = MachineState::decide(in);
        EXPECT_EQ(state.kind, c.kind);
        EXPECT_EQ(state.pausedBy(), c.pausedBy);
        // The shortcut must agree with the kind in each case, so a caller may rely on either.
        EXPECT_EQ(state.serving(), c.kind == Kind::serving);
        // The state keeps the inputs it was decided from, unaltered by the decision.
        EXPECT_EQ(state.inputs, in);
    }
}

// A pause of any kind cuts the mark; a fault needs the owner; the green dot only while a job
// was served moments ago; an update or notice otherwise.
TEST(MachineState, TheIconFollowsTheState) {
    struct Case {
        const char* name;
        std::function<void(In&)> arrange;
        IconState icon;
    };
    // The kind settles the icon when it is a pause or a fault. Otherwise a recent job comes before
    // waiting news: served together with attention gives serving, whereas the owner's pause
    // together with attention gives paused.
    const Case cases[] = {
        {"serving, no job lately", [](In&) {}, IconState::plain},
        {"serving a job", [](In& in) { in.servedRecently = true; }, IconState::serving},
        {"serving, an update waits", [](In& in) { in.attention = true; }, IconState::attention},
        {"a job beats the update",
         [](In& in) {
             in.servedRecently = true;
             in.attention = true;
         },
         IconState::serving},
        {"held by the hours", [](In& in) { in.schedule = idleHours(); }, IconState::paused},
        {"the owner's pause, an update waiting",
         [](In& in) {
             in.pauseMarker = PausedBy::owner;
             in.attention = true;
         },
         IconState::paused},
        {"presence", [](In& in) { in.hold = ServingHold::inUse; }, IconState::paused},
        {"a crash loop", [](In& in) { in.crashLoopCount = 3; }, IconState::alert},
        {"bad standing, a job served",
         [](In& in) {
             // The recent job would give the green dot on a serving machine; here the fault keeps
             // it from showing.
             in.badStanding = true;
             in.servedRecently = true;
         },
         IconState::alert},
        {"a failed provision", [](In& in) { in.provision = phase("failed"); }, IconState::alert},
        {"provisioning", [](In& in) { in.provision = phase("provisioning"); }, IconState::plain},
        {"signed out with a notice",
         [](In& in) {
             // Being signed out has no icon of its own, so the waiting notice decides.
             in.signedIn = false;
             in.attention = true;
         },
         IconState::attention},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        In in = signedInRunning();
        c.arrange(in);
        EXPECT_EQ(MachineState::decide(in).icon(), c.icon);
    }
}

// These names reach scripts through the JSON and the metrics, so a renamed or reordered one fails
// here. There is one name fewer than there are kinds, because the owner's pause and the console's
// share paused and are told apart by pausedBy.
TEST(MachineState, EveryStateHasOneNameForScripts) {
    EXPECT_EQ(MachineState::allNames(),
              (QStringList{"signedOut", "updating", "paused", "pausedOnBattery", "pausedInUse",
                           "crashing", "badStanding", "provisioning", "provisionFailed", "idle",
                           "serving", "notServing", "shellNotRunning"}));
    for (const PausedBy by : {PausedBy::owner, PausedBy::console, PausedBy::hours,
                              PausedBy::battery, PausedBy::presence})
        EXPECT_FALSE(MachineState::pausedByName(by).isEmpty());
}
