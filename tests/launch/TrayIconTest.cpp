#include "core/base/Settings.h"
#include "core/base/UserDefaults.h"
#include "DesktopHost.h"
#include "PrivateSessionBus.h"
#include "RunTask.h"
#include "TempHome.h"
#include "Xvfb.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace std::chrono_literals;

namespace {

// The main window: titled as the application, of its class, larger than any tray icon.
bool windowShown(const QString& display) {
    const QString text = Xvfb::windowTree(display);
    static const QRegularExpression window(
        QStringLiteral(R"(0x[0-9a-f]+ "Tarnix": \("[^"]*" "Tarnix"\)\s+(\d+)x(\d+))"));
    for (auto it = window.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        if (match.captured(1).toInt() > 200 && match.captured(2).toInt() > 200) return true;
    }
    return false;
}

// The build tree holds the icon set beside the executable, as an installed copy does.
const QString share =
    QDir::cleanPath(QFileInfo(QStringLiteral(TARNIX_SHELL_BINARY)).path() + "/../share");

} // namespace

// The application started on a display and a session bus of the test's own, with a tray host
// there from the start, pointed at a console that does not answer.
class TrayIcon : public ::testing::Test {
protected:
    // `wrapper`: a command line the application runs under.
    void start(const QStringList& hostRoles, const QString& dataDirs = {},
               const QStringList& wrapper = {}) {
        ASSERT_TRUE(bus.running());
        ASSERT_FALSE(x.display().isEmpty());
        host.emplace(bus, hostRoles);
        ASSERT_TRUE(host->ready());
        UserDefaults().setText(Settings::Key::consoleBaseUrl, QStringLiteral("http://127.0.0.1:9"));
        // No welcome window to take for the main one.
        UserDefaults().setBoolean(Settings::Key::onboardingSeen, true);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP",
                                 "QT_QPA_PLATFORMTHEME", "DESKTOP_SESSION", "XDG_DATA_DIRS"})
            env.remove(name);
        if (!dataDirs.isEmpty()) env.insert("XDG_DATA_DIRS", dataDirs);
        env.insert("DISPLAY", x.display());
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        app.setProcessEnvironment(env);
        if (wrapper.isEmpty())
            app.start(QStringLiteral(TARNIX_SHELL_BINARY), {});
        else
            app.start(wrapper.first(), wrapper.mid(1) << QStringLiteral(TARNIX_SHELL_BINARY));
        ASSERT_TRUE(app.waitForStarted());
    }
    void TearDown() override {
        app.terminate();
        app.waitForFinished(15000);
    }

    PrivateSessionBus bus;
    Xvfb x;
    TempHome home;
    std::optional<DesktopHost> host;
    QProcess app;
};

// On the desktop's data path the item names its symbolic icon, which the panel recolours for
// its theme; elsewhere (Qt's item has no IconThemePath) the path of the colour icon, which a
// panel loads as it stands.
TEST_F(TrayIcon, TheItemNamesItsIcon) {
    const struct {
        const char* name;
        QString dataDirs;
        QString expected;
    } cases[] = {
        {"outside the data path",
         {},
         share + "/icons/hicolor/48x48/status/dev.tarnix.Shell-plain.png"},
        {"on the data path", share + ":/usr/share", "dev.tarnix.Shell-plain-symbolic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start({"--watcher"}, c.dataDirs));
        ASSERT_TRUE(host->next("registered")) << app.readAllStandardError().toStdString();
        const auto item = host->ask("item", "item");
        ASSERT_TRUE(item);
        EXPECT_EQ(item->value("IconName").toString(), c.expected);
        EXPECT_TRUE(QFileInfo::exists(c.expected) || !c.dataDirs.isEmpty());
        EXPECT_FALSE(item->value("IconPixmap").toArray().isEmpty())
            << "pixmaps stay for a panel that does not look names up";
        TearDown();
        host.reset();
    }
}

// A watcher with no panel (KDE's kded alone), or one that never lists the item, shows
// nothing: the window opens instead of leaving the screen empty.
TEST_F(TrayIcon, AHostThatShowsNothingCountsAsNoTray) {
    if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        GTEST_SKIP() << "needs xwininfo";
    for (const QStringList& roles :
         {QStringList{"--watcher", "--unlisted"}, QStringList{"--watcher", "--no-host"}}) {
        SCOPED_TRACE(roles.join(' ').toStdString());
        ASSERT_NO_FATAL_FAILURE(start(roles));
        EXPECT_TRUE(waitUntil([&] { return windowShown(x.display()); }, 20s))
            << app.readAllStandardError().toStdString();
        TearDown();
        host.reset();
    }
}

// In a PID namespace (Flatpak, a container) the bus knows the application under another
// process number than its own: a watcher that lists the item by its connection still shows it.
TEST_F(TrayIcon, AnItemListedByItsConnectionIsShownFromAPidNamespace) {
    const QStringList unshare{"unshare", "--pid", "--fork", "--mount-proc", "--kill-child=SIGTERM"};
    if (QProcess::execute(unshare.first(), unshare.mid(1) << "true") != 0)
        GTEST_SKIP() << "needs unshare with PID namespaces";
    ASSERT_NO_FATAL_FAILURE(start({"--watcher"}, {}, unshare));
    QByteArray err;
    ASSERT_TRUE(waitUntil(
        [&] {
            err += app.readAllStandardError();
            return err.contains("lists the tray icon") || app.state() == QProcess::NotRunning;
        },
        20s));
    EXPECT_TRUE(err.contains("a panel lists the tray icon")) << err.toStdString();
    // unshare ignores SIGTERM while its child runs: the application is asked to quit itself.
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(app.processId()));
    ASSERT_TRUE(children.open(QIODevice::ReadOnly));
    for (const QByteArray& pid : children.readAll().split(' '))
        if (!pid.trimmed().isEmpty())
            ::kill(static_cast<pid_t>(pid.trimmed().toLongLong()), SIGTERM);
    EXPECT_TRUE(app.waitForFinished(15000));
}
