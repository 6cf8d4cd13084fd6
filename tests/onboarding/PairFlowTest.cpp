#include "core/onboarding/PairFlow.h"

#include "core/base/Settings.h"
#include "platform/SystemLog.h"
#include "platform/UrlOpener.h"
#include "RunTask.h"
#include "TempHome.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QFile>

namespace {

// The text is pasted between single quotes into shell scripts below, so it must not contain a
// single quote itself.
const QByteArray session =
    R"({"did":"did:plc:abc","handle":"owner.test","apiKey":"k-1","apiBase":"http://127.0.0.1:9"})";

// A private home with a stand-in agent, a recorded browser and a captured log.
class PairFlowTest : public ::testing::Test {
protected:
    // Both handlers capture the fixture and are installed globally, so TearDown() has to clear
    // them before the fixture is destroyed.
    void SetUp() override {
        UrlOpener::setHandler([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
        SystemLog::setSink([this](const QString& line) { log.append(line); });
        UserDefaults().setText(Settings::Key::consoleBaseUrl,
                               QStringLiteral("http://console.test:1"));
    }
    void TearDown() override {
        UrlOpener::setHandler({});
        SystemLog::setSink({});
    }

    // Can be called repeatedly in one test: the script is written to the same path each time and
    // replaces the previous one.
    void agent(const QByteArray& body) {
        const QString path = home.script(QStringLiteral("bin/tarnix"), body);
        qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(path));
    }

    PairFlow::Result signIn() {
        auto result = runTask(PairFlow::signIn([this](const PairPrompt& p) { prompts.append(p); }));
        // This is EXPECT because the ASSERT macros return without a value and so cannot be used in
        // a function that returns one. On a timeout the next line supplies a launch error, so the
        // caller still gets a result to compare.
        EXPECT_TRUE(result.has_value()) << "sign-in never finished";
        return result.value_or(PairError::launchFailed(QStringLiteral("timed out")));
    }

    // Members are built before SetUp() runs, so the private home already exists when the console
    // address is stored.
    TempHome home;
    QList<QUrl> opened;
    QList<PairPrompt> prompts;
    QStringList log;
};

} // namespace

TEST_F(PairFlowTest, ApprovedPairingReturnsTheSessionTheAgentWrote) {
    agent("echo \"$@\" > \"$HOME/args\"\n"
          "echo 'Open <http://console.test:1/devices/new?code=WXYZ-0001> to approve'\n"
          "mkdir -p \"$HOME/.tarnix\"\n"
          "printf '%s' '" +
          session + "' > \"$HOME/.tarnix/session.json\"\n");
    const auto result = signIn();
    ASSERT_TRUE(std::holds_alternative<PersistedSession>(result));
    EXPECT_EQ(std::get<PersistedSession>(result).handle, QStringLiteral("owner.test"));
    EXPECT_EQ(home.read(QStringLiteral("args")), "agent pair --console http://console.test:1\n");
    const QUrl url(QStringLiteral("http://console.test:1/devices/new?code=WXYZ-0001"));
    EXPECT_EQ(opened, QList<QUrl>{url});
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], (PairPrompt{url, QStringLiteral("WXYZ-0001")}));
    EXPECT_TRUE(log.contains(
        QStringLiteral("tarnix pair: Open <http://console.test:1/devices/new?code=WXYZ-0001> "
                       "to approve")))
        << log.join(u'|').toStdString();
}

TEST_F(PairFlowTest, FailuresBecomePairErrors) {
    const struct {
        const char* name;
        QByteArray body;
        PairError expected;
        int promptCount;
    } cases[] = {
        {"exit 1 after the prompt", "echo 'http://console.test:1/devices/new?code=A'\nexit 1\n",
         PairError::pairFailed(1), 1},
        {"exit 0 without a session file", "echo paired\n", PairError::noSession(), 0},
        {"exit 0 with an undecodable session file",
         "mkdir -p \"$HOME/.tarnix\"; echo '{\"did\":1}' > \"$HOME/.tarnix/session.json\"\n",
         PairError::noSession(), 0},
        {"killed by a signal", "kill -TERM $$\n", PairError::pairFailed(15), 0},
        {"what it said last, other than the link",
         "echo 'http://console.test:1/devices/new?code=A'\necho ' pairing was denied ' >&2\n"
         "echo 'http://console.test:1/devices/new?code=A'\nexit 1\n",
         PairError::pairFailed(1, QStringLiteral("pairing was denied")), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        QFile::remove(home.file(QStringLiteral(".tarnix/session.json")));
        agent(c.body);
        EXPECT_EQ(signIn(), PairFlow::Result(c.expected));
        EXPECT_EQ(prompts.size(), c.promptCount);
    }
}

TEST_F(PairFlowTest, MissingAgentStartsNothing) {
    // Tried first without any agent having been set up by this test, then with a path that leads
    // to no file.
    EXPECT_EQ(signIn(), PairFlow::Result(PairError::binaryNotFound()));
    qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(home.file(QStringLiteral("nowhere"))));
    EXPECT_EQ(signIn(), PairFlow::Result(PairError::binaryNotFound()));
}

TEST_F(PairFlowTest, LaunchFailureIsReportedNotAwaitedForever) {
    // runPair() is called directly because signIn() already stops at a missing file with
    // binaryNotFound and would never try to launch it.
    const auto result = runTask(
        PairFlow::runPair(home.file(QStringLiteral("nowhere")), QStringLiteral("http://c.test")));
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(std::holds_alternative<PairError>(*result));
    EXPECT_EQ(std::get<PairError>(*result).kind, PairError::Kind::launchFailed);
}

// Quitting while the owner has not approved yet ends the command and the task, leaving no
// pairing process behind and no task suspended for ever.
TEST_F(PairFlowTest, QuittingDuringThePairingEndsTheCommand) {
    // exec replaces the shell with sleep under the same process id, so the recorded id stays that
    // of the process to be ended.
    agent("echo $$ > \"$HOME/pid\"\necho 'https://console.test/devices/new?code=AB-12'\n"
          "exec sleep 1000\n");
    // Deleted by hand below, which stands for the application quitting.
    auto* owner = new QObject;
    std::optional<PairFlow::RunResult> result;
    // The coroutine gets its data as parameters, not captures. Captures live in the lambda object,
    // a temporary that is gone after this statement, while parameters are kept in the coroutine's
    // frame. The reference still requires result to outlive the task.
    auto task = [](QString bin, QObject* owner,
                   std::optional<PairFlow::RunResult>& out) -> QCoro::Task<> {
        out = co_await PairFlow::runPair(bin, QStringLiteral("http://c.test"), {}, owner);
    }(home.file("bin/tarnix"), owner, result);
    // The shell creates the file before echo fills it, so the wait is for content and not for
    // existence. An empty text would turn into process id 0, which means the whole process group
    // to kill().
    ASSERT_TRUE(waitUntil([&] { return !home.read("pid").isEmpty(); }));
    const auto pid = static_cast<pid_t>(home.read("pid").trimmed().toLongLong());
    delete owner;
    // No event loop runs between the deletion and this check, so the task has to end during the
    // deletion itself.
    ASSERT_TRUE(result.has_value()) << "the task ended with its owner";
    EXPECT_NE(*result, PairFlow::RunResult(0)) << "a stopped pairing never counts as approved";
    // Signal 0 is not delivered and merely tests whether the process exists. An ended child still
    // counts as existing until it is reaped, hence the wait.
    EXPECT_TRUE(waitUntil([pid] { return ::kill(pid, 0) != 0; })) << "the command is gone";
}

TEST_F(PairFlowTest, NonWebLinksAreNeitherOpenedNorShown) {
    // Both links have the path and code of an approval link, so the scheme is what rules them out.
    // The exit status is still reported as usual.
    agent("echo 'file:///devices/new?code=F tarnix://evil/devices/new?code=G'\nexit 1\n");
    EXPECT_EQ(signIn(), PairFlow::Result(PairError::pairFailed(1)));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(prompts.isEmpty());
}

// A console that names no host gives its own page: the link is completed from the console's
// address, so that the browser and the wizard's button open a page that exists.
TEST_F(PairFlowTest, ALinkWithoutHostIsCompletedFromTheConsoleAddress) {
    agent("echo 'visit /devices/new?code=REL'\nexit 1\n");
    signIn();
    const QUrl whole(QStringLiteral("http://console.test:1/devices/new?code=REL"));
    EXPECT_EQ(opened, QList<QUrl>{whole});
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], (PairPrompt{whole, QStringLiteral("REL")}));

    // Without a console address a browser could open, the link stays as given, unopened.
    opened.clear();
    prompts.clear();
    UserDefaults().setText(Settings::Key::consoleBaseUrl, QStringLiteral("console.test"));
    signIn();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].url.isRelative());
}

TEST_F(PairFlowTest, InvalidUtf8OutputIsNeitherLoggedNorParsed) {
    // The byte \377 can never occur in UTF-8, whereas \342\234\223 is a valid check mark. The
    // pause gives the bad line time to be read on its own, so that it does not spoil the good one.
    agent("printf 'bad \\377 http://c.test/devices/new?code=BAD\\n'\n"
          "sleep 0.2\n"
          "printf 'fine \\342\\234\\223 http://c.test/devices/new?code=GOOD\\n'\n"
          "exit 1\n");
    signIn();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].code, QStringLiteral("GOOD"));
    for (const QString& line : log)
        EXPECT_FALSE(line.contains(QStringLiteral("BAD")));
}

// An agent that prints the link without a line break and then waits for the approval still
// shows its prompt: the quiet output completes the link. The stand-in goes on only once the
// prompt has been shown, and gives up after 5 s.
TEST_F(PairFlowTest, LinkWithoutLineBreakIsShownOnceTheOutputIsQuiet) {
    // The check after the loop tells its two ways of ending apart: without the file the script
    // exits with 1 and writes no session.
    agent("printf 'Open https://console.test/devices/new?code=QUIET-1'\n"
          "i=0; while [ ! -e \"$HOME/shown\" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done\n"
          "[ -e \"$HOME/shown\" ] || exit 1\n"
          "mkdir -p \"$HOME/.tarnix\"\n"
          "printf '%s' '" +
          session + "' > \"$HOME/.tarnix/session.json\"\n");
    // The signIn() helper does not fit here, because its callback merely records the prompt. This
    // one also creates the file the script is waiting for, so a session in the result proves that
    // the prompt came while the agent was still running.
    const auto result = runTask(PairFlow::signIn([this](const PairPrompt& prompt) {
        prompts.append(prompt);
        QFile shown(home.file(QStringLiteral("shown")));
        shown.open(QIODevice::WriteOnly);
    }));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(std::holds_alternative<PersistedSession>(*result)) << "the prompt was never shown";
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].code, QStringLiteral("QUIET-1"));
}

// A chatty pairing costs no more than the cap: what comes after it is drained unread, neither
// logged nor parsed, and the log says so once.
TEST_F(PairFlowTest, OutputPastTheCapIsNotRead) {
    agent("echo 'Open http://c.test/devices/new?code=EARLY'\n"
          "yes 'waiting for approval' | head -c 4000000\n"
          "echo 'Open http://c.test/devices/new?code=LATE'\nexit 1\n");
    signIn();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].code, QStringLiteral("EARLY"));
    // Each entry is a line without its line feed: counted back, the entries hold what was read
    // (a line cut between two reads is two entries, hence the small allowance above the cap).
    qint64 logged = 0;
    for (const QString& line : log) {
        EXPECT_FALSE(line.contains(QStringLiteral("LATE")));
        if (line.startsWith(QStringLiteral("tarnix pair: "))) logged += line.size() - 13 + 1;
    }
    EXPECT_LE(logged, 1024 * 1024 + 1024);
    EXPECT_GE(logged, 1024 * 1024 - 4);
    EXPECT_EQ(log.count(QStringLiteral(
                  "tarnix: agent pair printed more than 1048576 bytes; the rest is not read")),
              1);
}
