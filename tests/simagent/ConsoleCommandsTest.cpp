/*
 * Runs the simulated agent as a real process against a simulated console and checks both sides:
 * the agent's output, exit status and files, and the console's state read back over HTTP. Tests
 * steer the console through its /control/ paths, and the agent has to find out about each change
 * by itself. The session file links the two: pairing writes it, while signIn() puts it in place
 * directly for tests that begin with a signed-in machine.
 */
#include "AgentProcess.h"
#include "RunTask.h"
#include "SimulatorConsole.h"
#include "TempHome.h"

#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// signIn() gives this same key to the console and to the session file; the agent's commands are
// accepted because the two match.
const QByteArray knownKey = "sim-agent-test-key";

// The console and a session that it knows, for the commands that need a signed-in machine.
class SimAgentConsole : public ::testing::Test {
protected:
    // A skip or a fatal failure here keeps the test body from running, so the bodies can use the
    // console pointer without checking it.
    void SetUp() override {
        if (!QFileInfo(SimulatorConsole::executable()).isExecutable())
            GTEST_SKIP() << "the simulated console is not built";
        console = std::make_unique<SimulatorConsole>();
        ASSERT_TRUE(console->running());
    }

    // Makes the account known to the console first and writes the session file only after a 200
    // answer.
    void signIn() {
        ASSERT_EQ(console
                      ->post("/control/account", {{"did", "did:plc:agent"},
                                                  {"handle", "agent.test"},
                                                  {"apiKey", QString::fromUtf8(knownKey)}})
                      .status,
                  200);
        writeSession(knownKey);
    }

    // Takes the key as an argument so that a test can also write one the console does not know.
    // Commands run without --console, such as "agent active", have only apiBase to tell them where
    // this console listens.
    void writeSession(const QByteArray& key) {
        home.write(".tarnix/session.json",
                   QJsonDocument(QJsonObject{{"did", "did:plc:agent"},
                                             {"handle", "agent.test"},
                                             {"apiKey", QString::fromUtf8(key)},
                                             {"apiBase", console->baseUrl()}})
                       .toJson());
    }

    // Asks the console anew on each call, so a wait that polls it sees changes as they happen.
    QJsonObject state() const {
        return QJsonDocument::fromJson(console->get("/control/state").body).object();
    }

    // Gives -1 when the account is not listed, which keeps a missing account apart from one that
    // has earned 0.
    qint64 earned() const {
        for (const QJsonValue& account : state().value("accounts").toArray()) {
            if (account.toObject().value("handle").toString() == "agent.test")
                return account.toObject().value("earned24h").toInteger();
        }
        return -1;
    }

    // Declared before the console, so the folder is created first and removed last.
    TempHome home;
    std::unique_ptr<SimulatorConsole> console;
};

// Picks the pairing code out of the printed link: "/devices/new?code=AB-12 " gives "AB-12", ending
// at the first character that is not a letter, digit or hyphen. Empty when there is no link.
QString codeIn(const QByteArray& output) {
    const auto match =
        QRegularExpression(QStringLiteral("/devices/new\\?code=([A-Za-z0-9-]+)")).match(output);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

// The agent keeps running while it waits for approval, so the order matters: read the code from
// its output, approve that code on the console, then wait for the exit.
TEST_F(SimAgentConsole, PairingWritesAPrivateSessionOnApproval) {
    AgentProcess agent;
    ASSERT_TRUE(agent.start({"agent", "pair", "--console", console->baseUrl()}));
    ASSERT_TRUE(agent.waitForOutput("/devices/new?code=", 10s)) << agent.err().data();
    const QString code = codeIn(agent.out());
    ASSERT_FALSE(code.isEmpty()) << agent.out().data();
    EXPECT_TRUE(agent.out().contains(console->baseUrl().toUtf8()));

    // The handle is chosen here and was never given to the agent, so finding it in the session
    // file shows that it came back with the approval.
    ASSERT_EQ(console->post("/control/approve", {{"code", code}, {"handle", "alice.test"}}).status,
              200);
    EXPECT_EQ(agent.waitForExit(20s), 0) << agent.err().data();

    const QJsonObject session = QJsonDocument::fromJson(home.read(".tarnix/session.json")).object();
    EXPECT_EQ(session.value("handle").toString().toStdString(), "alice.test");
    EXPECT_FALSE(session.value("did").toString().isEmpty());
    EXPECT_FALSE(session.value("apiKey").toString().isEmpty());
    EXPECT_EQ(session.value("apiBase").toString(), console->baseUrl());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(home.file(".tarnix/session.json")).constData(), &info), 0);
    // The mask removes the file type bits from st_mode. What remains must be read and write for
    // the owner alone, since the file holds the API key.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The key it received works for the machine's commands.
    const auto active = AgentProcess::run({"agent", "active"});
    EXPECT_EQ(active.status, 0) << active.err.data();
    EXPECT_EQ(active.out.trimmed(), "serving");
}

TEST_F(SimAgentConsole, PairingDeniedExitsNonZeroWithoutASession) {
    AgentProcess agent;
    ASSERT_TRUE(agent.start({"agent", "pair", "--console", console->baseUrl()}));
    ASSERT_TRUE(agent.waitForOutput("/devices/new?code=", 10s));
    ASSERT_EQ(console->post("/control/deny", {{"code", codeIn(agent.out())}}).status, 200);
    EXPECT_EQ(agent.waitForExit(20s), 1);
    EXPECT_TRUE(agent.err().contains("denied"));
    EXPECT_FALSE(QFile::exists(home.file(".tarnix/session.json")));
}

// Two failures are told apart by exit status: 2 for an address that is missing or unusable, 1 for
// a proper address where nobody answers. Neither may leave a session file.
TEST_F(SimAgentConsole, PairingRefusesUnusableConsoleAddresses) {
    const QStringList bad[] = {{"agent", "pair", "--console", "file:///etc/passwd"},
                               {"agent", "pair", "--console", "not a url"},
                               {"agent", "pair"}};
    for (const QStringList& arguments : bad) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_EQ(AgentProcess::run(arguments).status, 2);
    }
    // Well formed, so it passes the address check and fails only when the agent tries to connect.
    const auto unreachable =
        AgentProcess::run({"agent", "pair", "--console", "http://127.0.0.1:1"});
    EXPECT_EQ(unreachable.status, 1);
    EXPECT_FALSE(QFile::exists(home.file(".tarnix/session.json")));
}

TEST_F(SimAgentConsole, ServeSwitchCommandsFollowAndChangeTheConsole) {
    signIn();
    // Each command is a new process, so "active" cannot know of an earlier "pause" from memory.
    auto run = [](const char* command) { return AgentProcess::run({"agent", command}); };
    EXPECT_EQ(run("active").out.trimmed(), "serving");
    EXPECT_EQ(run("pause").status, 0);
    EXPECT_EQ(state().value("serve").toObject().value("state").toString().toStdString(), "paused");
    EXPECT_EQ(run("active").out.trimmed(), "paused");
    EXPECT_EQ(run("resume").status, 0);
    EXPECT_EQ(run("active").out.trimmed(), "serving");

    // Switched on the console itself, right after the agent's own "resume": answering "paused" now
    // means that the command asked the console and did not repeat what the agent last did.
    ASSERT_EQ(console->post("/control/serve", {{"state", "paused"}}).status, 200);
    EXPECT_EQ(run("active").out.trimmed(), "paused");

    ASSERT_EQ(
        console->post("/control/serve-failure", {{"status", 503}, {"error", "switch is down"}})
            .status,
        200);
    // The command has to fail and also pass on the console's own reason; either output stream will
    // do.
    const auto failed = run("resume");
    EXPECT_NE(failed.status, 0);
    EXPECT_TRUE((failed.out + failed.err).contains("switch is down"));
}

// Covers two ways of not being signed in, each with its own message: no session file at all, which
// stops all three commands, and a file whose key the console rejects.
TEST_F(SimAgentConsole, ServeSwitchCommandsNeedAKnownSession) {
    auto run = [](const char* command) { return AgentProcess::run({"agent", command}); };
    for (const char* command : {"active", "pause", "resume"}) {
        SCOPED_TRACE(command);
        const auto result = run(command);
        EXPECT_NE(result.status, 0);
        EXPECT_TRUE(result.err.contains("not signed in"));
    }
    writeSession("a-key-the-console-never-issued");
    const auto rejected = run("active");
    EXPECT_NE(rejected.status, 0);
    EXPECT_TRUE(rejected.err.contains("unauthorized"));
}

TEST_F(SimAgentConsole, ServingEarnsPausesAndFollowsStanding) {
    signIn();
    // Short intervals keep the test quick: a job every 20 ms and a poll every 50 ms. At 5 credits
    // a job, the 10 credits awaited below take two jobs.
    AgentProcess agent({{"TARNIX_INFERENCE_MODELS", "mlx-community/Tiny-4bit"},
                        {"TARNIX_SIM_PROVISION_MS", "0"},
                        {"TARNIX_SIM_JOB_INTERVAL_MS", "20"},
                        {"TARNIX_SIM_POLL_MS", "50"},
                        {"TARNIX_SIM_CREDITS_PER_JOB", "5"}});
    ASSERT_TRUE(agent.start({"agent", "serve", "--advisor", "wss://advisor.test/v1/agent"}));
    EXPECT_TRUE(waitUntil([&] { return earned() >= 10; }, 10s)) << agent.err().data();

    ASSERT_EQ(
        console->post("/control/standing", {{"badStanding", true}, {"reason", "job-idle-timeout"}})
            .status,
        200);
    ASSERT_TRUE(
        waitUntil([&] { return QFile::exists(home.file(".tarnix/bad-standing-at")); }, 10s));
    // The reason stands on the second line. The size is checked first because a file with no line
    // feed would split into a single piece, leaving no lines[1] to read.
    const QList<QByteArray> lines = home.read(".tarnix/bad-standing-at").split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[1].trimmed(), "job-idle-timeout");
    ASSERT_EQ(console->post("/control/standing", {{"badStanding", false}}).status, 200);
    EXPECT_TRUE(
        waitUntil([&] { return !QFile::exists(home.file(".tarnix/bad-standing-at")); }, 10s));

    ASSERT_EQ(console->post("/control/serve", {{"state", "paused"}}).status, 200);
    // The agent learns of the pause only after the console has changed, and may serve more jobs
    // until then. Counting before it reports the pause could give a number that still grows.
    ASSERT_TRUE(waitUntil([&] { return agent.err().contains("paused from the console"); }, 10s));
    // Every job served before the pause is credited once its report lands; none follows it.
    const auto served = [&] { return qint64(agent.err().count("served a job")); };
    const qint64 jobsBeforePause = served();
    // Reports can land after the pause is logged, so the credits may lag behind the count: with 7
    // jobs served, this waits until the account shows 35.
    ASSERT_TRUE(waitUntil([&] { return earned() == 5 * jobsBeforePause; }, 10s))
        << earned() << " credits for " << jobsBeforePause << " jobs";
    // Waits the full 500 ms, room for 25 jobs at the 20 ms interval, so an agent that went on
    // serving would show up in both checks below.
    waitUntil([] { return false; }, 500ms);
    EXPECT_EQ(served(), jobsBeforePause);
    EXPECT_EQ(earned(), 5 * jobsBeforePause);

    // A process killed by the signal would give -1 here, so status 0 means that the agent handled
    // it and ended in an orderly way.
    agent.signal(SIGINT);
    EXPECT_EQ(agent.waitForExit(10s), 0);
}
