/*
 * Turns the owner's settings and the latest readings into a single hold, keeping no state of its
 * own: the caller passes the previous hold back to decide.
 */
#include "core/supervision/ServingConditions.h"

ServingConditions ServingConditions::fromSettings(const Settings& settings) {
    ServingConditions conditions;
    conditions.pauseOnBattery = settings.pauseOnBattery();
    conditions.stopLevel = settings.batteryStopLevel();
    conditions.resumeLevel = settings.batteryResumeLevel();
    conditions.pauseWhileInUse = settings.pauseWhileInUse();
    conditions.idleMinutes = settings.idleResumeMinutes();
    return conditions;
}

ServingHold ServingConditions::decide(const Readings& readings, ServingHold previous) const {
    if (pauseOnBattery && readings.power &&
        batteryHolds(*readings.power, previous == ServingHold::onBattery))
        return ServingHold::onBattery;
    if (pauseWhileInUse && readings.idleFor && inUse(*readings.idleFor)) return ServingHold::inUse;
    return ServingHold::none;
}

// Without a known charge, being on battery is all there is to go by.
bool ServingConditions::batteryHolds(const PowerReading& power, bool held) const {
    if (!power.onBattery) return false;
    if (!power.percentage) return true;
    // A held pause ends later than it begins: with levels 20 and 30, a charge of 25 keeps a pause
    // going but does not begin one.
    if (held) return !resumeLevel || *power.percentage < *resumeLevel;
    return *power.percentage <= stopLevel;
}

bool ServingConditions::inUse(std::chrono::seconds idleFor) const {
    // Strictly less, so with 5 minutes set, exactly 300 s of idle time no longer counts as use.
    return idleFor < std::chrono::minutes(idleMinutes);
}
