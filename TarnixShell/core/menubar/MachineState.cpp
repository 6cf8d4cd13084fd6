/*
 * Reduces the many inputs about the agent, the account and the owner's settings to one kind, then
 * renders that kind as an icon, a name or a text. A caller fills the inputs it knows, hold
 * included, lets read() add those from the state files and settings, and passes the whole to
 * decide(). The result carries the inputs along with the kind, so the texts can quote a version, a
 * count or an hour without reading anything again. Several renderers dereference optional inputs
 * on the strength of the kind, which holds for states that decide() made.
 */
#include "core/menubar/MachineState.h"

#include "core/base/HourLabel.h"
#include "core/base/PlatformWording.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

using Kind = MachineState::Kind;

// Counts 1048576 bytes to the megabyte and rounds to a whole number in the default locale's
// format: 52428800 bytes give 50, while a download of 300000 bytes shows as 0.
QString megabytes(quint64 bytes) {
    return QLocale().toString(static_cast<double>(bytes) / 1048576.0, 'f', 0);
}

} // namespace

// Touches no file, clock or setting, so equal inputs give equal states. The order of the tests is
// the priority: with the owner's pause marker set and a battery hold in force, the result is
// pausedByOwner. Moving a test changes what is shown whenever two conditions hold together.
MachineState MachineState::decide(const Inputs& in) {
    const auto kind = [&in] {
        if (!in.signedIn) return Kind::signedOut;
        // Tests that a version is present, not what it says; detail() relies on this when it
        // dereferences updatingTo.
        if (in.updatingTo) return Kind::updating;
        if (in.pauseMarker == PausedBy::owner) return Kind::pausedByOwner;
        // The owner's marker has been dealt with above, so whatever other value the marker has
        // counts as the console's.
        if (in.pauseMarker) return Kind::pausedFromConsole;
        if (in.hold == ServingHold::onBattery) return Kind::heldByBattery;
        if (in.hold == ServingHold::inUse) return Kind::heldByPresence;
        // The supervisor restarts a crashing agent between its runs: running or not, it is
        // not serving until a healthy run clears the count.
        if (in.crashLoopCount > 0) return Kind::crashLoop;
        // The console's word on this machine holds whether the agent runs or not.
        if (in.badStanding) return Kind::badStanding;
        // What the agent reports of its own work counts only while it runs (a job served
        // moments ago shows that it does); a stopped agent is not serving, whatever its files
        // last said.
        if (in.agentRunning || in.servedRecently) {
            // Any phase other than these two falls through to the schedule. Because provisioning
            // is tried before the hours, a model downloading outside them shows as provisioning,
            // not as idle.
            if (in.provision && in.provision->phase == u"provisioning") return Kind::provisioning;
            if (in.provision && in.provision->phase == u"failed") return Kind::provisionFailed;
            if (in.schedule.idleBySchedule()) return Kind::heldByHours;
            return Kind::serving;
        }
        // shellRunning defaults to true, so a caller has to clear it to get shellNotRunning.
        return in.shellRunning ? Kind::notServing : Kind::shellNotRunning;
    }();
    return {kind, in};
}

// Overwrites its fields on every call, so one Inputs may be reused. The caller must set hold
// first, since holdRelease is worked out from it; with no hold it becomes empty.
void MachineState::read(Inputs& in, const Settings& settings, const Clock& clock) {
    if (ServingStatus::isRemotelyPaused())
        in.pauseMarker = ServingStatus::pausedByOwnerMark() ? PausedBy::owner : PausedBy::console;
    else
        in.pauseMarker.reset();
    // The schedule, provision status, bad standing and last serve depend on the clock, so their
    // answers can change while the files stay the same.
    in.schedule = ServingStatus::scheduleState(settings, clock);
    in.holdRelease = holdRelease(in.hold, settings);
    in.provision = ServingStatus::provisionStatus(clock);
    in.badStanding = ServingStatus::isInBadStanding(clock);
    // The file is read only while in bad standing.
    in.badStandingReason =
        in.badStanding ? ServingStatus::badStandingReason() : std::optional<QString>();
    in.servedRecently = ServingStatus::servedRecently(ServingStatus::secondsSinceLastServe(clock));
}

// Copies the other state, gives it this one's two cues and compares everything else. A served job
// that leaves the kind at serving therefore counts as the same, but one that turns notServing into
// serving does not, because the kind differs. A field added to Inputs takes part in the comparison
// unless it is evened out here too.
bool MachineState::sameAsShown(const MachineState& other) const {
    MachineState withCues = other;
    withCues.inputs.servedRecently = inputs.servedRecently;
    withCues.inputs.attention = inputs.attention;
    return withCues == *this;
}

// Idle by schedule counts as paused as well, with hours as the cause. Crashes, bad standing and
// failed provisioning are not pauses and give nullopt.
std::optional<PausedBy> MachineState::pausedBy() const {
    switch (kind) {
    case Kind::pausedByOwner:
        return PausedBy::owner;
    case Kind::pausedFromConsole:
        return PausedBy::console;
    case Kind::heldByBattery:
        return PausedBy::battery;
    case Kind::heldByPresence:
        return PausedBy::presence;
    case Kind::heldByHours:
        return PausedBy::hours;
    default:
        return std::nullopt;
    }
}

// A pause outranks the cues, and so does an alert. Serving gets its own icon just after a job:
// with no recent job and an update waiting the icon is attention, and with neither it is plain.
IconState MachineState::icon() const {
    if (pausedBy()) return IconState::paused;
    switch (kind) {
    case Kind::crashLoop:
    case Kind::badStanding:
    case Kind::provisionFailed:
        return IconState::alert;
    case Kind::serving:
        if (inputs.servedRecently) return IconState::serving;
        break;
    default:
        break;
    }
    return inputs.attention ? IconState::attention : IconState::plain;
}

// These names are left untranslated because scripts and metrics match on them. The owner's and the
// console's pause share "paused"; pausedBy() tells them apart.
QString MachineState::name() const {
    switch (kind) {
    case Kind::signedOut:
        return QStringLiteral("signedOut");
    case Kind::updating:
        return QStringLiteral("updating");
    case Kind::pausedByOwner:
    case Kind::pausedFromConsole:
        return QStringLiteral("paused");
    case Kind::heldByBattery:
        return QStringLiteral("pausedOnBattery");
    case Kind::heldByPresence:
        return QStringLiteral("pausedInUse");
    case Kind::crashLoop:
        return QStringLiteral("crashing");
    case Kind::badStanding:
        return QStringLiteral("badStanding");
    case Kind::provisioning:
        return QStringLiteral("provisioning");
    case Kind::provisionFailed:
        return QStringLiteral("provisionFailed");
    case Kind::heldByHours:
        return QStringLiteral("idle");
    case Kind::serving:
        return QStringLiteral("serving");
    case Kind::notServing:
        return QStringLiteral("notServing");
    case Kind::shellNotRunning:
        return QStringLiteral("shellNotRunning");
    }
    return {};
}

// Walks the enum by number, so shellNotRunning must stay the last kind and the values must stay
// consecutive. The 14 kinds give 13 names, as "paused" occurs twice.
QStringList MachineState::allNames() {
    QStringList names;
    for (int k = 0; k <= static_cast<int>(Kind::shellNotRunning); ++k) {
        // A bare state with a forced kind has none of the inputs that go with it. That is enough
        // for name(), but detail() would dereference an empty optional for updating or
        // provisioning.
        MachineState state;
        state.kind = static_cast<Kind>(k);
        if (!names.contains(state.name())) names.append(state.name());
    }
    return names;
}

QString MachineState::pausedByName(PausedBy by) {
    switch (by) {
    case PausedBy::owner:
        return QStringLiteral("owner");
    case PausedBy::console:
        return QStringLiteral("console");
    case PausedBy::hours:
        return QStringLiteral("hours");
    case PausedBy::battery:
        return QStringLiteral("battery");
    case PausedBy::presence:
        return QStringLiteral("presence");
    }
    return {};
}

// Also the fallback of detail() and statusLine(), so it must not call either of them.
QString MachineState::summary() const {
    switch (kind) {
    case Kind::signedOut:
        return QCoreApplication::translate("MachineState", "Not signed in");
    case Kind::updating:
        return QCoreApplication::translate("MachineState", "Updating");
    case Kind::pausedByOwner:
        return QCoreApplication::translate("MachineState", "Paused by you");
    case Kind::pausedFromConsole:
        return QCoreApplication::translate("MachineState", "Stopped from the console");
    case Kind::heldByBattery:
    case Kind::heldByPresence:
        return QCoreApplication::translate("MachineState", "Paused — %1")
            .arg(holdReason(inputs.hold));
    case Kind::crashLoop:
        return QCoreApplication::translate("MachineState", "The agent keeps crashing");
    case Kind::badStanding:
        return QCoreApplication::translate("MachineState", "Not receiving jobs");
    case Kind::provisioning:
        return QCoreApplication::translate("MachineState", "Provisioning a model");
    case Kind::provisionFailed:
        return QCoreApplication::translate("MachineState", "Provisioning failed");
    case Kind::heldByHours:
        return QCoreApplication::translate("MachineState", "Idle until %1")
            .arg(hourLabel(inputs.schedule.start));
    case Kind::serving:
        return QCoreApplication::translate("MachineState", "Serving");
    case Kind::notServing:
        return QCoreApplication::translate("MachineState", "Not serving");
    case Kind::shellNotRunning:
        return QCoreApplication::translate("MachineState", "Tarnix Shell is not running");
    }
    return {};
}

QString MachineState::detail() const {
    switch (kind) {
    case Kind::updating:
        // The version is clipped to keep an overlong one from stretching the line.
        return QCoreApplication::translate("MachineState", "Updating to %1")
            .arg(ServingStatus::clip(*inputs.updatingTo, ServingStatus::versionLimit));
    case Kind::heldByBattery:
    case Kind::heldByPresence:
        // Passing both values to one arg() call replaces them in a single pass, so a percent sign
        // in the reason is not taken for a placeholder.
        return QCoreApplication::translate("MachineState", "Paused — %1 (resumes %2)")
            .arg(holdReason(inputs.hold), inputs.holdRelease);
    case Kind::crashLoop:
        return QCoreApplication::translate("MachineState", "The agent keeps crashing (%1×)")
            .arg(inputs.crashLoopCount);
    case Kind::badStanding:
        return QCoreApplication::translate("MachineState",
                                           "Not receiving jobs — this machine stopped responding");
    case Kind::provisioning:
        // Until the first bytes are reported the amount is left out, rather than shown as 0 MB.
        // The kind guarantees that provision is set.
        if (inputs.provision->bytesDownloaded == 0)
            return QCoreApplication::translate("MachineState", "Provisioning…");
        return QCoreApplication::translate("MachineState", "Provisioning… (%1 MB downloaded)")
            .arg(megabytes(inputs.provision->bytesDownloaded));
    case Kind::heldByHours:
        return QCoreApplication::translate("MachineState", "Idle until %1 (scheduled)")
            .arg(hourLabel(inputs.schedule.start));
    default:
        return summary();
    }
}

// Leads with a symbol and, where there is one, the step to take next. Without a default case, a
// compiler that checks enum switches can point out a new kind that has no line here.
QString MachineState::statusLine() const {
    switch (kind) {
    case Kind::updating:
        // The version follows in the update entries.
        return QCoreApplication::translate("MachineState", "⏳ Updating Tarnix…");
    case Kind::pausedByOwner:
        return QCoreApplication::translate("MachineState", "⏸ Paused by you");
    case Kind::pausedFromConsole:
        return QCoreApplication::translate("MachineState", "⏸ Stopped from the console");
    case Kind::heldByBattery:
    case Kind::heldByPresence:
        return QCoreApplication::translate("MachineState", "⏸ Paused — %1 (resumes %2)")
            .arg(holdReason(inputs.hold), inputs.holdRelease);
    case Kind::crashLoop:
        return QCoreApplication::translate("MachineState",
                                           "⚠ Not serving — the agent keeps crashing");
    case Kind::badStanding:
        return QCoreApplication::translate("MachineState",
                                           "⚠ Not serving — no jobs are reaching this machine");
    case Kind::provisioning:
        if (inputs.provision->bytesDownloaded == 0)
            return QCoreApplication::translate("MachineState",
                                               "⏳ Provisioning a model… (not earning yet)");
        return QCoreApplication::translate("MachineState",
                                           "⏳ Provisioning… downloading model (%1 MB)")
            .arg(megabytes(inputs.provision->bytesDownloaded));
    case Kind::provisionFailed:
        return QCoreApplication::translate("MachineState", "⚠ Provisioning failed — not serving");
    case Kind::heldByHours:
        return QCoreApplication::translate("MachineState", "✓ Set up — idle until %1 (scheduled)")
            .arg(hourLabel(inputs.schedule.start));
    case Kind::serving:
        return QCoreApplication::translate("MachineState",
                                           "✓ You're set up — serving and earning credits");
    case Kind::notServing:
        // Quotes the label of the menu's switch, so the two texts, and their translations, have to
        // change together. The switch does offer a start here, because this kind implies that the
        // agent is not running.
        return QCoreApplication::translate("MachineState",
                                           "Next: choose “Start serving” below to begin earning");
    // A signed-out menu is built without a status line, so these two kinds make do with the
    // summary.
    case Kind::signedOut:
    case Kind::shellNotRunning:
        break;
    }
    return summary();
}

QString MachineState::holdReason(ServingHold hold) {
    switch (hold) {
    case ServingHold::onBattery:
        return QCoreApplication::translate("MachineState", "on battery");
    case ServingHold::inUse:
        return QCoreApplication::translate("MachineState", "you're using %1")
            .arg(PlatformWording::current().thisMachine);
    case ServingHold::none:
        break;
    }
    return QString();
}

// Describes the settings as they are now, not as they were when the hold began, so a changed level
// or delay shows at the next read().
QString MachineState::holdRelease(ServingHold hold, const Settings& settings) {
    switch (hold) {
    case ServingHold::onBattery:
        // A resume level is optional. With 40 the text reads "when plugged in or charged to 40 %";
        // without one, charging alone is not mentioned as a way to resume.
        if (const auto level = settings.batteryResumeLevel())
            return QCoreApplication::translate("MachineState", "when plugged in or charged to %1 %")
                .arg(QLocale().toString(*level));
        return QCoreApplication::translate("MachineState", "when plugged in");
    case ServingHold::inUse:
        // The minutes go in as the count, which fills %n and selects the plural form: 15 gives
        // "after 15 min without input".
        return QCoreApplication::translate("MachineState", "after %n min without input", nullptr,
                                           settings.idleResumeMinutes());
    case ServingHold::none:
        break;
    }
    return QString();
}
