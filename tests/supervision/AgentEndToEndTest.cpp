/*
 * Runs AgentSupervisor with the built simulator program and uses pgrep and /proc to check that
 * real processes are restarted after a kill, ended by a stop and cleared away before a launch.
 * Each test makes a random marker that becomes part of the advisor URL and so of the agent's
 * command line, which lets the process search tell its agents from others. The constructor stores
 * that URL and the simulator's path before the test creates its supervisor. Both tests are skipped
 * when the simulator is not there.
 */
#include "core/base/UserDefaults.h"
#include "SupervisionFixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QUuid>

// The supervisor with the simulated agent, as a user's machine runs them.
class AgentEndToEndTest : public SupervisionFixture {
protected:
    AgentEndToEndTest() {
        qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(simulator));
        UserDefaults().setText(Settings::Key::advisorUrl, advisor);
    }

    // This test's serving agents, found by the real pgrep.
    QStringList agents() const {
        // The -f option matches the whole command line, where the marker is; by default pgrep
        // looks at the process name only. It does not list itself, and no match gives an empty
        // list.
        QProcess pgrep;
        pgrep.start("/usr/bin/pgrep", {"-f", "agent serve --advisor .*" + marker});
        pgrep.waitForFinished();
        return QString::fromUtf8(pgrep.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Arguments in /proc are each ended by a NUL, and skipping empty parts drops the piece after
    // the last one. A process that has already gone gives an empty list.
    static QStringList commandLine(const QString& pid) {
        QFile file("/proc/" + pid + "/cmdline");
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(QChar(0), Qt::SkipEmptyParts);
    }

    bool hasSimulator() const { return QFileInfo(simulator).isExecutable(); }

    // Has to be declared before advisor, whose initializer uses it: members are initialized in
    // order of declaration, and before the constructor body runs.
    const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Names under .invalid are reserved and never resolve, so no real server is contacted.
    const QString advisor = "wss://advisor.invalid/v1/agent?run=" + marker;
    const QString simulator = QStringLiteral(TARNIX_BUILD_DIR "/simulator/agent/tarnix");
};

TEST_F(AgentEndToEndTest, AKilledAgentComesBackAfterItsBackoffAndStopsForGood) {
    if (!hasSimulator()) GTEST_SKIP() << "no simulated agent at " << simulator.toStdString();
    AgentSupervisor::Options options = fastOptions();
    options.policy.initialBackoff = 200ms; // the first restart waits 400 ms
    AgentSupervisor supervisor(options);
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(waitUntil([&] { return agents().size() == 1; }));
    const QString first = agents().first();
    const QStringList arguments{simulator, "agent", "serve", "--advisor", advisor};
    EXPECT_EQ(commandLine(first), arguments);

    ::kill(first.toInt(), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return log.contains("tarnix agent exited with 9"); }));
    EXPECT_EQ(supervisor.restartBackoff(), 400ms);
    // The 400 ms delay is printed in whole seconds, hence "0s".
    EXPECT_EQ(linesStartingWith("tarnix agent: unexpected"),
              QStringList{"tarnix agent: unexpected exit (#1); respawning in 0s"});
    EXPECT_TRUE(agents().isEmpty()) << "no agent before the backoff has passed";
    ASSERT_TRUE(waitUntil([&] { return agents().size() == 1 && agents().first() != first; }));
    const QString second = agents().first();
    EXPECT_EQ(commandLine(second), arguments);
    EXPECT_TRUE(supervisor.isServing());

    ASSERT_TRUE(runTask(supervisor.stop()));
    EXPECT_FALSE(supervisor.isServing());
    EXPECT_TRUE(gone(second.toLongLong()));
    // Longer than the 400 ms backoff, so a restart still waiting would have started an agent by
    // now.
    settle(600ms);
    EXPECT_TRUE(agents().isEmpty()) << "the pending restart of the first kill does nothing";
}

TEST_F(AgentEndToEndTest, AStrayAgentOfThisUserIsReapedBeforeTheLaunch) {
    if (!hasSimulator()) GTEST_SKIP() << "no simulated agent at " << simulator.toStdString();
    // Started by the test and not by the supervisor, but with the same command line, so both
    // agents() and the reaping can find it.
    QProcess stray;
    stray.setProgram(simulator);
    stray.setArguments({"agent", "serve", "--advisor", advisor});
    stray.start();
    ASSERT_TRUE(stray.waitForStarted());
    const qint64 strayPid = stray.processId();
    ASSERT_TRUE(waitUntil([&] { return agents().size() == 1; }));

    AgentSupervisor supervisor(fastOptions());
    ASSERT_TRUE(runTask(supervisor.start()));
    // The event loop turned during the reap, so it may have seen the end already.
    EXPECT_TRUE(stray.state() == QProcess::NotRunning || stray.waitForFinished(5000));
    ASSERT_TRUE(waitUntil([&] { return agents().size() == 1; }));
    // One agent is left and it has another pid, so the stray was replaced and not adopted.
    EXPECT_NE(agents().first().toLongLong(), strayPid);
    EXPECT_EQ(linesStartingWith("tarnix: reaping 1 stray agent process(es) before spawn: ").size(),
              1);
    ASSERT_TRUE(runTask(supervisor.stop()));
}
