#include "DesktopHost.h"
#include "PrivateSessionBus.h"
#include "TrayBus.h"
#include "Xvfb.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <QApplication>
#include <QProcess>

namespace {

DesktopHost* thePanel = nullptr;
constexpr char childMarker[] = "TARNIX_TRAYBUS_ON_ITS_DISPLAY";

bool listing(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
    return false;
}

// Qt connects to the display as the application starts, and decides at the first tray icon
// whether a panel takes icons over D-Bus: the display and the bus come first, and the tests
// run again in a child that starts on them.
int onOwnDisplay(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Xvfb x;
    PrivateSessionBus bus;
    if (x.display().isEmpty() || !bus.running()) {
        std::fprintf(stderr, "traybus_tests: needs Xvfb and dbus-daemon\n");
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "WAYLAND_DISPLAY"})
        env.remove(name);
    env.insert("DISPLAY", x.display());
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert(childMarker, "1");
    // Qt's libraries keep no frame pointers: the leak check matches its D-Bus cache (see
    // tests/lsan.supp) only by the full stack.
    const QString leaks = env.value("LSAN_OPTIONS");
    env.insert("LSAN_OPTIONS", leaks + (leaks.isEmpty() ? "" : ":") + "fast_unwind_on_malloc=0");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), app.arguments().mid(1));
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit) return 1;
    return child.exitCode();
}

} // namespace

DesktopHost& TrayBus::panel() {
    return *thePanel;
}

int main(int argc, char** argv) {
    const bool onlyListing = listing(argc, argv);
    if (!onlyListing && !qEnvironmentVariableIsSet(childMarker)) return onOwnDisplay(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (onlyListing) return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("traybus_tests"));
    DesktopHost panel(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), {"--watcher"});
    if (!panel.ready()) {
        std::fprintf(stderr, "traybus_tests: the stand-in panel did not start\n");
        return 1;
    }
    thePanel = &panel;
    return RUN_ALL_TESTS();
}
