/*
 * Checks when a tray counts as present, using a private session bus and a helper desktop host
 * started in a chosen role. The tests differ in whether the host or the TrayAvailability object
 * comes first, so they cover both a late arrival, told by the appeared signal, and the state right
 * after construction.
 */
#include "platform/TrayAvailability.h"

#include "DesktopHost.h"
#include "PrivateSessionBus.h"
#include "RunTask.h"

#include <gtest/gtest.h>
#include <QDBusConnection>

using namespace std::chrono_literals;

namespace {

// With xembed off, an X11 tray on the machine that runs the tests should not sway the result.
const TrayAvailabilityPolicy noX{.xembed = false};

} // namespace

TEST(TrayAvailability, AStatusNotifierWatcherThatStartsLaterIsSeenOnce) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    TrayAvailability tray(bus.connect("app"), noX);
    EXPECT_FALSE(tray.available());
    int appeared = 0;
    QObject::connect(&tray, &TrayAvailability::appeared, [&] { ++appeared; });

    // Held in an optional so that reset can end the host and emplace can start a second one on the
    // same bus.
    std::optional<DesktopHost> host;
    host.emplace(bus, QStringList{"--watcher"});
    ASSERT_TRUE(host->ready());
    ASSERT_TRUE(waitUntil([&] { return appeared == 1; }));
    EXPECT_TRUE(tray.available());
    EXPECT_TRUE(tray.statusNotifierHost());

    // A panel restart is the tray's own business from here on.
    host.reset();
    host.emplace(bus, QStringList{"--watcher"});
    ASSERT_TRUE(host->ready());
    // The condition never holds, so this uses up the whole 200 ms and gives a second signal time
    // to arrive.
    waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(appeared, 1);
}

TEST(TrayAvailability, AWatcherAlreadyThereIsAvailableAtOnce) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    DesktopHost host(bus, {"--watcher"});
    ASSERT_TRUE(host.ready());
    TrayAvailability tray(bus.connect("app"), noX);
    EXPECT_TRUE(tray.available());
}

TEST(TrayAvailability, ANotificationServerAloneIsNoTray) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    TrayAvailability tray(bus.connect("app"), noX);
    DesktopHost host(bus, {"--notifications"});
    ASSERT_TRUE(host.ready());
    waitUntil([] { return false; }, 200ms);
    EXPECT_FALSE(tray.available());
}
