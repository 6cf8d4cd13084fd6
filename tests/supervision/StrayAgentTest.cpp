/*
 * Tests which leftover agent processes are ended before a new agent is launched. The first test
 * puts made-up process entries through the rule itself. The others start real processes, wait
 * until /proc shows their command lines, then let AgentSupervisor::start() do the reaping and look
 * at who survived and what was logged. A unique marker in the advisor URL ties the processes to
 * one run. The order is fixed: every process must be visible before start() is called, since the
 * reaping comes before the spawn.
 */
#include "core/base/UserDefaults.h"
#include "core/supervision/StrayAgentReaper.h"
#include "SupervisionFixture.h"

#include <cstdio>
#include <iterator>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QUuid>
#include <unistd.h>

TEST(StrayAgentRule, OnlyOurBinaryServingOurHomeForUsIsAStray) {
    // The identity has three parts, user, executable and home, and a stray must match all of them
    // as well as carry the serve arguments.
    const StrayAgentReaper::Identity ours{::getuid(), "/opt/tarnix/lib/tarnix/tarnix", "/home/ann"};
    const QByteArrayList serve{"/opt/tarnix/lib/tarnix/tarnix", "agent", "serve", "--advisor",
                               "wss://a"};
    // The owner is fixed to the current user here, so a case for another user has to change the
    // entry afterwards.
    const auto entry = [&](QString exe, QByteArrayList arguments, std::optional<QByteArray> home) {
        return ProcessTable::Entry{42, ::getuid(), std::move(exe), std::move(arguments),
                                   std::move(home)};
    };
    struct Case {
        const char* name;
        ProcessTable::Entry process;
        bool stray;
    };
    ProcessTable::Entry otherUser = entry(ours.executable, serve, "/home/ann");
    otherUser.owner = ::getuid() + 1;
    // Most cases spoil a single part of the match. Homes are compared as whole paths, so a
    // trailing slash is accepted but a folder below ours is not. Arguments are compared one by
    // one, so "tarnix agent serve" as a single argument does not count.
    const Case cases[] = {
        {"our agent serving our home", entry(ours.executable, serve, "/home/ann"), true},
        {"our home spelled with a trailing slash", entry(ours.executable, serve, "/home/ann/"),
         true},
        {"another user's", otherUser, false},
        {"another home", entry(ours.executable, serve, "/home/bob"), false},
        {"a home under ours", entry(ours.executable, serve, "/home/ann/x"), false},
        {"no HOME", entry(ours.executable, serve, std::nullopt), false},
        {"another binary named tarnix", entry("/home/ann/.local/bin/tarnix", serve, "/home/ann"),
         false},
        {"a pager showing a file of that name",
         entry("/usr/bin/less", {"less", "notes/tarnix agent serve.txt"}, "/home/ann"), false},
        {"exec -a with our path", entry("/usr/bin/sleep", serve, "/home/ann"), false},
        {"another command of our agent",
         entry(ours.executable, {ours.executable.toUtf8(), "agent", "diag"}, "/home/ann"), false},
        {"the words in one argument",
         entry(ours.executable, {"tarnix agent serve", "--advisor", "x"}, "/home/ann"), false},
        {"too few arguments", entry(ours.executable, {"tarnix", "agent"}, "/home/ann"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StrayAgentReaper::isStray(c.process, ours), c.stray);
    }
    // Both executables are empty and therefore equal, yet the answer must be no: a process whose
    // binary can't be read would otherwise match an identity that has none.
    EXPECT_FALSE(
        StrayAgentReaper::isStray(entry("", serve, "/home/ann"), {::getuid(), "", "/home/ann"}))
        << "no binary proves nothing";
}

// Real processes that look like our agent in every way but one, and one that is ours.
class StrayAgentTest : public SupervisionFixture {
protected:
    // The member initializers below have already run here, so the advisor URL holds its marker.
    // The console address is on the local machine, which keeps the tests from contacting an
    // outside one.
    StrayAgentTest() {
        UserDefaults().setText(Settings::Key::advisorUrl, advisor);
        UserDefaults().setText(Settings::Key::consoleBaseUrl, "http://127.0.0.1:1");
    }

    // The simulated agent is a separate build product. Only the test that copies it needs this
    // check; the other one runs bash.
    bool hasSimulator() const { return QFileInfo(simulator).isExecutable(); }

    // A copy of the simulated agent, so no other program's agent shares its file.
    QString copyAgent(const QString& relative) const {
        const QString path = home.file(relative);
        QDir().mkpath(QFileInfo(path).path());
        // QFile::copy refuses to overwrite, so an older copy has to go first.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(simulator, path));
        return path;
    }

    // Only HOME differs from the test's own environment, and it is what tells an agent of this
    // home from one of another. The function returns void because ASSERT_TRUE needs that.
    void start(QProcess& process, const QString& program, const QStringList& arguments,
               const QString& processHome) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", processHome);
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    // Started means exec'd: /proc shows the program's own command line.
    static bool execd(const QProcess& process, const QByteArray& expected) {
        // The file is opened anew on each try, because its content changes when the process execs.
        // Callers pass the marker, which no unrelated process carries.
        return waitUntil([&] {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(process.processId()));
            return cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(expected);
        });
    }

    // waitForFinished alone is false for a process whose end the event loop has already seen.
    static bool ended(QProcess& process) {
        return process.state() == QProcess::NotRunning || process.waitForFinished(5000);
    }

    // Declared before the advisor URL on purpose: members are initialized in order of declaration,
    // and the URL is built from this one.
    const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString advisor = "wss://advisor.invalid/v1/agent?run=" + marker;
    const QString simulator = QStringLiteral(TARNIX_BUILD_DIR "/simulator/agent/tarnix");
};

TEST_F(StrayAgentTest, OnlyOurOwnAgentForThisHomeIsReaped) {
    if (!hasSimulator()) GTEST_SKIP() << "no simulated agent at " << simulator.toStdString();
    const QString ours = copyAgent("agent/tarnix");
    const QString other = copyAgent("elsewhere/tarnix");
    const QString otherHome = home.file("other-home");
    QDir().mkpath(otherHome);
    const QStringList serve{"agent", "serve", "--advisor", advisor};
    const QString bash = QStringLiteral("/bin/bash");

    struct Decoy {
        const char* name;
        QString program;
        QStringList arguments;
        QString home;
    };
    // Each decoy fails in one way. In the third, argument zero is our path while the file being
    // run is the other copy, so only the executable link in /proc tells them apart. The last runs
    // our very file and differs in HOME alone.
    const Decoy decoys[] = {
        {"text in the command line",
         bash,
         {"-c", "while :; do sleep 0.05; done # tarnix agent serve " + advisor,
          "tarnix agent serve"},
         home.path()},
        {"exec -a with the words",
         bash,
         {"-c", "exec -a 'tarnix agent serve --advisor " + advisor + "' sleep 60"},
         home.path()},
        {"exec -a with our path",
         bash,
         {"-c", "exec -a '" + ours + "' '" + other + "' agent serve --advisor '" + advisor + "'"},
         home.path()},
        {"another binary named tarnix", other, serve, home.path()},
        {"our binary in another home", ours, serve, otherHome},
    };
    QProcess processes[std::size(decoys)];
    for (std::size_t i = 0; i < std::size(decoys); ++i) {
        SCOPED_TRACE(decoys[i].name);
        start(processes[i], decoys[i].program, decoys[i].arguments, decoys[i].home);
        // A decoy that was not up yet would survive without having been put to the test.
        ASSERT_TRUE(execd(processes[i], marker.toUtf8()));
    }
    QProcess stray;
    start(stray, ours, serve, home.path());
    ASSERT_TRUE(execd(stray, marker.toUtf8()));
    // Taken now because QProcess reports 0 once the process has ended, and the log check needs the
    // number later.
    const qint64 strayPid = stray.processId();
    // An update replaced the binary since the stray started: /proc names it " (deleted)".
    copyAgent("agent/tarnix.new");
    // A rename swaps the directory entry while the running process keeps the old file, as a
    // package update does. From then on the link in /proc no longer equals the path of our binary.
    ASSERT_TRUE(::rename(QFile::encodeName(home.file("agent/tarnix.new")).constData(),
                         QFile::encodeName(ours).constData()) == 0);
    // Makes sure the situation under test really exists before the supervisor looks at it.
    ASSERT_TRUE(
        QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(strayPid)).endsWith(" (deleted)"));
    qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(ours));

    AgentSupervisor supervisor(fastOptions());
    ASSERT_TRUE(runTask(supervisor.start()));
    EXPECT_TRUE(ended(stray));
    // The whole list is compared, so a second reaping line, a higher count or a different pid
    // fails too.
    EXPECT_EQ(
        linesStartingWith("tarnix: reaping"),
        QStringList{QStringLiteral("tarnix: reaping 1 stray agent process(es) before spawn: %1")
                        .arg(strayPid)});
    EXPECT_TRUE(supervisor.isServing());
    for (std::size_t i = 0; i < std::size(decoys); ++i) {
        SCOPED_TRACE(decoys[i].name);
        // Checked before the kill, which is only cleanup so that no decoy outlives its turn.
        EXPECT_EQ(processes[i].state(), QProcess::Running);
        processes[i].kill();
        processes[i].waitForFinished();
    }
    ASSERT_TRUE(runTask(supervisor.stop()));
}

// A stray that ignores SIGTERM: bash running a script named "agent" has exactly our agent's
// arguments when bash is what we would launch.
TEST_F(StrayAgentTest, AStrayThatIgnoresSigtermIsKilledWhileTheEventLoopTurns) {
    home.write("work/agent", "trap '' TERM\nwhile :; do sleep 0.05; done\n");
    QProcess stray;
    // The script is passed by the relative name "agent", so bash finds it only from this folder.
    // That keeps the arguments identical to a real agent's.
    stray.setWorkingDirectory(home.file("work"));
    start(stray, "/bin/bash", {"agent", "serve", "--advisor", advisor}, home.path());
    ASSERT_TRUE(execd(stray, marker.toUtf8()));
    const qint64 strayPid = stray.processId();
    // Makes bash the binary to launch, and so the executable a stray is compared with.
    qputenv("TARNIX_PROVIDER_BIN", "/bin/bash");

    AgentSupervisor::Options options = fastOptions();
    // Longer than the fixture's 100 ms so the ticker can prove its point: at 50 ms a tick, one
    // second allows about 20, well above the 5 required below. A blocking wait would leave the
    // count near zero.
    options.policy.reapGrace = 1s;
    AgentSupervisor supervisor(options);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    ASSERT_TRUE(runTask(supervisor.start()));
    ticker.stop();
    EXPECT_TRUE(ended(stray)) << "SIGKILL follows an ignored SIGTERM";
    // QProcess reports death by a signal as CrashExit. The script never exits by itself and
    // ignores SIGTERM.
    EXPECT_EQ(stray.exitStatus(), QProcess::CrashExit);
    EXPECT_GT(ticks, 5) << "the grace is waited out without blocking";
    EXPECT_EQ(
        linesStartingWith("tarnix: reaping"),
        QStringList{QStringLiteral("tarnix: reaping 1 stray agent process(es) before spawn: %1")
                        .arg(strayPid)});
    ASSERT_TRUE(runTask(supervisor.stop()));
}
