/*
 * Gathers what bears on serving into one snapshot and derives from it a single activity, plus the
 * yes or no behind the serve switch. The agent's state and the hold come from the caller and the
 * rest is read once, so answers taken from the same snapshot agree. The two wording helpers need
 * no snapshot and work from the hold they are given.
 */
#include "core/menubar/ServingActivity.h"

#include "core/base/PlatformWording.h"

#include <QCoreApplication>
#include <QLocale>

ServingActivity ServingActivity::current(bool agentServing, ServingHold hold,
                                         const Settings& settings, const Clock& clock) {
    ServingActivity activity;
    activity.paused = ServingStatus::isRemotelyPaused();
    activity.provision = ServingStatus::provisionStatus(clock);
    activity.schedule = ServingStatus::scheduleState(settings, clock);
    activity.agentServing = agentServing;
    activity.hold = hold;
    return activity;
}

ServingActivity::Kind ServingActivity::kind() const {
    // The console's pause outranks a hold: paused remotely while on battery, the machine reads as
    // paused, not pausedOnBattery. A hold in turn hides a provision under way.
    if (paused) return Kind::paused;
    if (hold == ServingHold::onBattery) return Kind::pausedOnBattery;
    if (hold == ServingHold::inUse) return Kind::pausedInUse;
    if (provisioning()) return Kind::provisioning;
    if (provisionFailed()) return Kind::provisionFailed;
    if (schedule.idleBySchedule()) return Kind::idleBySchedule;
    // The returns above have already ruled out everything else agentActive() tests, so here the
    // answer comes down to agentServing.
    return agentActive() ? Kind::serving : Kind::notServing;
}

bool ServingActivity::agentActive() const {
    // Repeats the tests of kind() because it is also asked on its own, where no earlier rule has
    // been tried.
    return agentServing && !schedule.idleBySchedule() && !provisioning() && !paused &&
           hold == ServingHold::none;
}

QString ServingActivity::holdReason(ServingHold hold) {
    switch (hold) {
    case ServingHold::onBattery:
        return QCoreApplication::translate("ServingActivity", "on battery");
    case ServingHold::inUse:
        return QCoreApplication::translate("ServingActivity", "you're using %1")
            .arg(PlatformWording::current().thisMachine);
    case ServingHold::none:
        break;
    }
    return QString();
}

QString ServingActivity::holdRelease(ServingHold hold, const Settings& settings) {
    switch (hold) {
    case ServingHold::onBattery:
        if (const auto level = settings.batteryResumeLevel())
            return QCoreApplication::translate("ServingActivity",
                                               "when plugged in or charged to %1 %")
                .arg(QLocale().toString(*level));
        return QCoreApplication::translate("ServingActivity", "when plugged in");
    case ServingHold::inUse:
        // The minutes go in as %n, not %1, so a translation can choose its plural form by the
        // number.
        return QCoreApplication::translate("ServingActivity", "after %n min without input", nullptr,
                                           settings.idleResumeMinutes());
    case ServingHold::none:
        break;
    }
    return QString();
}
