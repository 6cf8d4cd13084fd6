#include "core/menubar/ServingActivity.h"

ServingActivity ServingActivity::current(bool agentServing, const Settings& settings,
                                         const Clock& clock) {
    ServingActivity activity;
    activity.paused = ServingStatus::isRemotelyPaused();
    activity.provision = ServingStatus::provisionStatus(clock);
    activity.schedule = ServingStatus::scheduleState(settings, clock);
    activity.agentServing = agentServing;
    return activity;
}

ServingActivity::Kind ServingActivity::kind() const {
    if (paused) return Kind::paused;
    if (provisioning()) return Kind::provisioning;
    if (provisionFailed()) return Kind::provisionFailed;
    if (schedule.idleBySchedule()) return Kind::idleBySchedule;
    return agentActive() ? Kind::serving : Kind::notServing;
}

bool ServingActivity::agentActive() const {
    return agentServing && !schedule.idleBySchedule() && !provisioning() && !paused;
}
