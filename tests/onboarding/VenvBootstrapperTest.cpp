/*
 * Runs real shell scripts through a VenvBootstrapper and checks the states it publishes, from the
 * "Starting…" state through progress lines to done or failed. Scripts are written into a temporary
 * home, bootstrap() returns a task that runTask drives to its end, and a stateChanged connection
 * copies each new state into the fixture's list. Tests that need an install in flight use a script
 * that blocks, and wait for its "Waiting" line before going on. Files the scripts leave in the
 * home show how often they ran, what environment they saw and which processes they started.
 */
#include "core/onboarding/VenvBootstrapper.h"

#include "platform/Paths.h"
#include "platform/SystemLog.h"
#include "RunTask.h"
#include "TempHome.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QFile>

using State = VenvBootstrapper::State;

namespace {

// A bootstrapper over a stand-in script, recording every state it publishes.
class VenvBootstrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        SystemLog::setSink([this](const QString& line) { log.append(line); });
    }
    // The sink captures this fixture, so it is cleared before the fixture is destroyed.
    void TearDown() override { SystemLog::setSink({}); }

    std::unique_ptr<VenvBootstrapper> make(const QString& script) {
        auto venv = std::make_unique<VenvBootstrapper>(script);
        // The bootstrapper is also the connection's context object, so the recording ends with it,
        // while the states stay in the fixture.
        QObject::connect(venv.get(), &VenvBootstrapper::stateChanged, venv.get(),
                         [this, v = venv.get()] { states.append(v->state()); });
        return venv;
    }

    // The bootstrapper is gone when this returns. States add up over calls, so a test that calls
    // this more than once clears the list in between.
    QList<State> run(const QByteArray& body) {
        auto venv = make(home.script(QStringLiteral("share/setup.sh"), body));
        EXPECT_TRUE(runTask(venv->bootstrap(), std::chrono::seconds(30)));
        return states;
    }

    TempHome home;
    QList<State> states;
    QStringList log;
};

// A process that has ended but waits to be reaped by whoever adopted it counts as gone.
bool alive(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    // The process name stands in parentheses and may itself hold a ")", so the last one marks its
    // end. In "12 (a) b) S 1" the state letter is two characters after that last parenthesis.
    // Empty text gives -1 and counts as gone.
    const qsizetype end = text.lastIndexOf(')');
    return end >= 0 && text.mid(end + 2, 1) != "Z";
}

} // namespace

// The chunk is split into lines, and the last one with text left after trimming wins: "==>
// Creating\n==> Installing mlx\n" gives "Installing mlx". Without such a line the result is
// nullopt, not an empty string, so a blank chunk can leave the shown progress as it was.
TEST(VenvBootstrapperProgress, ShowsTheLastNonBlankLineWithoutItsPrefix) {
    const struct {
        const char* name;
        QString chunk;
        std::optional<QString> line;
    } cases[] = {
        {"two prefixed lines", "==> Creating\n==> Installing mlx\n", "Installing mlx"},
        {"plain last line", "==> Creating\nCollecting mlx-lm\n", "Collecting mlx-lm"},
        {"spaces, tabs and CR trimmed", "  ==> Checking \t\r\n", "Checking"},
        {"every prefix removed", "a ==> b ==> c", "a b c"},
        {"Unicode line separators", QStringLiteral("one\u2028two\u0085"), "two"},
        {"blank lines only", "\n \t\n\r\n", std::nullopt},
        {"empty chunk", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VenvBootstrapper::progressLine(c.chunk), c.line);
    }
}

TEST_F(VenvBootstrapperTest, ProgressLinesThenDone) {
    // The second line goes to stderr, which must count as progress just like stdout.
    const auto seen = run("echo '==> Creating the environment'\n"
                          "echo '==> Installing packages' >&2\n"
                          "exit 0\n");
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen.first(), State::running(QStringLiteral("Starting\u2026")));
    EXPECT_EQ(seen.last(), State::done());
    EXPECT_EQ(seen[seen.size() - 2], State::running(QStringLiteral("Installing packages")));
    const QStringList allowed{QStringLiteral("Starting\u2026"),
                              QStringLiteral("Creating the environment"),
                              QStringLiteral("Installing packages")};
    // How the output is cut into chunks is up to timing, and a chunk yields only its last line.
    // The first message may therefore be skipped or one may repeat, so the loop checks membership
    // and not an exact list.
    for (qsizetype i = 0; i + 1 < seen.size(); ++i) {
        EXPECT_EQ(seen[i].kind, State::Kind::running);
        EXPECT_TRUE(allowed.contains(seen[i].text)) << seen[i].text.toStdString();
    }
    // The log keeps the "==> " that the published text drops, and has the first line even when no
    // state showed it.
    EXPECT_TRUE(
        log.join(QString()).contains(QStringLiteral("tarnix venv: ==> Creating the environment")));
}

TEST_F(VenvBootstrapperTest, OutcomesOfFailingAndQuietScripts) {
    const struct {
        const char* name;
        QByteArray body;
        QList<State> expected;
    } cases[] = {
        {"exit 3",
         "exit 3\n",
         {State::running(QStringLiteral("Starting\u2026")),
          State::failed(QStringLiteral(
              "Setup failed (exit 3). See the log: journalctl --user -t tarnix-shell"))}},
        {"only blank lines",
         "printf '\\n\\n   \\n'\nexit 0\n",
         {State::running(QStringLiteral("Starting\u2026")), State::done()}},
        {"output not UTF-8",
         "printf '==> bad \\377\\n'\nexit 0\n",
         {State::running(QStringLiteral("Starting\u2026")), State::done()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row compares the whole list, so states of the previous row must go first.
        states.clear();
        EXPECT_EQ(run(c.body), c.expected);
    }
    // The byte written by \377 is never valid in UTF-8. Such a line reaches neither the states nor
    // the log, yet the install still ends as done.
    EXPECT_FALSE(log.join(QString()).contains(QStringLiteral("bad")));
}

TEST_F(VenvBootstrapperTest, MissingScriptFailsWithoutRunning) {
    auto venv = make(home.file(QStringLiteral("share/nowhere.sh")));
    EXPECT_TRUE(runTask(venv->bootstrap()));
    // The failure is the only state: "Starting…" is not published for a script that does not
    // exist.
    EXPECT_EQ(states, QList<State>{State::failed(
                          QStringLiteral("Setup script missing from the app bundle."))});
}

TEST_F(VenvBootstrapperTest, ShellThatCannotStartFailsWithMinusOne) {
    ToolPaths tools;
    tools.sh = home.file(QStringLiteral("no-sh"));
    Paths::setTools(tools);
    // The script itself would succeed, so the failure can come only from the shell's path. With no
    // exit status to report, the text shows -1.
    run("exit 0\n");
    EXPECT_EQ(states.last(),
              State::failed(QStringLiteral(
                  "Setup failed (exit -1). See the log: journalctl --user -t tarnix-shell")));
}

TEST_F(VenvBootstrapperTest, ScriptGetsTheHomeAndRuntimeFolderAndNeedNotBeExecutable) {
    const QString script = home.file(QStringLiteral("share/setup.sh"));
    home.write(QStringLiteral("share/setup.sh"),
               "printf '%s|%s' \"$HOME\" \"$TARNIX_PYTHON_VENV\" > \"$HOME/env\"\n");
    auto venv = make(script);
    EXPECT_TRUE(runTask(venv->bootstrap()));
    EXPECT_EQ(venv->state(), State::done());
    // The "|" keeps the two values apart, so an unset variable would show up as an empty side.
    EXPECT_EQ(QString::fromUtf8(home.read(QStringLiteral("env"))),
              home.path() + "|" + home.path() + "/.tarnix/python");
}

// The wizard and the Models tab each hold a bootstrapper; a second "Install" from either must
// not run the script again (its "venv --clear" would wipe the first install's folder).
TEST_F(VenvBootstrapperTest, ASecondRequestJoinsTheInstallInFlight) {
    const QString script = home.script(QStringLiteral("share/setup.sh"),
                                       "echo run >> \"$HOME/runs\"\n"
                                       "echo '==> Waiting'\n"
                                       "while [ ! -e \"$HOME/release\" ]; do sleep 0.05; done\n");
    auto venv = make(script);
    auto first = venv->bootstrap();
    // Once "Waiting" is published, the script has already written its line to the runs file and is
    // held in the loop.
    ASSERT_TRUE(waitUntil([&] { return venv->state().text == QStringLiteral("Waiting"); }));
    // Built without make(), so its states stay out of the recorded list.
    VenvBootstrapper other(script);
    EXPECT_EQ(other.state(), venv->state()) << "a bootstrapper made now shows the install";
    auto again = venv->bootstrap();
    auto joined = other.bootstrap();
    // Here the timeout is the expected result: the script is still held, so the joined task must
    // not finish within 300 ms.
    EXPECT_FALSE(runTask(other.bootstrap(), std::chrono::milliseconds(300)))
        << "a joined request returns with the install, not before";
    home.write(QStringLiteral("release"), "");
    EXPECT_TRUE(runTask(std::move(first)));
    EXPECT_TRUE(runTask(std::move(again)));
    EXPECT_TRUE(runTask(std::move(joined)));
    EXPECT_EQ(venv->state(), State::done());
    EXPECT_EQ(other.state(), State::done());
    EXPECT_EQ(home.read(QStringLiteral("runs")), "run\n") << "the script ran once";
}

TEST_F(VenvBootstrapperTest, RetryAfterFailureStartsOver) {
    const QString script =
        home.script(QStringLiteral("share/setup.sh"), "[ -e \"$HOME/fixed\" ] || exit 2\n");
    auto venv = make(script);
    EXPECT_TRUE(runTask(venv->bootstrap()));
    EXPECT_EQ(venv->state().kind, State::Kind::failed);
    home.write(QStringLiteral("fixed"), "");
    EXPECT_TRUE(runTask(venv->bootstrap()));
    // The first two states, "Starting…" and the failure, belong to the first attempt. What follows
    // must be a full new run.
    EXPECT_EQ(states.mid(2),
              (QList<State>{State::running(QStringLiteral("Starting\u2026")), State::done()}));
}

// An install still running when the bootstrapper goes (at quit) is stopped, not left alone.
TEST_F(VenvBootstrapperTest, AnInstallEndsWithTheBootstrapper) {
    // pip runs under the script: quitting must not leave it behind.
    auto venv = make(home.script(QStringLiteral("share/setup.sh"),
                                 "echo $$ > \"$HOME/pid\"\nsleep 1000 &\n"
                                 "echo $! > \"$HOME/child\"\necho '==> Waiting'\nwait\n"));
    auto task = venv->bootstrap();
    // Both pid files are written before "Waiting" is echoed, so they are complete once that state
    // shows.
    ASSERT_TRUE(waitUntil([&] { return venv->state().text == QStringLiteral("Waiting"); }));
    const auto pid = static_cast<pid_t>(home.read("pid").trimmed().toLongLong());
    const auto child = static_cast<pid_t>(home.read("child").trimmed().toLongLong());
    // Unreadable text converts to 0, and alive(0) is false, so without these checks a missing pid
    // would pass as a stopped process.
    ASSERT_GT(pid, 0);
    ASSERT_GT(child, 0);
    // The task is still pending here and must be able to finish after its bootstrapper is
    // destroyed.
    venv.reset();
    EXPECT_TRUE(runTask(std::move(task), std::chrono::seconds(2))) << "the task ended with it";
    EXPECT_TRUE(waitUntil([pid] { return !alive(pid); })) << "the script is gone";
    EXPECT_TRUE(waitUntil([child] { return !alive(child); })) << "what it started is gone";
}
