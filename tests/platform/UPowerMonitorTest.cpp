/*
 * Feeds UPowerMonitor canned property replies over a private session bus and compares the reading
 * it arrives at. Two canned objects sit at the paths of the daemon and of its display device, and
 * each row decides what they answer. One refresh has to end in the updated signal before the
 * reading is looked at.
 */
#include "platform/UPowerMonitor.h"

#include "CannedDBusObject.h"
#include "PrivateSessionBus.h"
#include "RunTask.h"

#include <cmath>
#include <gtest/gtest.h>

// OnBattery must be a Boolean, and the display device's charge a present battery's percentage
// of type double within 0–100; otherwise the reading, or its charge, is unknown, never taken
// for an empty or a full battery.
TEST(UPowerMonitor, ValuesAreCheckedForTypeAndRange) {
    struct Case {
        const char* name;
        QVariant onBattery;
        QVariant present;
        QVariant percentage;
        // Unknown comes at two levels: no reading at all when OnBattery is unusable, or a reading
        // that keeps its power source and lacks only the charge.
        std::optional<PowerReading> expected;
    };
    // A bad charge is dropped, not repaired: 100.5 is not cut down to 100, and the integer 15 is
    // refused although it lies within the range.
    const Case cases[] = {
        {"on battery at 15 %", true, true, 15.0, PowerReading{true, 15.0}},
        {"plugged in, full", false, true, 100.0, PowerReading{false, 100.0}},
        {"empty", true, true, 0.0, PowerReading{true, 0.0}},
        {"above 100 %", true, true, 100.5, PowerReading{true, std::nullopt}},
        {"negative", true, true, -1.0, PowerReading{true, std::nullopt}},
        {"not a number", true, true, std::nan(""), PowerReading{true, std::nullopt}},
        {"infinite", true, true, HUGE_VAL, PowerReading{true, std::nullopt}},
        {"a whole number", true, true, QVariant::fromValue(15), PowerReading{true, std::nullopt}},
        {"no battery", true, false, 15.0, PowerReading{true, std::nullopt}},
        {"presence as a text", true, QStringLiteral("true"), 15.0,
         PowerReading{true, std::nullopt}},
        {"on battery as a number", QVariant::fromValue(uint(1)), true, 15.0, std::nullopt},
        {"on battery as a text", QStringLiteral("true"), true, 15.0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateSessionBus bus;
        ASSERT_TRUE(bus.running());
        QDBusConnection services = bus.connect(QStringLiteral("services"));
        CannedDBusObject daemon;
        CannedDBusObject device;
        // The row's QVariant goes into the map as it is, so its type crosses the bus too: uint 1
        // arrives as a number, not as true.
        daemon.answers["GetAll"] = {
            QVariant::fromValue(QVariantMap{{QStringLiteral("OnBattery"), c.onBattery}})};
        device.answers["GetAll"] = {
            QVariant::fromValue(QVariantMap{{QStringLiteral("IsPresent"), c.present},
                                            {QStringLiteral("Percentage"), c.percentage}})};
        ASSERT_TRUE(
            services.registerVirtualObject(QStringLiteral("/org/freedesktop/UPower"), &daemon));
        ASSERT_TRUE(services.registerVirtualObject(
            QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice"), &device));
        // Claimed last, so the name never shows up on the bus without both objects behind it.
        ASSERT_TRUE(services.registerService(QStringLiteral("org.freedesktop.UPower")));

        UPowerMonitor power(bus.connect(QStringLiteral("power")));
        bool updated = false;
        // Connected before the refresh so the signal cannot be missed. It is required even in the
        // rows whose reading stays unknown.
        QObject::connect(&power, &UPowerMonitor::updated, [&] { updated = true; });
        power.refresh();
        ASSERT_TRUE(waitUntil([&] { return updated; }));
        EXPECT_EQ(power.reading(), c.expected);
    }
}
