/*
 * Checks pausing and resuming over a real private D-Bus. Fake UPower and logind objects are
 * exported from this process, the two monitors read them through their own connections, and the
 * watch passes the result to the fixture's controller, which stops or starts the fake agent. The
 * single test is one sequence, each step starting from the state the last one left: no services,
 * plugged in, on battery, in use, idle. Replies and signals arrive through the event loop, so a
 * step waits for its effect before checking it.
 */
#include "core/menubar/ServingConditionsWatch.h"
#include "FakeDisplayDevice.h"
#include "FakeUPower.h"
#include "MenuBarFixture.h"
#include "platform/IdleMonitor.h"
#include "platform/UPowerMonitor.h"
#include "PrivateSessionBus.h"
#include "RunTask.h"

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>

// A stand-in for logind, served from this process on the test's private bus.
class FakeLogin : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    static inline const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/c7");
public slots:
    // Once an error reply is sent, Qt ignores the returned value, so the empty path never reaches
    // the caller.
    QDBusObjectPath GetSession(const QString& id) {
        if (id == u"c7") return QDBusObjectPath(sessionPath);
        sendErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"), id);
        return {};
    }
    // Always fails, so the session can be found here only by its id.
    QDBusObjectPath GetSessionByPID(uint) {
        sendErrorReply(QStringLiteral("org.freedesktop.login1.NoSessionForPID"), QString());
        return {};
    }
};

// The test writes the members directly and no change signal follows, so new values are seen only
// when the properties are read again, hence the calls to poll().
class FakeSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool IdleHint MEMBER idleHint)
    Q_PROPERTY(qulonglong IdleSinceHint MEMBER idleSinceUs)
public:
    bool idleHint = false;
    qulonglong idleSinceUs = 0;
};

namespace {

constexpr auto exported = QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSlots;

} // namespace

TEST(ServingConditionsBus, FollowsUPowerAndLogindOnTheBus) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    MenuBarFixture f;
    Settings settings;
    settings.store().setBoolean(Settings::Key::pauseOnBattery, true);
    f.signIn();
    f.agent.serving = true;
    // The fixture builds its controller on the first call, so the session and the serving flag are
    // already set when it comes into being.
    f.controller();
    UPowerMonitor power(bus.connect(QStringLiteral("power")));
    IdleMonitor idle(bus.connect(QStringLiteral("system")), bus.connect(QStringLiteral("session")),
                     {QStringLiteral("c7"), 1, 1000});
    int powerReadings = 0;
    // An update is announced even when there is nothing to read, which is what the first wait
    // relies on.
    QObject::connect(&power, &UPowerMonitor::updated, [&] { ++powerReadings; });
    ServingConditionsWatch watch(f.controller(), power, idle,
                                 ServingConditionsPolicy{std::chrono::hours(1)}, f.clock);

    // Nothing on the bus yet: no reading, no pause.
    ASSERT_TRUE(waitUntil([&] { return powerReadings == 1; }));
    EXPECT_FALSE(power.reading());
    EXPECT_TRUE(f.agent.serving);

    QDBusConnection services = bus.connect(QStringLiteral("services"));
    FakeUPower upower;
    FakeDisplayDevice device;
    FakeLogin login;
    FakeSession session;
    ASSERT_TRUE(
        services.registerObject(QStringLiteral("/org/freedesktop/UPower"), &upower, exported));
    ASSERT_TRUE(services.registerObject(
        QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice"), &device, exported));
    ASSERT_TRUE(
        services.registerObject(QStringLiteral("/org/freedesktop/login1"), &login, exported));
    ASSERT_TRUE(services.registerObject(FakeLogin::sessionPath, &session, exported));
    // The names are claimed after the objects are registered, so a client reacting to a new name
    // finds them in place.
    ASSERT_TRUE(services.registerService(QStringLiteral("org.freedesktop.UPower")));
    ASSERT_TRUE(services.registerService(QStringLiteral("org.freedesktop.login1")));

    watch.poll();
    ASSERT_TRUE(waitUntil([&] { return power.reading().has_value(); }));
    EXPECT_EQ(power.reading(), (PowerReading{false, 50.0}));
    EXPECT_TRUE(f.agent.serving);

    // Unplugged at 15 %: the daemon's change signal alone brings the pause.
    device.percentage = 15;
    // The percentage is changed first, so a reading prompted by this signal gets 15 and not the
    // earlier 50.
    upower.setOnBattery(true, services);
    ASSERT_TRUE(waitUntil([&] { return !f.agent.serving; }));
    EXPECT_TRUE(f.presenter.lastMenu().contains("○ Paused — on battery"));

    // Plugged in, while the owner types: the in-use condition takes over.
    settings.store().setBoolean(Settings::Key::pauseWhileInUse, true);
    upower.setOnBattery(false, services);
    // Waits on the hold, because the agent is stopped both before and after this step and its flag
    // would show no change.
    ASSERT_TRUE(waitUntil([&] { return f.state.servingHold() == ServingHold::inUse; }));
    EXPECT_FALSE(f.agent.serving);

    // Left alone for eleven minutes, as logind tells it, and still after the steady interval.
    session.idleHint = true;
    // Counted from the fixture's clock, not the real one: 15:00 less 660 seconds is 14:49, turned
    // from milliseconds into the microseconds logind uses.
    session.idleSinceUs =
        static_cast<qulonglong>(f.clock.now().addSecs(-11 * 60).toMSecsSinceEpoch()) * 1000;
    // Counting starts here, so earlier updates do not satisfy the wait below.
    int idleReadings = 0;
    QObject::connect(&idle, &IdleMonitor::updated, [&] { ++idleReadings; });
    watch.poll();
    ASSERT_TRUE(waitUntil([&] { return idleReadings == 1; }));
    EXPECT_FALSE(f.agent.serving) << "not yet steady";
    // Only the manual clock moves, so nothing really waits; the next poll has to find the session
    // still idle at the later time before the agent resumes.
    f.clock.advance(30);
    watch.poll();
    ASSERT_TRUE(waitUntil([&] { return f.agent.serving; }));
    EXPECT_EQ(f.state.servingHold(), ServingHold::none);
    EXPECT_TRUE(f.presenter.lastMenu().contains("● Serving"));
}

#include "ServingConditionsBusTest.moc"
