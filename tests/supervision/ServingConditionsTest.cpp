/*
 * Checks how readings of power and idle time become a hold on serving, and how the levels behind
 * that decision come out of stored settings. Small builders make the conditions and the readings,
 * and the tests pass both to decide() along with the hold that was in force before. That earlier
 * hold matters: between the stop and the resume level the answer is whatever it was. The settings
 * test goes the other way, storing raw values and looking at what fromSettings() makes of them.
 */
#include "core/supervision/ServingConditions.h"

#include "TempHome.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Hold = ServingHold;

// The defaults equal what fromSettings() yields with nothing stored. A resume level of nullopt
// means no charge ends the hold, only leaving battery power does.
ServingConditions battery(int stop = 20, std::optional<int> resume = 40) {
    ServingConditions conditions;
    conditions.pauseOnBattery = true;
    conditions.stopLevel = stop;
    conditions.resumeLevel = resume;
    return conditions;
}

ServingConditions inUse(int minutes = 10) {
    ServingConditions conditions;
    conditions.pauseWhileInUse = true;
    conditions.idleMinutes = minutes;
    return conditions;
}

ServingConditions both() {
    ServingConditions conditions = battery();
    conditions.pauseWhileInUse = true;
    return conditions;
}

// An empty idle time means nothing reports it, which differs from 0s, a machine being used right
// now.
ServingConditions::Readings on(double percent, std::optional<std::chrono::seconds> idle = {}) {
    return {PowerReading{true, percent}, idle};
}

ServingConditions::Readings plugged(std::optional<std::chrono::seconds> idle = {}) {
    return {PowerReading{false, 80.0}, idle};
}

} // namespace

TEST(ServingConditions, DecisionTable) {
    struct Case {
        const char* name;
        ServingConditions conditions;
        ServingConditions::Readings readings;
        Hold previous;
        Hold expected;
    };
    // Both battery limits are inclusive: from none, 21 keeps serving and 20 pauses; from
    // onBattery, 39.9 stays held and 40 releases. Idle time is compared in seconds, so 10 minutes
    // still hold at 599s and release at 600s. A missing reading never holds, but a battery of
    // unknown charge does.
    const Case cases[] = {
        {"nothing switched on", ServingConditions(), on(5, 0s), Hold::none, Hold::none},
        {"battery above the stop level", battery(), on(21), Hold::none, Hold::none},
        {"battery at the stop level", battery(), on(20), Hold::none, Hold::onBattery},
        {"battery below the stop level", battery(), on(3), Hold::none, Hold::onBattery},
        {"held, charging back up below the resume level", battery(), on(39.9), Hold::onBattery,
         Hold::onBattery},
        {"held, at the resume level", battery(), on(40), Hold::onBattery, Hold::none},
        {"held, plugged in", battery(), plugged(), Hold::onBattery, Hold::none},
        {"stop level 100 pauses on any battery", battery(100, std::nullopt), on(100), Hold::none,
         Hold::onBattery},
        {"stop level 100 resumes only when plugged in", battery(100, std::nullopt), on(100),
         Hold::onBattery, Hold::onBattery},
        {"on battery with no known charge",
         battery(),
         {PowerReading{true, std::nullopt}, {}},
         Hold::none,
         Hold::onBattery},
        {"no power service", battery(), {std::nullopt, {}}, Hold::onBattery, Hold::none},
        {"in use", inUse(), plugged(0s), Hold::none, Hold::inUse},
        {"idle just short of the minutes", inUse(), plugged(599s), Hold::inUse, Hold::inUse},
        {"idle for the minutes", inUse(), plugged(600s), Hold::inUse, Hold::none},
        {"no idle service", inUse(), plugged(), Hold::inUse, Hold::none},
        {"the battery wins over use", both(), on(10, 0s), Hold::inUse, Hold::onBattery},
        {"use holds once plugged in", both(), plugged(0s), Hold::onBattery, Hold::inUse},
        {"battery switched off while held", inUse(), on(10, 3600s), Hold::onBattery, Hold::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.conditions.decide(c.readings, c.previous), c.expected);
    }
}

// A charge that hovers at the stop level while the machine runs on battery: one pause, and
// no start until the charge reaches the resume level.
TEST(ServingConditions, AHoveringChargeDoesNotFlap) {
    const ServingConditions conditions = battery(20, 40);
    Hold hold = Hold::none;
    int changes = 0;
    for (const double percent :
         {21.0, 20.0, 21.0, 19.5, 20.5, 22.0, 30.0, 39.0, 21.0, 40.0, 41.0, 39.0, 21.0}) {
        // With levels 20 and 40, the second value, 20.0, pauses. Everything from 21.0 to 39.0 and
        // back to 21.0 stays held, 40.0 resumes, and the closing 39.0 and 21.0 keep serving
        // because they are above 20.
        const Hold next = conditions.decide(on(percent), hold);
        if (next != hold) ++changes;
        // The result has to go back in as the previous hold, or the range between the levels would
        // have no memory.
        hold = next;
    }
    EXPECT_EQ(changes, 2) << "paused at 20 %, resumed at 40 %";
    EXPECT_EQ(hold, Hold::none);
}

TEST(ServingConditions, SettingsAreReadWithTheirDefaultsAndTheResumeLevelAboveTheStop) {
    struct Case {
        const char* name;
        std::optional<qint64> stop;
        std::optional<qint64> resume;
        int expectedStop;
        std::optional<int> expectedResume;
    };
    // A resume level that is not above the stop becomes the stop plus 20, capped at 100: 50 gives
    // 70, and 90 gives 100. A stop of 100 leaves no room above it, so there is no resume level.
    // Values outside the range, such as 0 or 101, fall back to the defaults.
    const Case cases[] = {
        {"nothing stored", {}, {}, 20, 40},
        {"both stored", 30, 70, 30, 70},
        {"resume not above the stop", 50, 50, 50, 70},
        {"resume below the stop near the top", 90, 10, 90, 100},
        {"stop level 100: only plugging in resumes", 100, 100, 100, std::nullopt},
        {"stop level out of range", 0, 40, 20, 40},
        {"resume level out of range", 20, 101, 20, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        Settings settings;
        // An absent value is left unstored, so the first case exercises the defaults and not a
        // stored zero.
        if (c.stop) settings.store().setWholeNumber(Settings::Key::batteryStopLevel, *c.stop);
        if (c.resume) settings.store().setWholeNumber(Settings::Key::batteryResumeLevel, *c.resume);
        const ServingConditions read = ServingConditions::fromSettings(settings);
        // The levels are read even though the battery switch is off.
        EXPECT_FALSE(read.pauseOnBattery);
        EXPECT_EQ(read.stopLevel, c.expectedStop);
        EXPECT_EQ(read.resumeLevel, c.expectedResume);
    }
    TempHome home;
    Settings settings;
    settings.store().setText(Settings::Key::idleResumeMinutes, QStringLiteral("5"));
    settings.store().setBoolean(Settings::Key::pauseWhileInUse, true);
    // A converted text would give 5, so 10 shows that the default was used.
    EXPECT_EQ(ServingConditions::fromSettings(settings).idleMinutes, 10) << "a text is no number";
    EXPECT_TRUE(ServingConditions::fromSettings(settings).pauseWhileInUse);
}
