/*
 * Hands battery and idle readings to ServingConditionsWatch and checks how its holds combine with
 * the owner's own pause and resume. WatchFixture::settle passes in one reading and then runs the
 * event loop, so a test reads as a series of conditions with the agent, the hold and the menu
 * checked in between. Besides the plain start and end of a hold, the cases cover a console pause
 * or resume during it, a resume from the owner, a sign-out and a condition being switched off.
 */
#include "core/menubar/ServingConditionsWatch.h"

#include "core/menubar/StatusReport.h"
#include "MenuBarFixture.h"
#include "platform/IdleMonitor.h"
#include "platform/UPowerMonitor.h"
#include "PrivateSessionBus.h"
#include "RunTask.h"

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>

using namespace std::chrono_literals;

namespace {

const QString pauseMarker = QStringLiteral(".tarnix/serving-paused");
const QString onBatterySwitch = QStringLiteral("○ Paused — on battery");
const QString inUseSwitch = QStringLiteral("○ Paused — you're using this computer");

// Leaves the idle time empty, so the in-use condition gets no reading and the battery decides.
ServingConditions::Readings battery(double percent) {
    return {PowerReading{true, percent}, std::nullopt};
}

// 90 % on mains is well above the 40 % named in the hold's text. The idle time then decides the
// rest: 0 s means the owner is at the keyboard, while 600 s is long enough for serving to resume.
ServingConditions::Readings plugged(std::optional<std::chrono::seconds> idle = std::nullopt) {
    return {PowerReading{false, 90.0}, idle};
}

// No socket exists at this path, so the connection fails and the monitors get an unconnected one.
QDBusConnection nowhere() {
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                         QStringLiteral("nowhere"));
}

// A signed-in, serving controller with both conditions on, watched over monitors that reach
// no bus: the test hands the readings in.
struct WatchFixture {
    WatchFixture() {
        Settings settings;
        settings.store().setBoolean(Settings::Key::pauseOnBattery, true);
        settings.store().setBoolean(Settings::Key::pauseWhileInUse, true);
        f.signIn();
        f.agent.serving = true;
        f.controller();
        watch.emplace(f.controller(), power, idle, ServingConditionsPolicy{1h}, f.clock);
        // The first poll finds no service.
        QCoreApplication::processEvents();
    }

    // Pending events are processed after the reading, so that work it has queued can run before
    // the caller checks the result.
    void settle(const ServingConditions::Readings& readings) {
        watch->evaluate(readings);
        QCoreApplication::processEvents();
    }

    MenuBarFixture f;
    UPowerMonitor power{nowhere()};
    IdleMonitor idle{nowhere(), nowhere(), {}};
    // Optional because it is built in the constructor body, after the settings and the sign-in. As
    // the last member it is destroyed first, before the monitors and the fixture it was given.
    std::optional<ServingConditionsWatch> watch;
};

} // namespace

TEST(ServingConditionsWatch, PausesThroughTheMenuAndSaysWhy) {
    WatchFixture w;
    w.settle(battery(15));
    EXPECT_FALSE(w.f.agent.serving);
    EXPECT_EQ(w.f.state.servingHold(), ServingHold::onBattery);
    const QStringList menu = w.f.presenter.lastMenu();
    EXPECT_TRUE(menu.contains(onBatterySwitch)) << menu.join('\n').toStdString();
    EXPECT_TRUE(menu.contains("[Resume serving]"));
    EXPECT_TRUE(
        menu.contains("⏸ Paused — on battery (resumes when plugged in or charged to 40 %)"));
    EXPECT_EQ(w.f.controller().menu().status, "Paused — on battery");
    // The icon is read after a heartbeat tick, so the tick has to leave it paused while the hold
    // stands.
    w.f.controller().tickHeartbeat();
    EXPECT_EQ(w.f.controller().iconState(), IconState::paused);
    EXPECT_FALSE(w.f.runner.calls.contains("agent pause")) << "the console switch is the owner's";

    // The report is built from the same live state as the menu and has to give the same reason,
    // including how the hold ends.
    const StatusReport report = StatusReport::build(
        StatusReport::liveInputs(w.f.state, 0, QStringLiteral("1.0")), Settings(), w.f.clock);
    EXPECT_EQ(report.state, StatusReport::State::pausedOnBattery);
    EXPECT_EQ(report.reason, "Paused — on battery (resumes when plugged in or charged to 40 %)");

    // Mains power ends the battery condition, but an idle time of 0 s starts the in-use one, so
    // the hold changes its reason and stays.
    w.settle(plugged(0s));
    EXPECT_FALSE(w.f.agent.serving) << "plugged in, but the owner is at the keyboard";
    EXPECT_TRUE(w.f.presenter.lastMenu().contains(inUseSwitch));
    w.settle(plugged(600s));
    EXPECT_TRUE(w.f.agent.serving);
    // One start and one stop over three readings: the change from the battery hold to the in-use
    // hold didn't restart the agent in between.
    EXPECT_EQ(w.f.agent.starts, 1);
    EXPECT_EQ(w.f.agent.stops, 1);
    EXPECT_TRUE(w.f.presenter.lastMenu().contains("● Serving"));
}

TEST(ServingConditionsWatch, TheOwnersPauseOutlivesAHold) {
    WatchFixture w;
    w.f.runner.answers["agent pause"] = {0, QString()};
    w.settle(battery(10));
    ASSERT_FALSE(w.f.agent.serving);
    // Paused from the console while the hold stood.
    w.f.runner.answers["agent active"] = {0, QStringLiteral("paused")};
    runTask(w.f.controller().reconcileServeSwitch());
    // Two reasons to stay stopped stand at this point. An hour of idle time on mains removes the
    // hold and leaves the owner's pause.
    w.settle(plugged(3600s));
    EXPECT_FALSE(w.f.agent.serving) << "a hold ending never lifts the owner's pause";
    EXPECT_EQ(w.f.agent.starts, 0);
    EXPECT_TRUE(w.f.presenter.lastMenu().contains("○ Paused"));
}

TEST(ServingConditionsWatch, AConsoleResumeDuringAHoldWaitsForTheHoldToEnd) {
    WatchFixture w;
    w.f.agent.serving = false;
    // The marker and the console's answer both say paused, so the owner's pause is in force before
    // the battery hold begins.
    w.f.home.write(pauseMarker, "");
    w.f.runner.answers["agent active"] = {0, QStringLiteral("paused")};
    runTask(w.f.controller().reconcileServeSwitch());
    w.settle(battery(10));
    w.f.runner.answers["agent active"] = {0, QStringLiteral("serving")};
    // This lifts the owner's pause but not the hold, so the agent has to wait for the plugged
    // reading further down.
    runTask(w.f.controller().reconcileServeSwitch());
    EXPECT_FALSE(w.f.agent.serving) << "still on battery";
    EXPECT_TRUE(w.f.presenter.lastMenu().contains(onBatterySwitch));
    w.settle(plugged(3600s));
    EXPECT_TRUE(w.f.agent.serving);
}

TEST(ServingConditionsWatch, TheOwnersResumeStandsUntilTheConditionChanges) {
    WatchFixture w;
    w.f.runner.answers["agent resume"] = {0, QString()};
    w.settle(battery(15));
    ASSERT_FALSE(w.f.agent.serving);
    // The owner's resume clears the hold although the battery condition hasn't changed. The
    // reading of 12 % that follows belongs to that same condition and so starts no new hold.
    runTask(w.f.controller().startServing());
    EXPECT_TRUE(w.f.agent.serving);
    EXPECT_EQ(w.f.state.servingHold(), ServingHold::none);
    w.settle(battery(12));
    EXPECT_TRUE(w.f.agent.serving) << "the owner resumed on battery: the next reading keeps it";
    EXPECT_TRUE(w.f.presenter.lastMenu().contains("● Serving"));
    // A reading on mains ends the condition the owner overruled. After it, 15 % on battery counts
    // as new and pauses again, though the same 15 % was overruled before.
    w.settle(plugged(3600s));
    w.settle(battery(15));
    EXPECT_FALSE(w.f.agent.serving) << "unplugged again: a new condition pauses again";
    EXPECT_TRUE(w.f.presenter.lastMenu().contains(onBatterySwitch));
}

TEST(ServingConditionsWatch, AHoldEndingStartsOnlyWhatItStopped) {
    WatchFixture w;
    w.f.agent.serving = false;
    // The agent's flag and the app state are separate, so both are set to not serving before the
    // first reading arrives.
    w.f.state.setServing(false);
    w.settle(battery(15));
    w.settle(plugged(3600s));
    EXPECT_EQ(w.f.agent.starts, 0) << "the owner had not started serving";

    w.f.agent.serving = true;
    w.settle(battery(15));
    // The sign-out happens while the hold stands, so the end of the hold finds nobody signed in
    // and must not start the agent.
    runTask(w.f.controller().signOut());
    w.settle(plugged(3600s));
    EXPECT_FALSE(w.f.agent.serving) << "signed out meanwhile";
}

TEST(ServingConditionsWatch, SwitchingAConditionOffReleasesAtOnce) {
    WatchFixture w;
    w.settle(battery(15));
    ASSERT_FALSE(w.f.agent.serving);
    // No new reading is handed in after this: the changed setting has to end the hold by itself,
    // so the test waits instead of calling settle.
    Settings().store().setBoolean(Settings::Key::pauseOnBattery, false);
    EXPECT_TRUE(waitUntil([&] { return w.f.agent.serving; }));
    EXPECT_EQ(w.f.state.servingHold(), ServingHold::none);
}
