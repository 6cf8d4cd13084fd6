/*
 * Tests PreferencesView with callbacks that count how often each of its three operations reaches
 * the agent. Most fields are stored as soon as they are set, while the serving hours are held as a
 * pending edit until applySchedule stores them and runs their operation. The tests compare the
 * view with a fresh Settings or a raw UserDefaults snapshot to tell what is shown from what is
 * stored. They also cover changes made by other writers, the wording of the summaries and the
 * limits on the battery levels.
 */
#include "core/windows/PreferencesView.h"

#include "RunTask.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonObject>

namespace {

// One counter per operation. The callbacks keep a reference to this object, so each test declares
// it before the view and it is destroyed after it.
struct Calls {
    int machineName = 0;
    int network = 0;
    int schedule = 0;
};

QCoro::Task<> count(int* counter) {
    ++*counter;
    co_return;
}

// The callbacks are matched to the members of Reconnect by position: machine name, network,
// schedule. Swapping two of them would still compile and count the wrong operation.
PreferencesView::Reconnect recording(Calls& calls) {
    return {[&calls] { return count(&calls.machineName); },
            [&calls] { return count(&calls.network); },
            [&calls] { return count(&calls.schedule); }};
}

} // namespace

TEST(PreferencesView, ShowsTheDefaultsWithoutWritingThem) {
    TempHome home;
    Calls calls;
    const PreferencesView view(recording(calls));
    EXPECT_EQ(view.consoleBaseUrl(), Settings::defaultConsoleBaseUrl);
    EXPECT_EQ(view.advisorUrl(), Settings::defaultAdvisorUrl);
    EXPECT_EQ(view.machineName(), QString());
    EXPECT_FALSE(view.scheduleLimited());
    EXPECT_EQ(view.idleStart(), 22);
    EXPECT_EQ(view.idleEnd(), 8);
    EXPECT_EQ(view.scheduleSummary(), "Serving 10:00 PM \u2192 8:00 AM \u00b7 10 hours/day");
    // Defaults are supplied on reading; the store must stay empty after a view has merely been
    // built and read.
    EXPECT_TRUE(UserDefaults().snapshot().isEmpty());
}

TEST(PreferencesView, FieldsWriteThroughAndNothingReachesTheAgentBeforeApply) {
    TempHome home;
    Calls calls;
    PreferencesView view(recording(calls));
    view.setConsoleBaseUrl(QStringLiteral("http://127.0.0.1:8080"));
    view.setAdvisorUrl(QStringLiteral("ws://127.0.0.1:8081/v1/agent"));
    view.setMachineName(QStringLiteral("  studio  "));

    const Settings settings;
    EXPECT_EQ(settings.consoleBaseUrl(), "http://127.0.0.1:8080");
    EXPECT_EQ(settings.advisorUrl(), "ws://127.0.0.1:8081/v1/agent");
    // The name is stored exactly as typed, surrounding spaces included.
    EXPECT_EQ(settings.machineLabel(), "  studio  ");
    EXPECT_EQ(calls.machineName + calls.network + calls.schedule, 0);
}

// The menu and the status read the stored hours: they are stored only with their apply, so
// that what they say is what the agent was given.
TEST(PreferencesView, ServingHoursAreStoredOnlyByTheirApply) {
    TempHome home;
    Calls calls;
    PreferencesView view(recording(calls));
    view.setScheduleLimited(true);
    EXPECT_TRUE(view.scheduleLimited());
    // The summary already describes the edited hours, which are still the defaults here: 2 hours
    // up to midnight plus 8 after it make 10.
    EXPECT_EQ(view.scheduleSummary(), "Serving 10:00 PM → 8:00 AM · 10 hours/day");
    view.setIdleStart(9);
    view.setIdleEnd(17);
    EXPECT_TRUE(view.schedulePending());
    EXPECT_TRUE(UserDefaults().snapshot().isEmpty()) << "nothing stored before the apply";

    // Put back as stored, the edit is no longer pending.
    view.setScheduleLimited(false);
    // Pending is decided by comparing values, not by whether a setter was called: 22 and 8 equal
    // the defaults that apply while nothing is stored.
    view.setIdleStart(22);
    view.setIdleEnd(8);
    EXPECT_FALSE(view.schedulePending());

    view.setScheduleLimited(true);
    view.applySchedule();
    EXPECT_FALSE(view.schedulePending());
    // Only the value that differs is written, so the snapshot has one key and no idleStart or
    // idleEnd.
    EXPECT_EQ(UserDefaults().snapshot(), QJsonObject({{"scheduleLimited", true}}))
        << "the hours the owner left at their defaults stay unstored";
    // Storing is immediate, but the confirmation follows the operation's completion, so it has to
    // be waited for.
    ASSERT_TRUE(waitUntil([&] { return view.scheduleApplied(); }));
    EXPECT_EQ(calls.schedule, 1);

    // A second apply changes the end alone; the start still reads as its default and the limit
    // stays on from the first apply.
    view.setIdleEnd(6);
    view.applySchedule();
    EXPECT_EQ(Settings().idleEnd(), 6);
    EXPECT_EQ(Settings().idleStart(), 22);
    EXPECT_TRUE(Settings().scheduleLimited());
}

TEST(PreferencesView, FollowsEveryWriterAndKeepsAPendingHoursEdit) {
    TempHome home;
    // Nothing is applied in this test, so an empty Reconnect is enough.
    PreferencesView view({}, Settings(), nullptr, {std::chrono::milliseconds(20)});
    int changes = 0;
    QObject::connect(&view, &PreferencesView::changed, [&] { ++changes; });

    // Another unit of this process, such as the wizard naming the machine.
    UserDefaults().setText(Settings::Key::machineLabel, QStringLiteral("Studio"));
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }));
    EXPECT_EQ(view.machineName(), "Studio");

    // Another process: the file replaced behind this one's back.
    const QString path = UserDefaults::standardPath();
    // Writing the file directly bypasses UserDefaults. The new content replaces all the keys at
    // once, so the name and the start hour must both be picked up.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"machineLabel": "Lab", "idleStart": 7})");
    file.close();
    ASSERT_TRUE(waitUntil([&] { return view.machineName() == "Lab"; }));
    EXPECT_EQ(view.idleStart(), 7);

    // The owner's unapplied hours stay while other settings move; once another writer stores
    // the same hours there is nothing left to apply.
    view.setScheduleLimited(true);
    UserDefaults().setText(Settings::Key::machineLabel, QStringLiteral("Bench"));
    // Waiting for the new name proves that the view has reloaded; only then do the checks below
    // show that the pending edit survived a reload.
    ASSERT_TRUE(waitUntil([&] { return view.machineName() == "Bench"; }));
    EXPECT_TRUE(view.scheduleLimited());
    EXPECT_TRUE(view.schedulePending());
    UserDefaults().setBoolean(Settings::Key::scheduleLimited, true);
    ASSERT_TRUE(waitUntil([&] { return !view.schedulePending(); }));
    // With no edit pending, the stored value wins again: the view has to drop its own true for the
    // false written here.
    UserDefaults().setBoolean(Settings::Key::scheduleLimited, false);
    ASSERT_TRUE(waitUntil([&] { return !view.scheduleLimited(); })) << "followed again";
}

TEST(PreferencesView, EachApplyRunsItsOwnOperationAndKeepsItsConfirmation) {
    TempHome home;
    Calls calls;
    PreferencesView view(recording(calls));
    int changes = 0;
    QObject::connect(&view, &PreferencesView::changed, [&] { ++changes; });

    view.applyNetwork();
    ASSERT_TRUE(waitUntil([&] { return view.networkApplied(); }));
    EXPECT_EQ(calls.network, 1);
    // A confirmation belongs to one operation; applying the network must not mark the other two as
    // done.
    EXPECT_FALSE(view.nameApplied());
    EXPECT_FALSE(view.scheduleApplied());

    // Two renames in a row are neither merged nor dropped, so the counter reaches 2 while the
    // schedule's reaches 1.
    view.renameAndRestart();
    view.renameAndRestart();
    view.applySchedule();
    ASSERT_TRUE(waitUntil([&] { return view.nameApplied() && view.scheduleApplied(); }));
    EXPECT_EQ(calls.machineName, 2);
    EXPECT_EQ(calls.schedule, 1);

    view.setMachineName(QStringLiteral("edited"));
    // Editing the field afterwards does not withdraw the confirmation.
    EXPECT_TRUE(view.nameApplied());
    // A lower bound, so that extra notifications do not fail the test.
    EXPECT_GE(changes, 5);
}

TEST(PreferencesView, ScheduleSummaryCountsHoursAcrossMidnight) {
    // A window that wraps past midnight counts the hours on both sides: 22 to 8 is 2 + 8 = 10.
    // Equal ends mean the whole day, so 5 to 5 is 24 and not 0. The other rows pin the singular "1
    // hour" and the 12-hour clock, where hour 0 is 12 AM and hour 12 is 12 PM.
    const struct {
        int start;
        int end;
        const char* expected;
    } cases[] = {
        {22, 8, "Serving 10:00 PM \u2192 8:00 AM \u00b7 10 hours/day"},
        {9, 17, "Serving 9:00 AM \u2192 5:00 PM \u00b7 8 hours/day"},
        {17, 18, "Serving 5:00 PM \u2192 6:00 PM \u00b7 1 hour/day"},
        {5, 5, "Serving 5:00 AM \u2192 5:00 AM \u00b7 24 hours/day"},
        {0, 23, "Serving 12:00 AM \u2192 11:00 PM \u00b7 23 hours/day"},
        {12, 0, "Serving 12:00 PM \u2192 12:00 AM \u00b7 12 hours/day"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(PreferencesView::scheduleSummary(c.start, c.end), QString::fromUtf8(c.expected));
    }
}

// The resume level stays above the stop level whichever the owner moves, and the summary says
// what the stored levels do.
TEST(PreferencesView, BatteryLevelsKeepTheResumeAboveTheStop) {
    TempHome home;
    Calls calls;
    PreferencesView view(recording(calls));
    EXPECT_FALSE(view.pauseOnBattery());
    EXPECT_EQ(view.batterySummary(), "Pauses on battery at 20 % or less and resumes when plugged "
                                     "in or charged to 40 %.");
    view.setPauseOnBattery(true);
    // The defaults are 20 and 40. A stop at 50 would pass the resume level, which therefore moves
    // to 50 + 20 = 70.
    view.setBatteryStopLevel(50);
    EXPECT_EQ(view.batteryStopLevel(), 50);
    EXPECT_EQ(view.batteryResumeLevel(), 70) << "moved up by the gap";
    // 30 lies below the stop at 50, so the lowest level still above it, 51, is taken.
    view.setBatteryResumeLevel(30);
    EXPECT_EQ(view.batteryResumeLevel(), 51) << "clamped just above the stop";
    // The resume level of 51 is now too low, and 95 + 20 = 115 is capped at 100.
    view.setBatteryStopLevel(95);
    EXPECT_EQ(view.batteryResumeLevel(), 100);
    // 250 is clamped to 100. No level is left above that, so there is no resume level and the
    // summary mentions only plugging in.
    view.setBatteryStopLevel(250);
    EXPECT_EQ(view.batteryStopLevel(), 100);
    EXPECT_EQ(view.batteryResumeLevel(), std::nullopt);
    EXPECT_EQ(view.batterySummary(),
              "Pauses whenever this computer runs on battery and resumes when plugged in.");
    // The waiting time has a minimum of one minute, so 0 becomes 1.
    view.setIdleResumeMinutes(0);
    EXPECT_EQ(view.idleResumeMinutes(), 1);
    view.setPauseWhileInUse(true);
    EXPECT_EQ(view.inUseSummary(),
              "Pauses as soon as you use this computer and resumes after 1 min without input.");
    // Unlike the serving hours, these switches are stored at once and need no apply.
    EXPECT_TRUE(Settings().pauseOnBattery());
    EXPECT_TRUE(Settings().pauseWhileInUse());
    EXPECT_EQ(calls.machineName + calls.network + calls.schedule, 0) << "nothing to apply";
}
