#pragma once

#include "core/base/Clock.h"
#include "core/base/Settings.h"
#include "core/maintenance/UpdateSource.h"

#include <optional>
#include <QString>

// The daily serving window as the owner set it, and where the current hour falls.
struct ScheduleState {
    bool limited = false;
    bool within = true;
    int start = Settings::defaultIdleStart;
    int end = Settings::defaultIdleEnd;

    // Outside the window while the window applies: the machine keeps idle.
    bool idleBySchedule() const { return limited && !within; }
    friend bool operator==(const ScheduleState&, const ScheduleState&) = default;
};

// What the agent last wrote about provisioning a model.
struct ProvisionStatus {
    QString phase;
    quint64 bytesDownloaded = 0;
    std::optional<QString> message;

    friend bool operator==(const ProvisionStatus&, const ProvisionStatus&) = default;
};

// The rules that decide what the machine is doing, from the settings, the agent's state
// files, the clock and the updater. Every query reads its inputs afresh; a state file that
// cannot be read counts as absent and is never reported.
namespace ServingStatus {

// Thresholds of the agent's state files, in seconds.
inline constexpr double recentServeSeconds = 15;
inline constexpr double provisionStatusMaxAge = 3600;
inline constexpr double badStandingMaxAge = 43200;
inline constexpr int detailLimit = 60;
// The agent's small state files (provision status, bad standing); larger ones are not read.
inline constexpr qint64 maxStateFileBytes = 64 * 1024;
// Texts from the console, clipped so that no answer can stretch the menu across the screen.
inline constexpr int handleLimit = 80;
inline constexpr int noticeLimit = 240;
inline constexpr int versionLimit = 32;

ScheduleState scheduleState(const Settings& settings, const Clock& clock);
bool isRemotelyPaused();
// Sets or removes the pause marker. A pause the owner made is marked as theirs; a pause from
// the console leaves a marker that is already there as it is.
void setOwnerPaused(bool paused);
void setConsolePaused();
// The marker says the owner paused serving here.
bool pausedByOwnerMark();
std::optional<ProvisionStatus> provisionStatus(const Clock& clock);
bool isInBadStanding(const Clock& clock);
std::optional<QString> badStandingReason();
std::optional<double> secondsSinceLastServe(const Clock& clock);
bool servedRecently(std::optional<double> secondsSinceLastServe);
bool needsAttention(const UpdateStatus& status, const std::optional<QString>& notice);
std::optional<QString> friendlyBadStandingDetail(const std::optional<QString>& reason);

// Trimmed, and at most `limit` user-perceived characters: a longer text keeps its first
// limit - 1 characters and ends in "…".
QString clip(const QString& text, int limit);

} // namespace ServingStatus
