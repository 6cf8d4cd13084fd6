/*
 * Checks when starting and quitting the application touch the agent. A session file, a unit file
 * and shell scripts in a temporary home set the scene; then AppDelegate's start task runs to its
 * end and applicationWillTerminate quits. The scripts leave pids and arguments in files, and the
 * tests judge by these and by what the supervisor reports.
 */
#include "app/AppDelegate.h"
#include "platform/SystemdServiceManager.h"
#include "SupervisionFixture.h"

class AppLifecycleTest : public SupervisionFixture {
protected:
    void signIn() {
        home.write(".tarnix/session.json", R"({"did":"did:plc:abc","handle":"a.example"})");
    }
};

TEST_F(AppLifecycleTest, TheStartTaskLaunchesTheAgentOnlyWhenSignedInWithoutTheService) {
    struct Case {
        const char* name;
        bool signedIn;
        bool serviceInstalled;
        QByteArray session;
        int launches;
    };
    const Case cases[] = {
        {"signed in", true, false, {}, 1},
        {"signed in with the service installed", true, true, {}, 0},
        {"signed out", false, false, {}, 0},
        {"corrupt session file", false, false, "{\"did\":", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome caseHome;
        log.clear();
        // The stub only records its arguments and prints nothing, so is-active never reads as
        // active and isServing() stays false in the service case.
        ToolPaths tools = Paths::tools();
        tools.systemctl =
            caseHome.script("tools/systemctl", "echo \"$*\" >> \"$HOME/systemctl.log\"\n");
        Paths::setTools(tools);
        // Only a serving agent counts: with the service the start asks the agent its models.
        caseHome.script("agent/tarnix",
                        "[ \"$2\" = serve ] && echo $$ >> \"$HOME/launches\"\nexec sleep 60\n");
        qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(caseHome.file("agent/tarnix")));
        if (c.signedIn)
            caseHome.write(".tarnix/session.json", R"({"did":"did:plc:abc","handle":"a.example"})");
        if (!c.session.isEmpty()) caseHome.write(".tarnix/session.json", c.session);
        if (c.serviceInstalled)
            caseHome.write(".config/systemd/user/dev.tarnix.provider.service", "[Service]\n");

        AppDelegate delegate;
        ASSERT_TRUE(runTask(delegate.startTask()));
        EXPECT_EQ(delegate.supervisor().isServing(), c.launches == 1);
        if (c.launches) {
            // The supervisor may count as serving before the script has written its pid, so the
            // count below has to wait for the file.
            ASSERT_TRUE(waitUntil([&] { return !caseHome.read("launches").isEmpty(); }));
        }
        EXPECT_EQ(caseHome.read("launches").count('\n'), c.launches);
        EXPECT_EQ(caseHome.read("systemctl.log").count("restart"), 0) << "nothing is started";
        delegate.applicationWillTerminate();
    }
}

TEST_F(AppLifecycleTest, QuittingStopsTheChildWithinTheGrace) {
    signIn();
    // The ready file appears only after the trap is set; a SIGINT sent sooner would end the script
    // and leave the grace untested.
    agent("trap '' INT\ntouch \"$HOME/ready\"\nwhile :; do sleep 0.05; done\n");
    AppDelegate delegate;
    ASSERT_TRUE(runTask(delegate.startTask()));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.file("ready")); }));
    const qint64 pid = lastPid();
    delegate.applicationWillTerminate();
    EXPECT_FALSE(delegate.supervisor().isServing());
    EXPECT_TRUE(gone(pid)) << "SIGTERM after the grace";
}

TEST_F(AppLifecycleTest, QuittingInServiceModeLeavesTheServiceAlone) {
    signIn();
    home.write(".config/systemd/user/dev.tarnix.provider.service", "[Service]\n");
    ToolPaths tools = Paths::tools();
    tools.systemctl = home.script("tools/systemctl", "echo \"$*\" >> \"$HOME/systemctl.log\"\n");
    Paths::setTools(tools);
    AppDelegate delegate;
    ASSERT_TRUE(runTask(delegate.startTask()));
    delegate.applicationWillTerminate();
    // No call at all is allowed, not even a query. The test must not call isServing() before this,
    // since that asks systemctl in the background.
    EXPECT_TRUE(home.read("systemctl.log").isEmpty());
}
