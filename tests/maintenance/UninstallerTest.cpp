#include "core/maintenance/Uninstaller.h"

#include "BundleFixture.h"
#include "platform/SystemLog.h"
#include "RunTask.h"
#include "StubServer.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

using namespace std::chrono_literals;
using BundleFixture::writeFile;

namespace {

class UninstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SystemLog::setSink([this](const QString& line) { log.append(line); });
    }
    void TearDown() override { SystemLog::setSink({}); }

    TempHome home;
    StubServer console;
    QStringList log;
};

TEST_F(UninstallerTest, RunsTheWholeScriptWithTheUnpairFlag) {
    console.reply("/agent/uninstall",
                  {200, "touch \"$HOME/removed-$TARNIX_UNPAIR\"\necho removing provider\n"
                        "echo oops >&2\nexit 3\n"});
    ASSERT_TRUE(runTask(Uninstaller::run(console.baseUrl()), 10s));
    EXPECT_TRUE(QFile::exists(home.file("removed-1")));
    EXPECT_TRUE(log.join('\n').contains("tarnix uninstall: removing provider"))
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.join('\n').contains("oops"));
    ASSERT_EQ(console.requests().size(), 1u);
    EXPECT_EQ(console.requests()[0].method, "GET");
}

TEST_F(UninstallerTest, IncompleteOrFailedDownloadsRunNothing) {
    const QByteArray script = "touch \"$HOME/ran\"\n" + QByteArray(4096, '#') + "\n";
    struct Case {
        const char* name;
        StubServer::Reply reply;
    };
    const Case cases[] = {
        {"404", {404, script}},
        {"500", {500, script}},
        {"cut short", {200, script, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        console.reply("/agent/uninstall", c.reply);
        ASSERT_TRUE(runTask(Uninstaller::run(console.baseUrl()), 10s));
        EXPECT_FALSE(QFile::exists(home.file("ran")));
        ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
        EXPECT_TRUE(log[0].startsWith("tarnix uninstall: ")) << log[0].toStdString();
    }
    // An oversized script is not a script.
    console.reply("/agent/uninstall", {200, script});
    UninstallerConfig small;
    small.maxScriptBytes = 100;
    ASSERT_TRUE(runTask(Uninstaller::run(console.baseUrl(), small), 10s));
    EXPECT_FALSE(QFile::exists(home.file("ran")));
}

TEST_F(UninstallerTest, ConsoleUrlIsNeverShellText) {
    console.reply("/it's $(touch PWNED)/agent/uninstall", {200, "touch \"$HOME/ran\"\n"});
    ASSERT_TRUE(runTask(Uninstaller::run(console.baseUrl() + "/it's $(touch PWNED)"), 10s));
    ASSERT_EQ(console.requests().size(), 1u);
    EXPECT_EQ(console.requests()[0].path, "/it's $(touch PWNED)/agent/uninstall");
    EXPECT_TRUE(QFile::exists(home.file("ran")));
    EXPECT_TRUE(QDir(home.path()).entryList({"PWNED*"}).isEmpty());
}

TEST_F(UninstallerTest, ShellThatCannotStartIsLogged) {
    console.reply("/agent/uninstall", {200, "exit 0\n"});
    UninstallerConfig config;
    config.shell = home.file("no-such-shell");
    ASSERT_TRUE(runTask(Uninstaller::run(console.baseUrl(), config), 10s));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("tarnix: uninstaller failed to launch: "));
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

    EXPECT_TRUE(Uninstaller::trashInstallation(install + "/bin/..", install));
    EXPECT_FALSE(QFile::exists(install));
    EXPECT_TRUE(QFile::exists(home.file(".local/share/Trash/files/tarnix/bin/tarnix-shell")));
}

} // namespace
