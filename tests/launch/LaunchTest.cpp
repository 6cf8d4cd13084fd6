/*
 * Drives the application delegate inside the test process, with a temporary home, a recording
 * presenter and a fake updater around it. A launching test calls applicationDidFinishLaunching,
 * waits for the queued work with waitUntil or the start task, then calls applicationWillTerminate
 * before the fixture is destroyed. The login item tests call the static registerLoginItem or
 * LoginItem itself and read the desktop entry back from the home. The home, TARNIX_PROVIDER_BIN,
 * the tool paths and the log sink are shared by the whole process, so they are set before the
 * launch that uses them.
 */
#include "app/AppDelegate.h"
#include "core/account/AppState.h"
#include "core/menubar/MenuBarController.h"
#include "core/supervision/AgentCommand.h"
#include "FakeUpdater.h"
#include "platform/ActivationPolicy.h"
#include "platform/LoginItem.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"
#include "ProcessGone.h"
#include "QtPrinters.h"
#include "RecordingPresenter.h"
#include "RunTask.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>

using namespace std::chrono_literals;

namespace {

// Member order matters: the delegate comes last, so it is destroyed first, while the presenter,
// the activation policy and the home it worked with still exist.
struct Launch {
    TempHome home;
    RecordingPresenter presenter;
    LinuxActivationPolicy activation;
    // The delegate owns the updater through the unique_ptr below. This plain pointer only lets a
    // test read the recorded checks, and is good as long as the delegate keeps the updater.
    FakeUpdater* updater = new FakeUpdater;
    AppDelegate delegate{std::unique_ptr<UpdateSource>(updater)};
};

} // namespace

TEST(Launch, HandlerRunsInOrderAndTheStartTaskOpensTheWelcome) {
    Launch l;
    ASSERT_EQ(l.activation.current(), ActivationPolicy::Policy::regular);
    l.delegate.applicationDidFinishLaunching(l.presenter, l.activation, {40ms});
    EXPECT_EQ(l.activation.current(), ActivationPolicy::Policy::accessory);
    EXPECT_TRUE(LoginItem::isEnabled());
    ASSERT_TRUE(l.delegate.menu());
    EXPECT_EQ(l.presenter.lastMenu().first(), "Welcome to Tarnix");
    // No event loop has turned since the handler returned, so these two lines see only what it did
    // directly. They must stay ahead of the first waitUntil, which lets the queued work run.
    EXPECT_TRUE(l.updater->checks.isEmpty()) << "the check is queued, not run in the handler";
    EXPECT_TRUE(l.presenter.windows.isEmpty());

    ASSERT_TRUE(waitUntil([&] { return l.presenter.windows.contains(AppWindow::welcome); }));
    // With the 40 ms passed above, three checks are the one at launch and two repeats, due roughly
    // 80 ms in.
    ASSERT_TRUE(waitUntil([&] { return l.updater->checks.size() >= 3; }))
        << "once at launch, then every interval";
    for (const bool autoApply : l.updater->checks)
        EXPECT_TRUE(autoApply);
    l.delegate.applicationWillTerminate();
}

// The serve-switch check runs at launch; quitting while it hangs leaves neither it nor what
// it started behind.
TEST(Launch, QuitKillsRunningAgentCommands) {
    Launch l;
    // A failing check must not leave the hung command behind.
    const auto cleanup = qScopeGuard(&AgentCommand::killAll);
    // The script records its child's id and its own, then waits on the child, so both are alive at
    // the quit. Killing the shell alone would leave the sleep running, hence the two ids.
    qputenv("TARNIX_PROVIDER_BIN",
            QFile::encodeName(l.home.script("bin/tarnix", "sleep 1000 & echo $! > \"$HOME/child\"\n"
                                                          "echo $$ > \"$HOME/pid\"\n"
                                                          "wait\n")));
    l.delegate.applicationDidFinishLaunching(l.presenter, l.activation);
    // Text that is no number converts to 0, so an id above 0 means the script has written that
    // file.
    const auto pid = [&](const char* file) { return l.home.read(file).trimmed().toLongLong(); };
    ASSERT_TRUE(waitUntil([&] { return pid("child") > 0 && pid("pid") > 0; }));

    l.delegate.applicationWillTerminate();
    for (const char* file : {"pid", "child"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(processGone(pid(file)));
    }
    EXPECT_TRUE(waitUntil([] { return !AgentCommand::running("agent active"); }));
}

// With the user service the agent holds the model list, and the stored one stays empty: the
// wizard opens only when the agent lists nothing.
TEST(Launch, InServiceModeTheWizardAsksTheAgentForTheModels) {
    for (const QByteArray& listed :
         {QByteArray("mlx-community/Qwen2.5-0.5B-Instruct-4bit\n"), QByteArray()}) {
        SCOPED_TRACE(listed.isEmpty() ? "the agent lists none" : "the agent lists one");
        Launch l;
        l.home.write(".config/systemd/user/dev.tarnix.provider.service", "[Service]\n");
        l.home.write(".tarnix/session.json", R"({"did":"did:plc:abc","handle":"a.example"})");
        l.home.script(".tarnix/python/bin/python", "exit 0\n");
        l.home.write("list.out", listed);
        // Each call is logged with its arguments. For "agent models list" the third argument is
        // "list", so the prepared list is printed; the closing exit 0 keeps other commands, where
        // that test is false, from ending in failure.
        qputenv("TARNIX_PROVIDER_BIN",
                QFile::encodeName(l.home.script(
                    "bin/tarnix", "echo \"$*\" >> \"$HOME/calls\"\n"
                                  "[ \"$3\" = list ] && cat \"$HOME/list.out\"\nexit 0\n")));
        ToolPaths tools;
        tools.systemctl = l.home.script("tools/systemctl", "exit 0\n");
        Paths::setTools(tools);
        l.delegate.applicationDidFinishLaunching(l.presenter, l.activation);
        ASSERT_TRUE(waitUntil([&] { return l.home.read("calls").contains("agent models list"); }));
        // The condition is never true, so this simply runs the event loop for 200 ms. The call is
        // logged before the list is printed, so the answer may still be under way, and a wizard
        // that stays shut gives no event to wait for.
        waitUntil([] { return false; }, 200ms);
        EXPECT_EQ(l.presenter.windows.contains(AppWindow::welcome), listed.isEmpty());
        l.delegate.applicationWillTerminate();
        Paths::setTools({});
    }
}

TEST(Launch, WelcomeIsSkippedOnceSeen) {
    Launch l;
    Settings().store().setBoolean(Settings::Key::onboardingSeen, true);
    l.delegate.applicationDidFinishLaunching(l.presenter, l.activation);
    // Running the start task to its end makes the empty window list conclusive: the step that
    // would open the welcome has passed.
    ASSERT_TRUE(runTask(l.delegate.startTask()));
    EXPECT_TRUE(l.presenter.windows.isEmpty());
    l.delegate.applicationWillTerminate();
}

TEST(Launch, LoginItemIsAnAutostartEntryWrittenWhenAbsent) {
    TempHome home;
    EXPECT_EQ(LoginItem::entryPath(), home.file(".config/autostart/tarnix-shell.desktop"));
    EXPECT_FALSE(LoginItem::isEnabled());
    AppDelegate::registerLoginItem();
    const QByteArray entry = home.read(".config/autostart/tarnix-shell.desktop");
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\nType=Application\nName=Tarnix\n"));
    const QByteArray exec =
        "Exec=\"" + QFile::encodeName(QCoreApplication::applicationFilePath()) + "\"\n";
    EXPECT_TRUE(entry.contains(exec)) << entry.toStdString();

    // This entry names a bare command, not a path, and is still kept byte for byte.
    home.write(".config/autostart/tarnix-shell.desktop", "[Desktop Entry]\nExec=mine\n");
    AppDelegate::registerLoginItem();
    EXPECT_EQ(home.read(".config/autostart/tarnix-shell.desktop"), "[Desktop Entry]\nExec=mine\n")
        << "an existing entry is the owner's";
}

TEST(Launch, LoginItemIsNotWrittenWhileTheOwnerHasTurnedItOff) {
    TempHome home;
    // A missing entry is otherwise reason enough to write one, as the test above shows; the stored
    // false has to win over that.
    Settings().store().setBoolean(Settings::Key::startAtLogin, false);
    AppDelegate::registerLoginItem();
    EXPECT_FALSE(LoginItem::isEnabled());
}

TEST(Launch, LoginItemNamingAMissingProgramFollowsTheRunningCopy) {
    TempHome home;
    const QString running = QCoreApplication::applicationFilePath();
    const QString wrapper = home.script("my wrapper", "exec true\n");
    struct Case {
        const char* name;
        QString program;
        bool repointed;
    };
    // The first path is only named, never created, so its program is missing; the wrapper and the
    // running copy exist. Its space and percent sign also take it through the quoting.
    const Case cases[] = {
        {"an old copy that was moved", home.file("old copy/50%/bin/tarnix-shell"), true},
        {"the owner's wrapper", wrapper, false},
        {"the running copy", running, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // registerItem returns nothing on success and a value on failure.
        ASSERT_EQ(LoginItem::registerItem(c.program), std::nullopt);
        ASSERT_EQ(LoginItem::program(), c.program) << "the entry is read back as written";
        AppDelegate::registerLoginItem();
        EXPECT_EQ(LoginItem::program(), c.repointed ? running : c.program);
    }
}

TEST(Launch, ExecValueQuotesWhatTheShellWouldExpand) {
    TempHome home;
    // Two layers of escaping add up. Quoting puts a backslash before a dollar, quote, backtick or
    // backslash, then the desktop file's string rule doubles each backslash: $ ends up behind two,
    // and a single backslash becomes four. A percent sign is doubled because it would start a
    // field code, and the space needs only the quotes.
    ASSERT_EQ(LoginItem::registerItem("/opt/My Apps/$HOME/50%/a\"b`c\\d/tarnix-shell"),
              std::nullopt);
    EXPECT_TRUE(home.read(".config/autostart/tarnix-shell.desktop")
                    .contains("Exec=\"/opt/My Apps/\\\\$HOME/50%%/a\\\\\"b\\\\`c\\\\\\\\d/"
                              "tarnix-shell\"\n"));
    EXPECT_TRUE(LoginItem::registerItem("relative/tarnix-shell").has_value());
    // A line break in the path would end the Exec line and start a second key, so it is refused,
    // not escaped.
    EXPECT_TRUE(LoginItem::registerItem("/opt/a\nExec=evil").has_value());
}

TEST(Launch, LoginItemFailureIsLoggedAndLaunchGoesOn) {
    Launch l;
    // A plain file in the folder's place makes writing the entry impossible, whatever the user's
    // rights.
    l.home.write(".config/autostart", "a file where the folder should be");
    QStringList log;
    SystemLog::setSink([&](const QString& line) { log.append(line); });
    l.delegate.applicationDidFinishLaunching(l.presenter, l.activation);
    // The sink refers to the local list, so it is removed before an ASSERT can return from the
    // test and end that list's life.
    SystemLog::setSink({});
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().startsWith("tarnix: login-item registration failed: "))
        << log.first().toStdString();
    EXPECT_TRUE(l.delegate.menu());
    l.delegate.applicationWillTerminate();
}
