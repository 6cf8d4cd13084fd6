/*
 * Reads the simulation's pace from the environment. A variable that is unset, malformed or out of
 * range leaves the default from the struct in place, and the last two cases are logged.
 */
#include "SimTimings.h"

#include "AgentLog.h"

#include <QTime>

namespace {

std::optional<int> readNumber(const char* name, int minimum, int maximum) {
    if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
    bool ok = false;
    const int value = qEnvironmentVariable(name).trimmed().toInt(&ok);
    if (ok && value >= minimum && value <= maximum) return value;
    AgentLog::warn(QStringLiteral("ignoring %1=%2: expected a whole number from %3 to %4")
                       .arg(QString::fromLatin1(name), qEnvironmentVariable(name))
                       .arg(minimum)
                       .arg(maximum));
    return std::nullopt;
}

// Zero is allowed. The upper limit of one day is 86400000 ms, which fits in an int, as
// ServeCommand needs when it sets its timer intervals.
void readDuration(const char* name, std::chrono::milliseconds& target) {
    constexpr int oneDay = 24 * 3600 * 1000;
    if (const auto value = readNumber(name, 0, oneDay)) target = std::chrono::milliseconds(*value);
}

} // namespace

SimTimings SimTimings::fromEnvironment() {
    SimTimings timings;
    readDuration("TARNIX_SIM_PROVISION_MS", timings.provision);
    readDuration("TARNIX_SIM_JOB_INTERVAL_MS", timings.jobInterval);
    readDuration("TARNIX_SIM_POLL_MS", timings.poll);
    if (const auto credits = readNumber("TARNIX_SIM_CREDITS_PER_JOB", 0, 1000000))
        timings.creditsPerJob = *credits;
    timings.hour = readNumber("TARNIX_SIM_HOUR", 0, 23);
    return timings;
}

// A pinned hour never moves on; otherwise the local clock is read afresh on each call.
int SimTimings::currentHour() const {
    return hour ? *hour : QTime::currentTime().hour();
}
