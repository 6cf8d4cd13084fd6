/*
 * Checks how the uninstall script is fetched from the console, run in a shell and followed by
 * removing the login item and the user service. StubServer supplies the script, so a test decides
 * both what it does and how its download goes wrong. The helper uninstall() joins fetch and run as
 * a caller would, and the fixture collects the log lines of both. Local clean-up happens only
 * after the script has succeeded, and moving the installed application to the trash is tested by
 * itself.
 */
#include "core/maintenance/Uninstaller.h"

#include "BundleFixture.h"
#include "core/base/Settings.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"
#include "RunTask.h"
#include "StubServer.h"
#include "TempHome.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace std::chrono_literals;
using BundleFixture::writeFile;

namespace {

class UninstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SystemLog::setSink([this](const QString& line) { log.append(line); });
    }
    // Runs after a failed ASSERT as well, and before the fixture's members are destroyed, so the
    // sink never outlives the list it writes to.
    void TearDown() override { SystemLog::setSink({}); }

    TempHome home;
    StubServer console;
    QStringList log;
};

// Fetches the script, then runs it; what run answered, or the fetch's failure.
std::optional<QString> uninstall(const QString& console, UninstallerConfig config = {}) {
    const auto script = runTask(Uninstaller::fetch(console, config), 10s);
    EXPECT_TRUE(script.has_value());
    // No script at all means the fetch ran out of time; a script without text brings the reason
    // along.
    if (!script || !script->text) return script ? script->failure : QStringLiteral("hung");
    // The same config serves both halves: the size and rate limits apply to the fetch, the shell
    // and the deadline to the run.
    const auto failure = runTask(Uninstaller::run(*script->text, config), 10s);
    EXPECT_TRUE(failure.has_value());
    // An empty inner optional is success and passes through unchanged; "hung" replaces only a run
    // that did not finish.
    return failure.value_or(QStringLiteral("hung"));
}

TEST_F(UninstallerTest, RunsTheWholeScriptWithTheUnpairFlag) {
    // TARNIX_UNPAIR is 1 in the script's environment, so the file is called removed-1. The other
    // lines write to both output streams, and the last already carries the prefix the log adds.
    console.reply("/agent/uninstall",
                  {200, "touch \"$HOME/removed-$TARNIX_UNPAIR\"\necho removing provider\n"
                        "echo oops >&2\necho 'tarnix uninstall: machine deregistered'\n"});
    EXPECT_EQ(uninstall(console.baseUrl()), std::nullopt);
    EXPECT_TRUE(QFile::exists(home.file("removed-1")));
    // One entry per line, each under one prefix, however the script names itself.
    for (const char* line : {"tarnix uninstall: removing provider", "tarnix uninstall: oops",
                             "tarnix uninstall: machine deregistered"})
        EXPECT_TRUE(log.contains(line)) << line << "\nin\n" << log.join('|').toStdString();
    for (const QString& line : log) {
        EXPECT_FALSE(line.contains("tarnix uninstall: tarnix uninstall:")) << line.toStdString();
        EXPECT_FALSE(line.endsWith('\n')) << line.toStdString();
    }
    ASSERT_EQ(console.requests().size(), 1u);
    EXPECT_EQ(console.requests()[0].method, "GET");
}

TEST_F(UninstallerTest, EveryFailureIsNamedAndLoggedAndRemovesNothingOfOurs) {
    // The marker command comes first, so running even the beginning of a refused script would
    // leave the file ran. With its padding the script has 4115 bytes, far above the limit of 100
    // below.
    const QByteArray script = "touch \"$HOME/ran\"\n" + QByteArray(4096, '#') + "\n";
    UninstallerConfig small;
    small.maxScriptBytes = 100;
    UninstallerConfig noShell;
    noShell.shell = home.file("no-such-shell");
    UninstallerConfig impatient;
    // The message gives whole seconds, which is why 300 ms appears as "within 0 s" below.
    impatient.scriptDeadline = 300ms;
    UninstallerConfig rated;
    // A byte every 20 ms is about 50 bytes a second, so within 200 ms some 10 bytes arrive where
    // 1000 a second asks for 200.
    rated.scriptDownload = {10s, 10s, 1000, 200ms};
    struct Case {
        const char* name;
        StubServer::Reply reply;
        UninstallerConfig config;
        QString reason;
        bool ran;
    };
    // Download failures must leave ran absent, whereas failures of a started script leave it
    // behind. The reasons are compared as beginnings, since further detail may follow them.
    const Case cases[] = {
        {"404", {404, script}, {}, "the console answered HTTP 404", false},
        {"500", {500, script}, {}, "the console answered HTTP 500", false},
        {"cut short", {200, script, true}, {}, "couldn't download the uninstall script", false},
        {"oversized", {200, script}, small, "the uninstall script is larger than 100 bytes", false},
        {"dripping",
         {200, script, false, 0, 20ms},
         rated,
         "couldn't download the uninstall script (slower than 1000 bytes a second over 0.2 s)",
         false},
        {"no shell", {200, "exit 0\n"}, noShell, "couldn't start the uninstall script", false},
        {"exits non-zero",
         {200, "touch \"$HOME/ran\"\necho no network >&2\nexit 3\n"},
         {},
         "the uninstall script failed with exit status 3: no network",
         true},
        {"never exits",
         {200, "touch \"$HOME/ran\"\necho waiting\nsleep 1000 & echo $! > \"$HOME/child\"\nwait\n"},
         impatient,
         "the uninstall script did not finish within 0 s and was stopped: waiting",
         true},
        {"killed",
         {200, "touch \"$HOME/ran\"\nkill -9 $$\n"},
         {},
         "the uninstall script was killed",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Removes the marker of the case before, so its presence speaks for this case alone.
        QFile::remove(home.file("ran"));
        // The login item stands for what is ours: a failed uninstall must leave it alone.
        home.write(".config/autostart/tarnix-shell.desktop", "[Desktop Entry]\n");
        console.reply("/agent/uninstall", c.reply);
        const auto failure = uninstall(console.baseUrl(), c.config);
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->startsWith(c.reason)) << failure->toStdString();
        EXPECT_EQ(QFile::exists(home.file("ran")), c.ran);
        EXPECT_TRUE(QFile::exists(home.file(".config/autostart/tarnix-shell.desktop")));
        ASSERT_FALSE(log.isEmpty());
        // The log ends with the same reason the caller receives.
        EXPECT_EQ(log.last(), "tarnix: uninstall failed: " + *failure);
    }
    // What the stopped script started went with it.
    const qint64 child = home.read("child").trimmed().toLongLong();
    ASSERT_GT(child, 0);
    // Signal 0 sends nothing and only asks whether the process exists. The wait allows for the
    // time until the stopped child has been reaped.
    EXPECT_TRUE(waitUntil([child] { return ::kill(static_cast<pid_t>(child), 0) != 0; }));
    EXPECT_TRUE(uninstall("not a url").value_or("").startsWith("the console URL is not valid"));
}

TEST_F(UninstallerTest, SuccessRemovesTheLoginItemAndTheUserService) {
    const QString systemctlLog = home.file("systemctl.log");
    const ToolPaths saved = Paths::tools();
    ToolPaths tools = saved;
    // Stands in for systemctl and appends the arguments of each call as one line, so the test sees
    // the calls and their order.
    tools.systemctl = home.script("systemctl", "echo \"$*\" >> \"$HOME/systemctl.log\"\n");
    Paths::setTools(tools);
    const QString unit = ".config/systemd/user/dev.tarnix.provider.service";
    const QString ours = unit + ".d/tarnix-shell-environment.conf";
    const QString owners = unit + ".d/owner.conf";
    home.write(".config/autostart/tarnix-shell.desktop", "[Desktop Entry]\n");
    // Records that the autostart entry was once written; it must go as well, or a new installation
    // would not write the entry again.
    Settings().store().setBoolean(Settings::Key::autostartEntryWritten, true);
    home.write(unit, "[Service]\nExecStart=/bin/true\n");
    home.write(ours, "[Service]\nEnvironment=A=1\n");
    home.write(owners, "[Service]\nNice=5\n");
    console.reply("/agent/uninstall", {200, "exit 0\n"});

    EXPECT_EQ(uninstall(console.baseUrl()), std::nullopt);
    EXPECT_FALSE(QFile::exists(home.file(".config/autostart/tarnix-shell.desktop")));
    EXPECT_FALSE(Settings().store().contains(Settings::Key::autostartEntryWritten))
        << "a later install's first launch writes the entry again";
    EXPECT_FALSE(QFile::exists(home.file(unit)));
    EXPECT_FALSE(QFile::exists(home.file(ours)));
    EXPECT_TRUE(QFile::exists(home.file(owners))) << "the owner's own drop-in stays";
    // The service is disabled first, and systemd reloads its units afterwards.
    EXPECT_EQ(QString::fromUtf8(home.read("systemctl.log")),
              "--user disable --now dev.tarnix.provider.service\n--user daemon-reload\n");

    // Without the owner's file the folder goes too; nothing left means nothing to run.
    QFile::remove(home.file(owners));
    // Only our drop-in is back, without the unit. There is no service to disable, so one reload is
    // all that is expected.
    home.write(ours, "[Service]\n");
    QFile::remove(systemctlLog);
    EXPECT_EQ(uninstall(console.baseUrl()), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(home.file(unit + ".d")));
    EXPECT_EQ(home.read("systemctl.log"), "--user daemon-reload\n");
    QFile::remove(systemctlLog);
    // With no unit and no drop-in left, systemctl is not called at all, and uninstalling again
    // still succeeds.
    EXPECT_EQ(uninstall(console.baseUrl()), std::nullopt);
    EXPECT_FALSE(QFile::exists(systemctlLog));
    Paths::setTools(saved);
}

TEST_F(UninstallerTest, ConsoleUrlIsNeverShellText) {
    // The quote and the substitution belong to the path the console sees. The request arriving
    // under exactly this path shows that they were sent as data.
    console.reply("/it's $(touch PWNED)/agent/uninstall", {200, "touch \"$HOME/ran\"\n"});
    EXPECT_EQ(uninstall(console.baseUrl() + "/it's $(touch PWNED)"), std::nullopt);
    ASSERT_EQ(console.requests().size(), 1u);
    EXPECT_EQ(console.requests()[0].path, "/it's $(touch PWNED)/agent/uninstall");
    EXPECT_TRUE(QFile::exists(home.file("ran")));
    EXPECT_TRUE(QDir(home.path()).entryList({"PWNED*"}).isEmpty());
}

TEST(UninstallerTrash, OnlyTheInstalledApplicationMoves) {
    TempHome home;
    const QString install = home.file(".local/opt/tarnix");
    const QString build = home.file("src/build");
    writeFile(install + "/bin/tarnix-shell", "x", true);
    writeFile(build + "/bin/tarnix-shell", "x", true);
    struct Case {
        const char* name;
        QString prefix;
        QString installLocation;
    };
    // In each case the running prefix is not the install location, so nothing may move, even when
    // an installation exists.
    const Case cases[] = {
        {"build directory", build, install},
        {"system prefix", "/usr", install},
        {"no prefix", "", install},
        {"nothing installed", build, home.file("missing")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Uninstaller::trashInstallation(c.prefix, c.installLocation));
    }
    EXPECT_TRUE(QFile::exists(build + "/bin/tarnix-shell"));
    EXPECT_TRUE(QFile::exists(install));

    // Written differently but the same folder: the paths are compared after the ".." has been
    // resolved.
    EXPECT_TRUE(Uninstaller::trashInstallation(install + "/bin/..", install));
    EXPECT_FALSE(QFile::exists(install));
    // The trashed folder keeps its last name, tarnix, and its contents.
    EXPECT_TRUE(QFile::exists(home.file(".local/share/Trash/files/tarnix/bin/tarnix-shell")));
}

} // namespace
