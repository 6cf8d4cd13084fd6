/*
 * Hands battery and presence readings to a ServingConditionsWatch and checks when the agent stops,
 * when it starts again and what the menu says meanwhile. WatchFixture joins the watch to a
 * signed-in controller, an agent with start and stop counters, and a clock the tests move, so a
 * thirty-second wait costs no real time. A reading goes in through settle(), which runs the event
 * loop before the test looks at the agent. The last test leaves the watch out and calls
 * holdServing() on the controller directly.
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

// The idle time stays unset, so this reading can call for a battery hold but says nothing about
// the owner's presence.
ServingConditions::Readings battery(double percent) {
    return {PowerReading{true, percent}, std::nullopt};
}

// An idle time of 0s means the owner is at the keyboard; the tests use 600s and 3600s for a
// computer left alone.
ServingConditions::Readings plugged(std::optional<std::chrono::seconds> idle = std::nullopt) {
    return {PowerReading{false, 90.0}, idle};
}

// No bus listens at this path, so the connection never opens and the monitors built on it have
// nothing to report.
QDBusConnection nowhere() {
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                         QStringLiteral("nowhere"));
}

// A signed-in, serving controller with both conditions on, watched over monitors that reach
// no bus: the test hands the readings in.
struct WatchFixture {
    // Both switches are stored and the agent is marked as serving before the watch is made. A test
    // that needs another starting point changes it afterwards.
    explicit WatchFixture(ServingConditionsPolicy policy = {1h})
        : policy(policy) {
        Settings settings;
        settings.store().setBoolean(Settings::Key::pauseOnBattery, true);
        settings.store().setBoolean(Settings::Key::pauseWhileInUse, true);
        f.signIn();
        f.agent.serving = true;
        f.controller();
        watch.emplace(f.controller(), power, idle, policy, f.clock);
        // The first poll finds no service.
        QCoreApplication::processEvents();
    }

    void settle(const ServingConditions::Readings& readings) {
        watch->evaluate(readings);
        QCoreApplication::processEvents();
    }

    // The readings hold steadily for the interval a hold needs to end.
    void settleSteadily(const ServingConditions::Readings& readings) {
        // The first reading starts the steady interval, the clock jumps its whole length, and the
        // second reading can then end the hold: with a 30 s policy they stand at t and t + 30 s.
        settle(readings);
        f.clock.set(f.clock.now().addMSecs(policy.steadyBeforeRelease.count()));
        settle(readings);
    }

    // Moves the clock alone; the watch is handed no reading until the next settle().
    void advance(std::chrono::milliseconds by) { f.clock.set(f.clock.now().addMSecs(by.count())); }

    ServingConditionsPolicy policy;
    MenuBarFixture f;
    UPowerMonitor power{nowhere()};
    IdleMonitor idle{nowhere(), nowhere(), {}};
    // Declared last so that it is destroyed first, before the monitors, the controller and the
    // clock it was built with.
    std::optional<ServingConditionsWatch> watch;
};

} // namespace

// Follows one pause through a change of cause. At 15 % on battery the agent stops; plugged in with
// the owner present it stays stopped under the other label; 600 s of idle time, held steadily,
// starts it. One stop and one start in total show that the change of cause left the agent alone.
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
    w.f.controller().tickHeartbeat();
    EXPECT_EQ(w.f.controller().iconState(), IconState::paused);
    EXPECT_FALSE(w.f.runner.calls.contains("agent pause")) << "the console switch is the owner's";

    // The report gives the same reason as the menu line, only without the pause sign in front.
    const StatusReport report =
        StatusReport::build(StatusReport::liveInputs(w.f.state, QStringLiteral("1.0")));
    EXPECT_EQ(report.state, StatusReport::State::pausedOnBattery);
    EXPECT_EQ(report.reason, "Paused — on battery (resumes when plugged in or charged to 40 %)");

    w.settle(plugged(0s));
    EXPECT_FALSE(w.f.agent.serving) << "plugged in, but the owner is at the keyboard";
    EXPECT_TRUE(w.f.presenter.lastMenu().contains(inUseSwitch));
    w.settleSteadily(plugged(600s));
    EXPECT_TRUE(w.f.agent.serving);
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
    // The battery hold has already stopped the agent, so this pause changes nothing visible yet.
    // It has to be remembered until the hold ends.
    runTask(w.f.controller().reconcileServeSwitch());
    w.settleSteadily(plugged(3600s));
    EXPECT_FALSE(w.f.agent.serving) << "a hold ending never lifts the owner's pause";
    EXPECT_EQ(w.f.agent.starts, 0);
    // contains() compares whole entries, so the plain label proves that no hold is named as the
    // cause any more.
    EXPECT_TRUE(w.f.presenter.lastMenu().contains("○ Paused"));
}

TEST(ServingConditionsWatch, AConsoleResumeDuringAHoldWaitsForTheHoldToEnd) {
    WatchFixture w;
    // Here the owner's pause comes first, in the agent, the marker file and the console's answer,
    // and the battery hold is laid over it.
    w.f.agent.serving = false;
    w.f.home.write(pauseMarker, "");
    w.f.runner.answers["agent active"] = {0, QStringLiteral("paused")};
    runTask(w.f.controller().reconcileServeSwitch());
    w.settle(battery(10));
    w.f.runner.answers["agent active"] = {0, QStringLiteral("serving")};
    runTask(w.f.controller().reconcileServeSwitch());
    EXPECT_FALSE(w.f.agent.serving) << "still on battery";
    EXPECT_TRUE(w.f.presenter.lastMenu().contains(onBatterySwitch));
    w.settleSteadily(plugged(3600s));
    EXPECT_TRUE(w.f.agent.serving);
}

TEST(ServingConditionsWatch, TheOwnersResumeStandsUntilTheConditionChanges) {
    WatchFixture w;
    w.f.runner.answers["agent resume"] = {0, QString()};
    w.settle(battery(15));
    ASSERT_FALSE(w.f.agent.serving);
    // Resuming by hand clears the hold at once, although the computer is still on battery.
    runTask(w.f.controller().startServing());
    EXPECT_TRUE(w.f.agent.serving);
    EXPECT_EQ(w.f.state.servingHold(), ServingHold::none);
    w.settle(battery(12));
    EXPECT_TRUE(w.f.agent.serving) << "the owner resumed on battery: the next reading keeps it";
    EXPECT_TRUE(w.f.presenter.lastMenu().contains("● Serving"));
    // The clock stands still between these two readings, so the release never comes due and the
    // battery condition counts as the same one. The steady plug-in further down does end it, which
    // is why the next 15 % pauses again.
    w.settle(plugged(3600s));
    w.settle(battery(15));
    EXPECT_TRUE(w.f.agent.serving) << "plugged in for a moment: the decision never changed";
    w.settleSteadily(plugged(3600s));
    w.settle(battery(15));
    EXPECT_FALSE(w.f.agent.serving) << "unplugged again: a new condition pauses again";
    EXPECT_TRUE(w.f.presenter.lastMenu().contains(onBatterySwitch));
}

TEST(ServingConditionsWatch, AHoldEndingStartsOnlyWhatItStopped) {
    WatchFixture w;
    w.f.agent.serving = false;
    // Agent and controller state must agree that nothing was being served before the hold began.
    w.f.state.setServing(false);
    w.settle(battery(15));
    w.settleSteadily(plugged(3600s));
    EXPECT_EQ(w.f.agent.starts, 0) << "the owner had not started serving";

    w.f.agent.serving = true;
    w.settle(battery(15));
    runTask(w.f.controller().signOut());
    w.settleSteadily(plugged(3600s));
    EXPECT_FALSE(w.f.agent.serving) << "signed out meanwhile";
}

TEST(ServingConditionsWatch, SwitchingAConditionOffReleasesAtOnce) {
    WatchFixture w;
    w.settle(battery(15));
    ASSERT_FALSE(w.f.agent.serving);
    // Written through a separate Settings object, with no reading handed in and the clock left
    // alone: the watch must notice the change itself and skip the steady interval.
    Settings().store().setBoolean(Settings::Key::pauseOnBattery, false);
    EXPECT_TRUE(waitUntil([&] { return w.f.agent.serving; }));
    EXPECT_EQ(w.f.state.servingHold(), ServingHold::none);
}

// UPower toggling OnBattery, or presence toggling, every 200 ms for 20 s: the first reading
// that calls for a hold stops the agent at once; it starts again only once the readings have
// called for none for the whole steady interval, and a new hold stops it at once again.
TEST(ServingConditionsWatch, AFlappingPeerStopsAtOnceAndStartsOnlyOnceSteady) {
    struct Case {
        const char* name;
        ServingConditions::Readings held;
        ServingConditions::Readings free;
    };
    const Case cases[] = {
        {"on battery and plugged in", battery(15), plugged(3600s)},
        {"in use and left alone", plugged(0s), plugged(3600s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WatchFixture w;
        ASSERT_EQ(w.policy.steadyBeforeRelease, 30s) << "the real interval";
        // Even turns are held and odd ones free, so the 101 readings begin and end with a hold. A
        // free spell lasts 200 ms against the 30 s needed, hence one stop and no start.
        for (int i = 0; i <= 100; ++i) {
            w.settle(i % 2 == 0 ? c.held : c.free);
            w.advance(200ms);
        }
        EXPECT_EQ(w.f.agent.stops, 1);
        EXPECT_EQ(w.f.agent.starts, 0);
        EXPECT_FALSE(w.f.agent.serving);

        // The steady interval counts from this reading. At 29 999 ms the agent is still down; at
        // 30 000 ms the boundary itself is enough.
        w.settle(c.free);
        w.advance(w.policy.steadyBeforeRelease - 1ms);
        w.settle(c.free);
        EXPECT_FALSE(w.f.agent.serving) << "a millisecond short of steady";
        w.advance(1ms);
        w.settle(c.free);
        EXPECT_TRUE(w.f.agent.serving);
        EXPECT_EQ(w.f.agent.starts, 1);

        w.settle(c.held);
        EXPECT_FALSE(w.f.agent.serving) << "a stop never waits";
        EXPECT_EQ(w.f.agent.stops, 2);
    }
}

// Once the readings have settled, the release comes without another reading.
TEST(ServingConditionsWatch, AReleaseComesWithoutAnotherReading) {
    WatchFixture w(ServingConditionsPolicy{1h, 50ms});
    w.settle(battery(15));
    w.settle(plugged(3600s));
    EXPECT_FALSE(w.f.agent.serving);
    // The monitors here reach no service: what they report calls for no hold either.
    w.advance(50ms);
    EXPECT_TRUE(waitUntil([&] { return w.f.agent.serving; }));
    EXPECT_EQ(w.f.state.servingHold(), ServingHold::none);
}

// A hold's start or stop takes a while; a change that comes meanwhile is acted on once it is
// done: a hold that begins while its end is starting the agent stops it again, and a hold that
// ends while it is stopping the agent starts it again.
TEST(ServingConditionsWatch, AChangeDuringAStartOrStopIsNotLost) {
    struct Case {
        const char* name;
        // The second change undoes the first, so the agent must end in the state it began in and
        // both flags are equal.
        bool servingFirst;
        bool servingAfter;
    };
    for (const auto& c : {Case{"held again while starting", false, false},
                          Case{"released while stopping", true, true}}) {
        SCOPED_TRACE(c.name);
        MenuBarFixture f;
        f.signIn();
        f.agent.serving = true;
        MenuBarController& menu = f.controller();
        if (!c.servingFirst) {
            ASSERT_TRUE(runTask(menu.holdServing(ServingHold::onBattery)));
        }
        ASSERT_EQ(f.agent.serving, c.servingFirst);
        // Set only after the preparing hold, so that just the two changes under test are slow
        // enough to overlap.
        f.agent.switchTime = 100ms;
        auto first = menu.holdServing(c.servingFirst ? ServingHold::onBattery : ServingHold::none);
        // Requested before the first change is awaited. The later request decides the end state,
        // even though its task is awaited first.
        auto second = menu.holdServing(c.servingFirst ? ServingHold::none : ServingHold::onBattery);
        ASSERT_TRUE(runTask(std::move(second)));
        ASSERT_TRUE(runTask(std::move(first)));
        EXPECT_EQ(f.agent.serving, c.servingAfter);
        EXPECT_EQ(f.state.serving(), c.servingAfter);
        // Released while stopping takes a stop and a start, 2 in all. Held again while starting
        // takes a start and a stop plus the preparing stop, which makes 3.
        EXPECT_EQ(f.agent.starts + f.agent.stops, c.servingFirst ? 2 : 3);
    }
}
