/*
 * Follows AgentSupervisor through unexpected exits: how the wait before a relaunch grows, when a
 * crash loop is reported, what ends it, and how start and stop act on a restart that is still
 * pending. The scripts exit at once unless a hold file exists, which lets a test choose the launch
 * that stays up. Run lengths are moved by the fixture's clock where a test advances it, while
 * restart delays pass in real time. recordBackoffs must therefore be called before start, or the
 * first exits are missed.
 */
#include "platform/SystemLog.h"
#include "SupervisionFixture.h"

#include <QFile>

class AgentRestartTest : public SupervisionFixture {
protected:
    // Records the backoff each time an unexpected exit is logged.
    void recordBackoffs(const AgentSupervisor& supervisor) {
        // This sink adds to log itself so that linesStartingWith keeps working. It holds a
        // reference to the supervisor, which must still exist whenever an unexpected exit is
        // logged. The backoff read at that moment already includes the exit being reported.
        SystemLog::setSink([this, &supervisor](const QString& line) {
            log.append(line);
            if (line.startsWith("tarnix agent: unexpected exit"))
                backoffs.push_back(supervisor.restartBackoff().count());
        });
    }

    std::vector<qint64> backoffs;
};

TEST_F(AgentRestartTest, QuickExitsBackOffToTheCapAndReportTheCrashLoop) {
    AgentSupervisor supervisor(fastOptions());
    recordBackoffs(supervisor);
    std::vector<qint64> crashLoops;
    supervisor.onCrashLoop = [&](qint64 count) { crashLoops.push_back(count); };
    // The journal's view of each restart: a warning, then an error once it is a crash loop.
    QStringList restarts;
    // The sink writes to a local list, so it is removed again before the test ends.
    SystemLog::setEntrySink([&](const SystemLog::Entry& entry) {
        if (!entry.line.startsWith("tarnix agent: unexpected exit")) return;
        QString text = QString::number(static_cast<int>(entry.priority));
        for (const auto& field : entry.fields)
            text += ' ' + QString::fromUtf8(field.name) + '=' + field.value;
        restarts << text;
    });
    agent("exit 3\n");

    ASSERT_TRUE(runTask(supervisor.start()));
    // Seven launches of a real process: allow for a loaded machine.
    ASSERT_TRUE(waitUntil([&] { return backoffs.size() >= 7; }, 60s));
    ASSERT_TRUE(runTask(supervisor.stop()));
    SystemLog::setEntrySink({});

    // The backoff starts at 20 and doubles before each restart, giving 40, 80, 160 and 320; the
    // next would be 640 and is cut to the cap of 600. Crash loops are reported from the third
    // quick exit on.
    EXPECT_EQ(backoffs, (std::vector<qint64>{40, 80, 160, 320, 600, 600, 600}));
    EXPECT_EQ(crashLoops, (std::vector<qint64>{3, 4, 5, 6, 7}));
    EXPECT_EQ(linesStartingWith("tarnix agent: unexpected exit (#7)").size(), 1);
    EXPECT_EQ(linesStartingWith("tarnix agent exited with 3").size(), 7);
    const QStringList expected{
        "4 TARNIX_STATE=restarting TARNIX_CRASH_COUNT=1",
        "4 TARNIX_STATE=restarting TARNIX_CRASH_COUNT=2",
        "3 TARNIX_STATE=crashing TARNIX_CRASH_COUNT=3",
        "3 TARNIX_STATE=crashing TARNIX_CRASH_COUNT=4",
    };
    EXPECT_EQ(restarts.mid(0, 4), expected);
    // Longer than the capped wait of 600 ms, so the restart that was pending at the stop would
    // have shown itself.
    settle(700ms);
    EXPECT_EQ(launches().size(), 7) << "the pending restart after a stop does nothing";
}

TEST_F(AgentRestartTest, UnexpectedExitLineWithTheRealDelays) {
    // Takes the default policy and replaces only the clock. The stop comes well within the 4 s, so
    // the log ends with these two lines.
    AgentSupervisor::Options options;
    options.clock = &clock;
    AgentSupervisor supervisor(options);
    agent("exit 3\n");
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(
        waitUntil([&] { return !linesStartingWith("tarnix agent: unexpected").isEmpty(); }));
    ASSERT_TRUE(runTask(supervisor.stop()));
    EXPECT_EQ(log, (QStringList{"tarnix agent exited with 3",
                                "tarnix agent: unexpected exit (#1); respawning in 4s"}));
}

TEST_F(AgentRestartTest, AHealthyRunResetsTheBackoff) {
    AgentSupervisor supervisor(fastOptions());
    recordBackoffs(supervisor);
    agent("[ -e \"$HOME/hold\" ] && exec sleep 60\nexit 1\n");
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(waitUntil([&] { return backoffs.size() == 2; }));
    // Written while the second restart is pending, so the third launch finds it and stays up until
    // it is killed.
    home.write("hold", "");
    ASSERT_TRUE(waitUntil([&] { return launches().size() == 3 && supervisor.isServing(); }));

    clock.advance(9);
    ::kill(static_cast<pid_t>(lastPid()), SIGKILL);
    // The new child must be running before the clock moves again, as its run is measured from its
    // own launch: the 9 s of the child before it do not count towards its 10.
    ASSERT_TRUE(waitUntil([&] { return backoffs.size() == 3 && launches().size() == 4; }));
    EXPECT_EQ(supervisor.crashCount(), 3) << "9 s is still a quick exit";

    clock.advance(10);
    ::kill(static_cast<pid_t>(lastPid()), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return backoffs.size() == 4 && launches().size() == 5; }));
    // The 10 s run puts the backoff back to 20 without doubling it and the count to 0, so this
    // exit is not counted as a crash. The log line shows whole seconds, hence 0s for 20 ms.
    EXPECT_EQ(backoffs, (std::vector<qint64>{40, 80, 160, 20}));
    EXPECT_EQ(supervisor.crashCount(), 0);
    EXPECT_EQ(linesStartingWith("tarnix agent: unexpected exit (#0); respawning in 0s").size(), 1);
    EXPECT_TRUE(log.contains("tarnix agent exited with 9"));
    ASSERT_TRUE(runTask(supervisor.stop()));
}

// The owner hears that the loop is over once the agent has kept running for a healthy run,
// not only when it next exits.
TEST_F(AgentRestartTest, AChildThatKeepsRunningForAHealthyRunEndsTheCrashLoop) {
    AgentSupervisor::Options options = fastOptions();
    // Long enough that no quick exit, even on a loaded machine, passes for a healthy run.
    options.policy.healthyRun = 2s;
    AgentSupervisor supervisor(options);
    recordBackoffs(supervisor);
    std::vector<qint64> crashLoops;
    supervisor.onCrashLoop = [&](qint64 count) { crashLoops.push_back(count); };
    agent("[ -e \"$HOME/hold\" ] && exec sleep 60\nexit 1\n");
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(waitUntil([&] { return crashLoops.size() == 1; }));
    home.write("hold", "");
    ASSERT_TRUE(waitUntil([&] { return crashLoops.size() == 2; }, 30s));
    // The 3 reports the loop and the 0 its end. The test does not advance the clock, so the end is
    // noticed by real time passing while the child runs.
    EXPECT_EQ(crashLoops, (std::vector<qint64>{3, 0}));
    EXPECT_TRUE(supervisor.isServing());
    EXPECT_EQ(supervisor.crashCount(), 0);
    EXPECT_EQ(supervisor.restartBackoff(), options.policy.initialBackoff);
    EXPECT_EQ(linesStartingWith("tarnix agent: running healthily again").size(), 1);
    ASSERT_TRUE(runTask(supervisor.stop()));
}

TEST_F(AgentRestartTest, StartDuringAPendingRestartLaunchesAtOnce) {
    AgentSupervisor::Options options = fastOptions();
    options.policy.initialBackoff = 300ms; // the restart would come after 600 ms
    AgentSupervisor supervisor(options);
    agent("[ -e \"$HOME/hold\" ] && exec sleep 60\nexit 1\n");
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(
        waitUntil([&] { return !linesStartingWith("tarnix agent: unexpected").isEmpty(); }));
    home.write("hold", "");
    ASSERT_TRUE(runTask(supervisor.start()));
    EXPECT_TRUE(supervisor.isServing());
    ASSERT_TRUE(waitUntil([&] { return launches().size() == 2; }));
    // Goes past the 600 ms at which the first restart was due, so a second child launched beside
    // the running one would be counted.
    settle(900ms);
    EXPECT_EQ(launches().size(), 2) << "the pending restart found the agent running";
    EXPECT_TRUE(supervisor.isServing());
    ASSERT_TRUE(runTask(supervisor.stop()));
}

TEST_F(AgentRestartTest, StopDuringAPendingRestartPreventsIt) {
    AgentSupervisor::Options options = fastOptions();
    options.policy.initialBackoff = 150ms;
    AgentSupervisor supervisor(options);
    agent("exit 1\n");
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(
        waitUntil([&] { return !linesStartingWith("tarnix agent: unexpected").isEmpty(); }));
    ASSERT_TRUE(runTask(supervisor.stop()));
    // The first exit doubles 150 ms to 300 ms, so the cancelled restart would have come well
    // within this time.
    settle(700ms);
    EXPECT_EQ(launches().size(), 1);
    EXPECT_FALSE(supervisor.isServing());
}

TEST_F(AgentRestartTest, AnOldPendingRestartDoesNotCutANewerBackoffShort) {
    AgentSupervisor::Options options = fastOptions();
    options.policy.initialBackoff = 200ms;
    AgentSupervisor supervisor(options);
    recordBackoffs(supervisor);
    agent("exit 1\n");
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(waitUntil([&] { return backoffs.size() == 1; })); // restart due in 400 ms
    ASSERT_TRUE(runTask(supervisor.stop()));
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(waitUntil([&] { return backoffs.size() == 2; })); // restart due in 800 ms
    // Ends after the first restart's 400 ms but before the second's 800 ms. A third launch in this
    // window could only come from the old restart.
    settle(550ms);
    EXPECT_EQ(launches().size(), 2) << "the first restart was cancelled by the stop";
    ASSERT_TRUE(runTask(supervisor.stop()));
}
