/*
 * Checks when TrayAvailability says the desktop can show a tray icon, each time on a private
 * session bus with a DesktopHost playing the roles its arguments name. X embedding is off
 * throughout, so the answers come from the bus alone. Where the tray is built before the host, a
 * test follows the change that comes later; where the host is ready first, it checks what the tray
 * finds at the start. The last test goes a step further: it registers an item with the watcher and
 * asks whether that item is listed.
 */
#include "platform/TrayAvailability.h"

#include "DesktopHost.h"
#include "PrivateSessionBus.h"
#include "RunTask.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

using namespace std::chrono_literals;

namespace {

// Leaves the bus as the only route to a tray, so an X display on the machine running the tests
// cannot turn an expected false into true.
const TrayAvailabilityPolicy noX{.xembed = false};

} // namespace

TEST(TrayAvailability, AStatusNotifierWatcherThatStartsLaterIsSeenOnce) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    TrayAvailability tray(bus.connect("app"), noX);
    EXPECT_FALSE(tray.available());
    int appeared = 0;
    QObject::connect(&tray, &TrayAvailability::appeared, [&] { ++appeared; });

    // Optional, so that the host can be destroyed and built again halfway through the test.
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
    // The condition never holds, so this waits the full 200 ms and gives a second signal time to
    // arrive before the count is checked.
    waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(appeared, 1);
}

// Nothing is awaited between construction and the check: a watcher that is already running has to
// count without any signal.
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
    // The server started after the tray was built, so its arrival gets time to be noticed before
    // the answer is read.
    waitUntil([] { return false; }, 200ms);
    EXPECT_FALSE(tray.available());
}

// KDE's kded answers as the watcher even with no panel running: no host, no tray.
TEST(TrayAvailability, AWatcherWithoutAHostIsNoTrayUntilAHostRegisters) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    DesktopHost host(bus, {"--watcher", "--no-host"});
    ASSERT_TRUE(host.ready());
    TrayAvailability tray(bus.connect("app"), noX);
    EXPECT_FALSE(tray.available());
    int appeared = 0;
    QObject::connect(&tray, &TrayAvailability::appeared, [&] { ++appeared; });
    // The watcher has been on the bus all along; only the new host can set off the signal awaited
    // next.
    ASSERT_TRUE(host.ask("host", "host"));
    ASSERT_TRUE(waitUntil([&] { return appeared == 1; }));
    EXPECT_TRUE(tray.statusNotifierHost());
}

// A panel that shows the item has its watcher list it; one that lists nothing of ours shows
// nothing of ours.
TEST(TrayAvailability, AnItemCountsAsShownOnlyWhereTheWatcherListsIt) {
    // Carries this process's id: for process 4242 it is org.kde.StatusNotifierItem-4242-1. The row
    // with id 1 has the same form and must still be refused.
    const QString ours =
        QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid());
    struct Case {
        const char* name;
        QStringList hostRoles;
        QString registered; // the argument of RegisterStatusNotifierItem; none when empty
        bool expected;
    };
    const Case cases[] = {
        {"listed by its name", {"--watcher"}, ours, true},
        {"listed by the sender's unique name", {"--watcher"}, "/StatusNotifierItem", true},
        {"listed as GNOME's AppIndicator lists it",
         {"--watcher", "--at-paths"},
         "/StatusNotifierItem",
         true},
        {"another process's item", {"--watcher"}, "org.kde.StatusNotifierItem-1-1", false},
        {"nothing registered", {"--watcher"}, "", false},
        {"a watcher that lists nothing", {"--watcher", "--unlisted"}, ours, false},
        {"no host", {"--watcher", "--no-host"}, ours, false},
        {"no watcher", {"--notifications"}, ours, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateSessionBus bus;
        ASSERT_TRUE(bus.running());
        DesktopHost host(bus, c.hostRoles);
        ASSERT_TRUE(host.ready());
        // The item has a connection of its own, apart from the tray's, so a listing by unique name
        // does not show the tray's own name.
        QDBusConnection item = bus.connect("item");
        // With no watcher on the bus the call would get no reply and the assertion on it would
        // fail, so that row skips registration, as does the one with nothing to register.
        if (!c.registered.isEmpty() && c.hostRoles.contains("--watcher")) {
            // A bus name has to be owned before it is announced. A path such as
            // /StatusNotifierItem names no service, which leaves the watcher to take the sender of
            // the call.
            if (c.registered.startsWith("org.")) item.registerService(c.registered);
            QDBusMessage call = QDBusMessage::createMethodCall(
                "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem");
            call << c.registered;
            ASSERT_EQ(item.call(call).type(), QDBusMessage::ReplyMessage);
        }
        TrayAvailability tray(bus.connect("app"), {.xembed = false, .itemListedWithin = 50ms});
        // Empty until the callback runs, which keeps "no answer yet" apart from the answer false
        // that five of the eight rows expect.
        std::optional<bool> listed;
        tray.checkItemListed([&](bool answer) { listed = answer; });
        ASSERT_TRUE(waitUntil([&] { return listed.has_value(); }));
        EXPECT_EQ(*listed, c.expected);
    }
}
