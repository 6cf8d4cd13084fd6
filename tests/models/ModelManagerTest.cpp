/*
 * Checks how a list of models is read, changed and reported, with shell scripts standing in for
 * the agent's binary. The run tests take one command at a time and look at its output, exit
 * status, deadline and output cap. The agent-command tests look at how add and remove run a
 * command and then list again, and at which source the list is read from. With a supervisor and no
 * installed service, the manager edits the stored setting instead and restarts a running agent.
 * The log sink is shared by the whole process, so tests that set one put an empty one back.
 */
#include "core/models/ModelManager.h"

#include "core/base/Settings.h"
#include "core/menubar/MenuBarController.h"
#include "core/supervision/AgentCommand.h"
#include "core/supervision/AgentSupervisor.h"
#include "ModelsHome.h"
#include "platform/SystemLog.h"
#include "ProcessGone.h"
#include "RunTask.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QScopeGuard>
#include <QTimer>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's allocator, whose header GCC does not ship.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using namespace std::chrono_literals;

namespace {

using LS = ModelManager::LoadStatus;
const QString q7 = QStringLiteral("mlx-community/Qwen2.5-7B-Instruct-4bit");
const QString q3 = QStringLiteral("mlx-community/Qwen2.5-3B-Instruct-4bit");

// Reads the bytes in use from whichever allocator is active: the address sanitizer replaces
// malloc, so glibc's own counters would miss its allocations.
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    // Large blocks are mapped separately and counted in hblkhd, not in uordblks, so a big output
    // buffer would go unseen without the sum.
    return info.uordblks + info.hblkhd;
#endif
}

// Writes the text as given, so tests can store blanks, empty pieces and duplicates.
void storeModels(const QString& text) {
    UserDefaults().setText(Settings::Key::inferenceModels, text);
}

// The marker keeps a missing key apart from a stored empty text, which is what removing the last
// model leaves behind.
QString storedText() {
    return UserDefaults().text(Settings::Key::inferenceModels).value_or(QStringLiteral("<absent>"));
}

} // namespace

TEST(ModelManagerList, StoredModelsParsing) {
    TempHome home;
    struct Case {
        const char* name;
        std::optional<QString> stored;
        QStringList expected;
    };
    // Text is split at commas, spaces and tabs around a piece are trimmed, and empty pieces are
    // dropped. Line breaks stay: "a\n, b" gives "a\n" and "b".
    const Case cases[] = {
        {"absent", std::nullopt, {}},
        {"empty", QString(), {}},
        {"separators and blanks only", QStringLiteral(" , ,\t,,"), {}},
        {"blanks and empty pieces", QStringLiteral(",, a/b ,\tc/d\t,,e "), {"a/b", "c/d", "e"}},
        {"duplicates kept", QStringLiteral("a,b,a"), {"a", "b", "a"}},
        {"line breaks are not trimmed", QStringLiteral("a\n, b"), {"a\n", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one home, so the absent case removes the key instead of relying on being
        // first.
        if (c.stored)
            storeModels(*c.stored);
        else
            UserDefaults().remove(Settings::Key::inferenceModels);
        EXPECT_EQ(ModelManager::storedModels(), c.expected);
    }
}

TEST(ModelManagerRun, MergesOutputAndPassesArgumentsAsTheyAre) {
    TempHome home;
    // The script brackets each argument it gets. "a b;$(x)" must come back inside one pair, which
    // shows that no shell split or expanded it on the way.
    qputenv("TARNIX_PROVIDER_BIN",
            QFile::encodeName(home.script(
                "bin/tarnix", "echo out-1; echo err-1 >&2; printf '[%s]' \"$@\"; exit 3\n")));
    const auto result = runTask(ModelManager::run({"agent", "models", "add", "a b;$(x)"}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 3);
    EXPECT_EQ(result->output, QStringLiteral("out-1\nerr-1\n[agent][models][add][a b;$(x)]"));
}

TEST(ModelManagerRun, ReadsLongOutputToItsEnd) {
    TempHome home;
    // 300000 bytes are more than a pipe holds by default on Linux, so the script can finish only
    // if its output is read while it runs.
    qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(home.script(
                                       "bin/tarnix", "head -c 300000 /dev/zero | tr '\\0' x\n")));
    const auto result = runTask(ModelManager::run({"agent", "models", "list"}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 0);
    EXPECT_EQ(result->output.size(), 300000);
}

TEST(ModelManagerRun, FailuresAsStatusAndText) {
    TempHome home;
    auto run = [] { return runTask(ModelManager::run({"agent", "models", "list"})); };

    // No binary has been set up yet. Status -1 stands for a command that gave no exit code of its
    // own.
    auto result = run();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (ModelManager::CommandResult{-1, "Tarnix binary not found"}));

    // A file that exists without execute permission is reported like a missing one.
    home.write("bin/plain", "not executable");
    qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(home.file("bin/plain")));
    result = run();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (ModelManager::CommandResult{-1, "Tarnix binary not found"}));

    // Executable, but the kernel cannot run it.
    home.write("bin/broken", "#!/nonexistent/interpreter\n");
    QFile::setPermissions(home.file("bin/broken"), QFile::ReadOwner | QFile::ExeOwner);
    qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(home.file("bin/broken")));
    result = run();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, -1);
    // The wording of a failed start is left open; there just has to be some text to show.
    EXPECT_FALSE(result->output.isEmpty());

    // The two octal bytes are not valid UTF-8. The whole output is then given up, the readable
    // "ok" included, while the exit status 0 is kept.
    qputenv("TARNIX_PROVIDER_BIN",
            QFile::encodeName(home.script("bin/tarnix", "printf 'ok\\377\\376'\n")));
    result = run();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (ModelManager::CommandResult{0, QString()}));

    // The script kills itself, so it has no regular exit code. All that is required is that this
    // does not look like success.
    qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(home.script("bin/tarnix", "kill -9 $$\n")));
    result = run();
    ASSERT_TRUE(result);
    EXPECT_NE(result->status, 0);
}

// An `active` check that never answers: it is killed at its deadline with what it started, a
// second check meanwhile is skipped at once, and the check after it runs normally.
TEST(ModelManagerRun, HungCheckTimesOutAndTheSameCheckIsSkippedMeanwhile) {
    TempHome home;
    // A failing check must not leave the hung command behind.
    const auto cleanup = qScopeGuard(&AgentCommand::killAll);
    SystemLog::setSink([](const QString&) {});
    // Only `active` hangs, and only while the file hang exists. The script notes its own process
    // id and that of its child, so that both can be checked after the deadline.
    qputenv("TARNIX_PROVIDER_BIN",
            QFile::encodeName(home.script(
                "bin/tarnix", "if [ \"$2\" = active ] && [ -e \"$HOME/hang\" ]; then\n"
                              "  sleep 1000 & echo $! > \"$HOME/child\"; echo $$ > \"$HOME/pid\"\n"
                              "  wait\n"
                              "fi\n"
                              "echo serving\n")));
    home.write("hang", "");
    AgentCommandPolicy policy;
    policy.active = 500ms;
    const QStringList active{"agent", "active"};

    // The result is shared because the coroutine may outlive this scope when an assertion returns
    // early. The lambda captures nothing and takes its data as parameters, since the temporary
    // closure is gone before the coroutine ends.
    auto first = std::make_shared<std::optional<ModelManager::CommandResult>>();
    [](QStringList arguments, AgentCommandPolicy policy,
       std::shared_ptr<std::optional<ModelManager::CommandResult>> out) -> QCoro::Task<> {
        *out = co_await ModelManager::run(std::move(arguments), policy);
    }(active, policy, first);
    // Waits until the first check is really running, so that the second one overlaps it and both
    // process ids can be read later.
    ASSERT_TRUE(
        waitUntil([&] { return !home.read("child").isEmpty() && !home.read("pid").isEmpty(); }));

    const auto second = runTask(ModelManager::run(active, policy), 0ms);
    ASSERT_TRUE(second.has_value()) << "the second check waits for nothing";
    EXPECT_TRUE(second->skipped);
    EXPECT_EQ(second->status, -1);
    // Skipping goes by the kind of command: a models listing runs although `agent active` is still
    // hanging.
    const auto other = runTask(ModelManager::run({"agent", "models", "list"}, policy));
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(*other, (ModelManager::CommandResult{0, "serving\n"})) << "another kind still runs";

    ASSERT_TRUE(waitUntil([&] { return first->has_value(); }));
    EXPECT_EQ(**first, (ModelManager::CommandResult{
                           -1, "`agent active` gave no answer in time and was stopped"}));
    // The deadline has to take the child down too, not just the command that started it.
    for (const char* file : {"pid", "child"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(processGone(home.read(file).trimmed().toLongLong()));
    }

    // Without the file the same command answers, which shows that the timed-out check no longer
    // blocks its kind.
    QFile::remove(home.file("hang"));
    const auto next = runTask(ModelManager::run(active, policy));
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(*next, (ModelManager::CommandResult{0, "serving\n"}));
    SystemLog::setSink({});
}

TEST(ModelManagerRun, EachCommandHasItsKindAndTimeout) {
    const AgentCommandPolicy policy;
    struct Case {
        QStringList arguments;
        QString kind;
        std::chrono::milliseconds timeout;
        bool progressExtends;
    };
    // The kind is the command without its operands: "agent models add a/b" gives "agent models
    // add", so adds of different models share one kind. Output extends the time for an add alone.
    const Case cases[] = {
        {{"agent", "active"}, "agent active", 10s, false},
        {{"agent", "pause"}, "agent pause", 30s, false},
        {{"agent", "resume"}, "agent resume", 30s, false},
        {{"agent", "models", "list"}, "agent models list", 10s, false},
        {{"agent", "models", "add", "a/b"}, "agent models add", 300s, true},
        {{"agent", "models", "remove", "a/b"}, "agent models remove", 60s, false},
        {{"agent", "pair", "--console", "http://x"}, "agent pair", 60s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        EXPECT_EQ(AgentCommandPolicy::kindOf(c.arguments), c.kind);
        EXPECT_EQ(policy.timeoutFor(c.arguments), c.timeout);
        EXPECT_EQ(AgentCommandPolicy::progressExtends(c.arguments), c.progressExtends);
    }
    // A status request, with its SIGTERM grace, is over before half the poll has passed.
    const auto poll = MenuBarPolicy().earningsInterval;
    // With 10 s for the request and 2 s of grace, the worst case is 12 s, so the poll interval
    // must be at least 24 s.
    EXPECT_LE(policy.active + policy.termGrace, poll / 2);
    EXPECT_LE(policy.modelsList + policy.termGrace, poll / 2);
    EXPECT_EQ(policy.termGrace, 2s);
    EXPECT_EQ(policy.outputCap, 1024 * 1024);
}

// Past its time a command gets SIGTERM and the grace to finish; one deaf to it is killed after
// the grace, and whatever the command started never outlives it.
TEST(ModelManagerRun, ATimedOutCommandIsAskedToEndThenKilled) {
    // cleansUp tells whether the script's own SIGTERM handler is expected to leave its file
    // behind.
    struct Case {
        const char* name;
        QByteArray script;
        bool cleansUp;
    };
    // The scripts loop over short sleeps because a shell runs a trap only after its foreground
    // command has ended. In the third case the command itself obeys SIGTERM while its child
    // ignores it, and the child must still be gone afterwards.
    const Case cases[] = {
        {"ends on SIGTERM",
         "trap 'echo cleaned > \"$HOME/cleaned\"; exit 0' TERM\n"
         "echo $$ > \"$HOME/pid\"\nwhile :; do sleep 0.05; done\n",
         true},
        {"deaf to SIGTERM", "trap '' TERM\necho $$ > \"$HOME/pid\"\nwhile :; do sleep 0.05; done\n",
         false},
        {"leaves a child deaf to SIGTERM",
         "(trap '' TERM; while :; do sleep 0.05; done) &\necho $! > \"$HOME/child\"\n"
         "trap 'exit 0' TERM\necho $$ > \"$HOME/pid\"\nwhile :; do sleep 0.05; done\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const auto cleanup = qScopeGuard(&AgentCommand::killAll);
        QStringList log;
        SystemLog::setSink([&](const QString& line) { log.append(line); });
        qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(home.script("bin/tarnix", c.script)));
        AgentCommandPolicy policy;
        policy.active = 300ms;
        // Ten times the 50 ms sleep, which gives the trap time to run before the kill.
        policy.termGrace = 500ms;
        const auto result = runTask(ModelManager::run({"agent", "active"}, policy));
        // Reset before the assertions: the sink refers to the local log, and a failing ASSERT
        // leaves the loop at once.
        SystemLog::setSink({});
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->status, -1);
        EXPECT_EQ(home.read("cleaned").trimmed(), c.cleansUp ? "cleaned" : "")
            << "SIGTERM comes first, with time to handle it";
        EXPECT_TRUE(processGone(home.read("pid").trimmed().toLongLong()));
        // Only the script that starts a child writes this file.
        if (QFile::exists(home.file("child"))) {
            EXPECT_TRUE(processGone(home.read("child").trimmed().toLongLong()));
        }
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.first(), "tarnix: agent active gave no answer within 300 ms; sent SIGTERM");
        const bool killed = log.contains("tarnix: agent active still ran 500 ms after SIGTERM; "
                                         "killed it");
        // The second log line belongs to a command that outlasted the grace itself. A leftover
        // child of a command that ended in time does not produce it.
        EXPECT_EQ(killed, QString(c.name) == "deaf to SIGTERM");
    }
}

// An add limits silence: progress keeps it going however long the download takes, and a
// download that goes quiet ends at the limit. Other commands are not extended by output.
TEST(ModelManagerRun, ProgressExtendsAnAddAndSilenceEndsIt) {
    struct Case {
        const char* name;
        QStringList arguments;
        QByteArray script;
        int status;
    };
    // Twenty lines of progress over about four silence limits, then the verdict.
    const QByteArray progress = "for i in $(seq 20); do echo \"downloading $i/20\"; sleep 0.1; "
                                "done\necho '✓ a/b loaded'\n";
    // The add with progress runs for about 2 s, but its gaps of 0.1 s stay well inside the 500 ms
    // limit. The silent add is quiet for 2 s and is stopped. `agent active` prints the same
    // progress and is still stopped, because its limit covers the whole run.
    const Case cases[] = {
        {"progress", {"agent", "models", "add", "a/b"}, progress, 0},
        {"silent download",
         {"agent", "models", "add", "a/b"},
         "sleep 2\necho '✓ a/b loaded'\n",
         -1},
        {"progress, then silence",
         {"agent", "models", "add", "a/b"},
         "echo 'downloading 1/2'; sleep 0.1; echo 'downloading 2/2'\nsleep 30\n",
         -1},
        {"output does not extend another command", {"agent", "active"}, progress, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const auto cleanup = qScopeGuard(&AgentCommand::killAll);
        SystemLog::setSink([](const QString&) {});
        qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(home.script("bin/tarnix", c.script)));
        AgentCommandPolicy policy;
        // Both limits are equal, so the first and the last case differ only in the kind of
        // command.
        policy.modelsAdd = 500ms;
        policy.active = 500ms;
        policy.termGrace = 200ms;
        const auto result = runTask(ModelManager::run(c.arguments, policy));
        SystemLog::setSink({});
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->status, c.status) << result->output.toStdString();
        if (c.status == 0) {
            EXPECT_TRUE(result->output.endsWith("✓ a/b loaded\n"));
        }
    }
}

// A chatty agent costs no more than the cap: only the end of its output is kept, in whole
// lines, and the log says so.
TEST(ModelManagerRun, OutputIsCappedToItsEnd) {
    TempHome home;
    QStringList log;
    SystemLog::setSink([&](const QString& line) { log.append(line); });
    // One line is 24 bytes with its line feed, so 96000000 bytes are exactly 4000000 whole lines.
    // "serving" and its line feed add 8, which gives the 96000008 expected in the log.
    qputenv("TARNIX_PROVIDER_BIN",
            QFile::encodeName(home.script(
                "bin/tarnix", "yes 'chatter chatter chatter' | head -c 96000000\necho serving\n")));
    // What the heap holds, sampled while the command runs.
    const std::size_t before = heapInUse();
    std::size_t peak = before;
    QTimer sampler;
    // The timer fires on the event loop that also runs the command, so samples fall between the
    // steps of reading its output.
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, heapInUse()); });
    sampler.start(5);
    const auto result = runTask(ModelManager::run({"agent", "active"}), 60s);
    sampler.stop();
    SystemLog::setSink({});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->status, 0);
    EXPECT_TRUE(result->output.endsWith("chatter\nserving\n"));
    EXPECT_TRUE(result->output.startsWith("chatter chatter chatter\n")) << "no partial line";
    EXPECT_LE(result->output.size(), 1024 * 1024);
    // Cutting back to a whole line costs less than one 24-byte line, so the result lies just under
    // the cap; 64 leaves some room.
    EXPECT_GE(result->output.size(), 1024 * 1024 - 64);
    // peak starts at before and can only rise, so the unsigned difference cannot wrap. 16 MiB is
    // far below the 96 MB printed, so holding the whole output would fail here.
    EXPECT_LT(peak - before, std::size_t(16) << 20) << "bytes of heap growth";
    // A single line for the whole run, however often the cap was passed while reading.
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first(),
              QStringLiteral("tarnix: agent active printed 96000008 bytes, over the cap of "
                             "1048576; kept the last %1")
                  .arg(result->output.toUtf8().size()));
}

TEST(ModelManagerAgentCommands, ListingOutputParsing) {
    ModelsHome home;
    // One manager serves all cases, so each row starts from the list and error the row before it
    // left. Their order is part of the test.
    ModelManager manager;
    struct Case {
        const char* name;
        QByteArray output;
        int status;
        QStringList models;
        std::optional<QString> error;
    };
    // A carriage return with a line feed counts as one break. The literals are cut after \x0b,
    // \x0c and \x85 because a following c, d or f would be read as part of the hex escape. The two
    // failing rows expect the "a", "a" of the row before them.
    const Case cases[] = {
        {"names with blanks and blank lines",
         "\n  a/b \n\t\n c/d\t\n\n",
         0,
         {"a/b", "c/d"},
         std::nullopt},
        {"every line break",
         "a\r\nb\x0b"
         "c\x0c"
         "d\re\xc2\x85"
         "f\xe2\x80\xa8g\xe2\x80\xa9h",
         0,
         {"a", "b", "c", "d", "e", "f", "g", "h"},
         std::nullopt},
        {"duplicates kept", "a\na\n", 0, {"a", "a"}, std::nullopt},
        {"failure keeps the list",
         "",
         2,
         {"a", "a"},
         QStringLiteral("`models list` failed (exit 2)")},
        {"failure text verbatim",
         " not signed in\n",
         1,
         {"a", "a"},
         QStringLiteral(" not signed in\n")},
        {"empty output clears the error", "", 0, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        home.answer("list", c.output, c.status);
        ASSERT_TRUE(runTask(manager.refresh()));
        // A failed listing leaves the models alone and sets the error: the command's output
        // unchanged, or a text with the exit code when there was none. A listing that succeeds
        // replaces the list, even with an empty one, and clears the error.
        EXPECT_EQ(manager.models(), c.models);
        EXPECT_EQ(manager.error(), c.error);
    }
}

TEST(ModelManagerAgentCommands, NoAgentAnywhere) {
    TempHome home;
    ModelManager manager;
    ASSERT_TRUE(runTask(manager.refresh()));
    EXPECT_EQ(manager.error(), QStringLiteral("Tarnix binary not found"));

    // The add cannot run either, yet it must still end with busy off and no load status.
    ASSERT_TRUE(runTask(manager.add(q7)));
    EXPECT_EQ(manager.error(), QStringLiteral("Tarnix binary not found"));
    EXPECT_FALSE(manager.busy());
    EXPECT_FALSE(manager.loadStatus());
}

TEST(ModelManagerAgentCommands, AddClassifiesTheOutputAndRelists) {
    ModelsHome home;
    ModelManager manager;
    // The line with the check mark and the model's name is what add turns into the loaded status.
    home.answer("add", "pulling\n✓ " + q7.toUtf8() + " loaded\n");
    home.answer("list", q7.toUtf8() + "\n");
    QList<bool> busySeen;
    QObject::connect(&manager, &ModelManager::busyChanged,
                     [&] { busySeen.append(manager.busy()); });

    ASSERT_TRUE(runTask(manager.add(q7)));
    // busy is recorded at each signal, so a repeated or missing signal would show here as well as
    // a wrong value.
    EXPECT_EQ(busySeen, QList<bool>({true, false}));
    EXPECT_EQ(manager.loadStatus(), LS::loaded(q7));
    EXPECT_EQ(manager.models(), QStringList{q7});
    EXPECT_FALSE(manager.error());
    // The listing follows the add, so the published models include the new one.
    EXPECT_EQ(home.calls(), QStringList({"agent models add " + q7, "agent models list"}));

    // An add without any marker leaves no status.
    home.answer("add", "added\n");
    ASSERT_TRUE(runTask(manager.add(q3)));
    EXPECT_FALSE(manager.loadStatus());
}

TEST(ModelManagerAgentCommands, FailedCommandTextSurvivesTheListing) {
    ModelsHome home;
    ModelManager manager;
    // The listing after each command succeeds, and a successful listing normally clears the error.
    // The failed command's text has to survive that.
    home.answer("list", "a\n");
    struct Case {
        const char* verb;
        QByteArray output;
        int status;
        QString error;
    };
    // In the second row the output contains a loaded marker but the exit code is 4. The exit code
    // decides: the text becomes the error and no load status is set.
    const Case cases[] = {
        {"add", "", 1, QStringLiteral("command failed (exit 1)")},
        {"add", "✓ x loaded\nbut then broke\n", 4, QStringLiteral("✓ x loaded\nbut then broke\n")},
        {"remove", "", 7, QStringLiteral("command failed (exit 7)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verb);
        home.answer(c.verb, c.output, c.status);
        ASSERT_TRUE(runTask(QByteArray(c.verb) == "add" ? manager.add(QStringLiteral("x"))
                                                        : manager.remove(QStringLiteral("x"))));
        EXPECT_EQ(manager.error(), c.error);
        EXPECT_EQ(manager.models(), QStringList{"a"});
        EXPECT_FALSE(manager.loadStatus());
        EXPECT_FALSE(manager.busy());
    }
    // The command's text wins over a failing listing too.
    home.answer("list", "", 2);
    home.answer("remove", "", 5);
    ASSERT_TRUE(runTask(manager.remove(QStringLiteral("a"))));
    EXPECT_EQ(manager.error(), QStringLiteral("command failed (exit 5)"));
}

TEST(ModelManagerAgentCommands, ModeFollowsSupervisorAndService) {
    // The agent and the setting hold different names, so the published list shows which of them
    // was read.
    ModelsHome home;
    home.answer("list", "from-agent\n");
    storeModels(QStringLiteral("from-settings"));
    AgentSupervisor supervisor(ModelsHome::fastSupervision());
    // No service is installed yet: with a supervisor the stored setting is read, without one the
    // agent is asked.
    ModelManager childMode(&supervisor);
    ModelManager noSupervisor;

    ASSERT_TRUE(runTask(childMode.refresh()));
    EXPECT_EQ(childMode.models(), QStringList{"from-settings"});
    ASSERT_TRUE(runTask(noSupervisor.refresh()));
    EXPECT_EQ(noSupervisor.models(), QStringList{"from-agent"});

    // The mode is decided afresh on every call.
    home.installService();
    ASSERT_TRUE(runTask(childMode.refresh()));
    EXPECT_EQ(childMode.models(), QStringList{"from-agent"});
    ASSERT_TRUE(runTask(noSupervisor.refresh()));
    EXPECT_EQ(noSupervisor.models(), QStringList{"from-agent"});
}

// The tab's listing may still run when the owner adds: the list shown after the add is one
// taken after it, not the answer of a listing that started before.
TEST(ModelManagerAgentCommands, AChangeListsAgainAfterAListingAlreadyRunning) {
    ModelsHome home;
    // A listing reads the file first, reports that through the file read, and then waits while
    // hold exists before it prints. Anything added or removed in between is missing from its
    // answer.
    home.script("bin/tarnix", "printf '%s\\n' \"$*\" >> \"$HOME/calls\"\n"
                              "case \"$3\" in\n"
                              "list) listed=$(cat \"$HOME/list.out\"); : > \"$HOME/read\"\n"
                              "      while [ -e \"$HOME/hold\" ]; do sleep 0.02; done\n"
                              "      echo \"$listed\" ;;\n"
                              "add) echo \"$4\" >> \"$HOME/list.out\" ;;\n"
                              "remove) grep -vx \"$4\" \"$HOME/list.out\" > \"$HOME/l\"; "
                              "mv \"$HOME/l\" \"$HOME/list.out\" ;;\n"
                              "esac\n");
    for (const char* verb : {"add", "remove"}) {
        SCOPED_TRACE(verb);
        const bool adding = QByteArray(verb) == "add";
        home.write("list.out", adding ? "a\n" : "a\nb\n");
        ModelManager manager;
        home.write("hold", "");
        auto shown = manager.refresh();
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.file("read")); }));
        QFile::remove(home.file("read"));
        auto change = adding ? manager.add("b") : manager.remove("b");
        // The change must have reached the agent while the first listing is still held; otherwise
        // the two would not overlap.
        ASSERT_TRUE(waitUntil(
            [&] { return home.calls().contains("agent models " + QString(verb) + " b"); }));
        // The held listing now prints the old list, for the add just "a". The result is right only
        // if another listing is taken after the change.
        QFile::remove(home.file("hold"));
        ASSERT_TRUE(runTask(std::move(change)));
        ASSERT_TRUE(runTask(std::move(shown)));
        EXPECT_EQ(manager.models(), adding ? QStringList({"a", "b"}) : QStringList{"a"});
        EXPECT_FALSE(manager.busy());
    }
}

// Whether the wizard has a model to offer: the agent's own list once the service is installed.
TEST(ModelManagerAgentCommands, AnyConfiguredAsksWhereTheListLives) {
    // In each row the setting and the agent's listing disagree, so reading the wrong one gives the
    // opposite answer.
    const struct {
        const char* name;
        bool service;
        const char* stored;
        QByteArray listed;
        bool configured;
    } cases[] = {
        {"child mode with a stored model", false, "a", "", true},
        {"child mode without", false, "", "a\n", false},
        {"service mode, the agent lists one", true, "", "a\n", true},
        {"service mode, the agent lists none", true, "a", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelsHome home;
        home.answer("list", c.listed);
        storeModels(QString::fromUtf8(c.stored));
        if (c.service) home.installService();
        AgentSupervisor supervisor(ModelsHome::fastSupervision());
        const auto configured = runTask(ModelManager::anyConfigured(&supervisor));
        ASSERT_TRUE(configured.has_value());
        EXPECT_EQ(*configured, c.configured);
    }
}

TEST(ModelManagerAgentCommands, OnboardingToggleUsesThePublishedList) {
    ModelsHome home;
    ModelManager manager;
    home.answer("list", "a\n");
    ASSERT_TRUE(runTask(manager.refresh()));
    // "a" is on the list published by the refresh and is therefore removed, while "b" is not and
    // is added. Each change is followed by a listing, which makes five calls with the first.
    ASSERT_TRUE(runTask(manager.onboardingToggle(QStringLiteral("a"))));
    ASSERT_TRUE(runTask(manager.onboardingToggle(QStringLiteral("b"))));
    EXPECT_EQ(home.calls(),
              QStringList({"agent models list", "agent models remove a", "agent models list",
                           "agent models add b", "agent models list"}));
}

TEST(ModelManagerChildMode, AddAndRemoveEditTheStoredListAndRestartTheAgent) {
    ModelsHome home;
    AgentSupervisor supervisor(ModelsHome::fastSupervision());
    ModelManager manager(&supervisor);
    // Untidy on purpose: the first edit writes the list back without blanks or empty pieces, so "
    // a ,b,,a" plus "c" becomes "a,b,a,c".
    storeModels(QStringLiteral(" a ,b,,a"));
    // Each restart must reach the stand-in's first line before the next one stops it.
    auto launchedWith = [&](const QString& models) {
        // value gives an empty text for an index out of range, so an empty list is just a poll
        // that does not match yet.
        return waitUntil([&] { return home.serves().value(home.serves().size() - 1) == models; });
    };
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(waitUntil([&] { return home.serves().size() == 1; }));

    ASSERT_TRUE(runTask(manager.add(QStringLiteral("c"))));
    EXPECT_EQ(storedText(), QStringLiteral("a,b,a,c"));
    EXPECT_EQ(manager.models(), QStringList({"a", "b", "a", "c"}));
    EXPECT_FALSE(manager.busy());
    EXPECT_TRUE(launchedWith(QStringLiteral("models=a,b,a,c schedules=")));

    // Takes out every copy of the name: "a,b,a,c" becomes "b,c".
    ASSERT_TRUE(runTask(manager.remove(QStringLiteral("a"))));
    EXPECT_EQ(storedText(), QStringLiteral("b,c"));
    EXPECT_TRUE(launchedWith(QStringLiteral("models=b,c schedules=")));

    // Set directly in the settings, which shows that the edit starts from the stored text and not
    // from the list the manager published before.
    storeModels(QStringLiteral("a"));
    ASSERT_TRUE(runTask(manager.remove(QStringLiteral("a"))));
    EXPECT_EQ(storedText(), QString());
    EXPECT_TRUE(manager.models().isEmpty());
    EXPECT_TRUE(launchedWith(QStringLiteral("models= schedules=")));
    // One launch from start and one for each of the three edits.
    EXPECT_EQ(home.serves().size(), 4);
    EXPECT_TRUE(runTask(supervisor.stop()));
}

// Paused, signed out or never started: the edit waits for the agent's next start.
TEST(ModelManagerChildMode, AnEditNeverStartsAStoppedAgent) {
    ModelsHome home;
    AgentSupervisor supervisor(ModelsHome::fastSupervision());
    ModelManager manager(&supervisor);
    storeModels(QStringLiteral("a"));
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(waitUntil([&] { return home.serves().size() == 1; }));
    // Stopped after having run, so the supervisor has launched before and an edit might wrongly
    // restart it.
    ASSERT_TRUE(runTask(supervisor.stop()));

    ASSERT_TRUE(runTask(manager.add(QStringLiteral("b"))));
    // With no agent running, the status is waiting and not pending: nothing is loading yet.
    EXPECT_EQ(manager.loadStatus(), LS::waiting("b")) << "the add says what became of it";
    EXPECT_EQ(manager.loadStatus()->text(),
              "Added b. The agent isn't running now; the model loads when serving starts.");
    ASSERT_TRUE(runTask(manager.remove(QStringLiteral("a"))));
    EXPECT_EQ(storedText(), QStringLiteral("b"));
    EXPECT_FALSE(supervisor.isServing());
    // The remove clears the status that the add left.
    EXPECT_EQ(manager.loadStatus(), std::nullopt);
    // A restart made by mistake would appear a little later, so the test allows it 300 ms and
    // expects the wait to fail.
    EXPECT_FALSE(
        waitUntil([&] { return home.serves().size() > 1; }, std::chrono::milliseconds(300)));

    ASSERT_TRUE(runTask(supervisor.start()));
    // The next start picks up both edits: "a" became "a,b" and then "b".
    EXPECT_TRUE(waitUntil([&] { return home.serves().value(1) == "models=b schedules="; }));
    EXPECT_TRUE(runTask(supervisor.stop()));
}

TEST(ModelManagerChildMode, AddingAStoredModelStillRestartsAndWatches) {
    ModelsHome home;
    AgentSupervisor supervisor(ModelsHome::fastSupervision());
    ModelManager manager(&supervisor);
    storeModels(q7);
    // Stored so that the launch line shows schedules as well as models; the restart has to pass on
    // both.
    ModelManager::saveSchedules({{q7, ModelManager::Window{22, 6}}});
    const QString launched =
        "models=" + q7 + " schedules={\"" + q7 + "\":{\"start\":22,\"end\":6}}";
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(waitUntil([&] { return home.serves().size() == 1; }));
    QList<std::optional<LS>> statuses;
    // Records the status at each signal, so the order of steps can be checked and not just the
    // last one.
    QObject::connect(&manager, &ModelManager::loadStatusChanged,
                     [&] { statuses.append(manager.loadStatus()); });

    ASSERT_TRUE(runTask(manager.add(q7)));
    // The model was already on the list and must not be stored twice.
    EXPECT_EQ(storedText(), q7);
    // The stand-in writes its line soon after it starts.
    EXPECT_TRUE(waitUntil([&] { return home.serves().size() == 2; }));
    // The restart happens although nothing in the list changed, and it launches with the same
    // models and schedules.
    EXPECT_EQ(home.serves(), QStringList(2, launched));
    EXPECT_EQ(manager.loadStatus(), LS::pending(q7));
    // The add has installed this callback to watch the agent's output. The test calls it by hand
    // with a ready line to move the status from pending to loaded.
    ASSERT_TRUE(supervisor.onLine);
    supervisor.onLine("model " + q7 + " inference subprocess engine ready\n");
    // The add first clears the old status, reports pending, and turns to loaded when the ready
    // line arrives.
    EXPECT_EQ(statuses, (QList<std::optional<LS>>{std::nullopt, LS::pending(q7), LS::loaded(q7)}));
    EXPECT_TRUE(runTask(supervisor.stop()));
}

TEST(ModelManagerChildMode, OnboardingToggleOnlyEditsTheStoredList) {
    ModelsHome home;
    AgentSupervisor supervisor(ModelsHome::fastSupervision());
    ModelManager manager(&supervisor);
    storeModels(QStringLiteral("a,b,a"));
    int busyChanges = 0;
    QObject::connect(&manager, &ModelManager::busyChanged, [&] { ++busyChanges; });

    // The toggle takes out the first copy only, so "a,b,a" becomes "b,a". That differs from
    // remove, which takes out all of them.
    ASSERT_TRUE(runTask(manager.onboardingToggle(QStringLiteral("a"))));
    EXPECT_EQ(storedText(), QStringLiteral("b,a"));
    EXPECT_EQ(manager.models(), QStringList({"b", "a"}));
    // A name that is not stored is appended at the end.
    ASSERT_TRUE(runTask(manager.onboardingToggle(QStringLiteral("c"))));
    EXPECT_EQ(storedText(), QStringLiteral("b,a,c"));
    // No busy signal, no load status and no output watcher: the toggle does none of the work that
    // add does around its edit.
    EXPECT_EQ(busyChanges, 0);
    EXPECT_FALSE(manager.loadStatus());
    EXPECT_FALSE(supervisor.onLine);
}
