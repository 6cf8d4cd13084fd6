#pragma once

#include "core/base/Settings.h"
#include "core/supervision/ServingHold.h"
#include "platform/PowerReading.h"

#include <chrono>
#include <optional>

// The owner's conditions for serving: pause on battery once the charge falls to the stop
// level and resume when plugged in or charged to the resume level; pause while the owner uses
// the machine and resume after some minutes without input. The two levels are apart so that
// a charge hovering at one of them does not start and stop the agent on every reading. An
// unknown reading never pauses: a machine without the power or idle services just serves.
struct ServingConditions {
    // What the platform reported; none where it reported nothing.
    struct Readings {
        std::optional<PowerReading> power;
        // How long the owner has left the machine alone; zero while they use it.
        std::optional<std::chrono::seconds> idleFor;
    };

    bool pauseOnBattery = false;
    int stopLevel = Settings::defaultBatteryStopLevel;
    // None: only plugging in resumes (a stop level of 100 % leaves no higher level).
    std::optional<int> resumeLevel = Settings::defaultBatteryResumeLevel;
    bool pauseWhileInUse = false;
    int idleMinutes = Settings::defaultIdleResumeMinutes;

    static ServingConditions fromSettings(const Settings& settings);
    friend bool operator==(const ServingConditions&, const ServingConditions&) = default;

    // The hold now, given the hold decided last time (it keeps a battery pause until the
    // resume level). The battery wins over use.
    ServingHold decide(const Readings& readings, ServingHold previous) const;

private:
    bool batteryHolds(const PowerReading& power, bool held) const;
    bool inUse(std::chrono::seconds idleFor) const;
};
