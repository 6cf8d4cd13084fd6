#include "core/base/Settings.h"
#include "core/base/UserDefaults.h"
#include "DesktopHost.h"
#include "PrivateSessionBus.h"
#include "RunTask.h"
#include "TempHome.h"
#include "Xvfb.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace std::chrono_literals;

namespace {

// A docked icon is a small window of the application's class nested inside the tray host's.
bool dockedIn(const QString& display) {
    const QString text = Xvfb::windowTree(display);
    static const QRegularExpression docked(
        QStringLiteral(R"(^\s{6,}0x[0-9a-f]+ .*\("[^"]*" "Tarnix"\)\s+(\d+)x(\d+))"),
        QRegularExpression::MultilineOption);
    for (auto it = docked.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        if (match.captured(1).toInt() <= 64 && match.captured(2).toInt() <= 64) return true;
    }
    return false;
}

// Searches depth first, starting with the node itself, and returns the first match. An empty
// object means that no entry has the label.
QJsonObject entryLabelled(const QJsonObject& node, const QString& label) {
    if (node.value("label").toString() == label) return node;
    for (const QJsonValue child : node.value("children").toArray()) {
        const QJsonObject found = entryLabelled(child.toObject(), label);
        if (!found.isEmpty()) return found;
    }
    return {};
}

} // namespace

// The application started on a display with no tray host yet, on a session bus of the
// test's own, pointed at a console that does not answer.
class LateTray : public ::testing::Test {
protected:
    // The assertions here only leave this function, so tests call it inside
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void startWithoutTray() {
        ASSERT_TRUE(bus.running());
        ASSERT_FALSE(x.display().isEmpty());
        UserDefaults().setText(Settings::Key::consoleBaseUrl, QStringLiteral("http://127.0.0.1:9"));
        env = QProcessEnvironment::systemEnvironment();
        // Left in place, these could steer Qt to another platform plugin or desktop theme instead
        // of plain X11 on the Xvfb display.
        for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP",
                                 "QT_QPA_PLATFORMTHEME", "DESKTOP_SESSION"})
            env.remove(name);
        env.insert("DISPLAY", x.display());
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(TARNIX_SHELL_BINARY), {});
        ASSERT_TRUE(app.waitForStarted());
        // Output may arrive in pieces, so each poll appends to the buffer before searching it. An
        // early exit also ends the wait, and the state check below then reports it without waiting
        // for the timeout.
        ASSERT_TRUE(waitUntil([&] {
            out += app.readAllStandardOutput();
            return out.contains("Quit Tarnix") || app.state() == QProcess::NotRunning;
        })) << "without a tray the menu goes to standard output first";
        ASSERT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().toStdString();
    }

    // Members are destroyed in reverse order, so a still running application is killed by QProcess
    // before its home, display and bus go away.
    PrivateSessionBus bus;
    Xvfb x;
    TempHome home;
    QProcessEnvironment env;
    QProcess app;
    QByteArray out;
};

// A panel that starts after the application (at login) gets the icon over StatusNotifierItem,
// with the menu over com.canonical.dbusmenu, and choosing an entry there runs its action.
TEST_F(LateTray, AStatusNotifierHostStartingAfterTheAppGetsTheIconAndMenu) {
    ASSERT_NO_FATAL_FAILURE(startWithoutTray());

    DesktopHost host(bus, {"--watcher"});
    ASSERT_TRUE(host.ready());
    const auto registered = host.next("registered");
    ASSERT_TRUE(registered) << app.readAllStandardError().toStdString();

    const auto item = host.ask("item", "item");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->value("Title").toString(), "Tarnix");
    EXPECT_EQ(item->value("Status").toString(), "Active");
    // ToolTip is (icon name, pixmaps, title, text).
    EXPECT_EQ(item->value("ToolTip").toArray().at(2).toString(), "Tarnix — Not signed in")
        << "the host reads the status line";
    const QJsonArray pixmaps = item->value("IconPixmap").toArray();
    ASSERT_FALSE(pixmaps.isEmpty()) << "the brand mark is sent as pixels";
    // The first element of a pixmap is its width.
    EXPECT_GT(pixmaps.at(0).toArray().at(0).toInt(), 0);

    const auto menu = host.ask("menu", "menu");
    ASSERT_TRUE(menu);
    const QJsonObject layout = menu->value("layout").toObject();
    const QJsonObject welcome = entryLabelled(layout, "Welcome to Tarnix");
    ASSERT_FALSE(welcome.isEmpty()) << QJsonDocument(layout).toJson().toStdString();
    // The default of true stands for a missing property, since dbusmenu entries are enabled unless
    // they say otherwise. A status line must therefore carry an explicit false, while Quit may
    // leave it out.
    EXPECT_FALSE(welcome.value("enabled").toBool(true)) << "status lines are not actions";
    int separators = 0;
    for (const QJsonValue child : layout.value("children").toArray())
        separators += child.toObject().value("type").toString() == "separator";
    EXPECT_GE(separators, 1);
    const QJsonObject quit = entryLabelled(layout, "Quit Tarnix");
    ASSERT_FALSE(quit.isEmpty());
    EXPECT_TRUE(quit.value("enabled").toBool(true));

    out += app.readAllStandardOutput();
    // Output printed before the tray appeared rightly contains the menu, so it is drained first
    // and only later bytes are judged. If 900 bytes were read so far, the check below looks from
    // byte 900 on.
    const qsizetype printed = out.size();
    // The id comes from the layout just fetched, so the click names the entry by the number the
    // application gave it.
    ASSERT_TRUE(host.ask(QStringLiteral("click %1").arg(quit.value("id").toInt()), "clicked"));
    ASSERT_TRUE(app.waitForFinished(15000)) << "choosing Quit in the panel quits";
    EXPECT_EQ(app.exitCode(), 0);
    out += app.readAllStandardOutput();
    EXPECT_FALSE(out.mid(printed).contains("Quit Tarnix"))
        << "once in the tray, the menu is no longer printed";
}

// Texts from outside reach a dbusmenu host as written: "_" doubled, and Qt's first-"&"
// conversion spent on an invisible character, so no letter becomes an access key.
TEST_F(LateTray, OutsideTextsInTheMenuReachTheHostAsWritten) {
    home.write(".tarnix/session.json",
               R"({"did":"did:plc:a","handle":"tom_&_jerry.test","apiKey":"sk-test"})");
    ASSERT_NO_FATAL_FAILURE(startWithoutTray());
    DesktopHost host(bus, {"--watcher"});
    ASSERT_TRUE(host.ready());
    ASSERT_TRUE(host.next("registered")) << app.readAllStandardError().toStdString();
    const auto menu = host.ask("menu", "menu");
    ASSERT_TRUE(menu);
    const QJsonObject layout = menu->value("layout").toObject();
    const QString sent = QStringLiteral("_\u2060Signed in as tom__&__jerry.test");
    EXPECT_FALSE(entryLabelled(layout, sent).isEmpty())
        << QJsonDocument(layout).toJson().toStdString();
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(15000));
}

// The same at login with an XEmbed panel (trayer, stalonetray): the icon docks once the
// panel owns the tray selection, and the menu stops going to standard output.
TEST_F(LateTray, AnXEmbedPanelStartingAfterTheAppDocksTheIcon) {
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        GTEST_SKIP() << "needs trayer and xwininfo";
    ASSERT_NO_FATAL_FAILURE(startWithoutTray());
    // Shows that the search finds nothing before the panel exists, so a later match is due to
    // docking.
    EXPECT_FALSE(dockedIn(x.display()));

    QProcess panel;
    // The panel needs the application's environment to land on the same display.
    panel.setProcessEnvironment(env);
    panel.start(QStringLiteral("trayer"),
                {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--widthtype"),
                 QStringLiteral("request")});
    ASSERT_TRUE(panel.waitForStarted());
    // Each poll runs xwininfo afresh, and a run that times out simply counts as not docked yet.
    EXPECT_TRUE(waitUntil([&] { return dockedIn(x.display()); }, 20s))
        << app.readAllStandardError().toStdString();

    out += app.readAllStandardOutput();
    const qsizetype printed = out.size();
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(15000));
    // SIGTERM must end in an orderly exit, with the same code as choosing Quit.
    EXPECT_EQ(app.exitCode(), 0);
    out += app.readAllStandardOutput();
    EXPECT_FALSE(out.mid(printed).contains("Quit Tarnix"))
        << "once docked, the menu is no longer printed";
    // The panel is stopped only after the application has exited, so this test does not take the
    // tray away during the period whose output is checked.
    panel.terminate();
    panel.waitForFinished(5000);
}
