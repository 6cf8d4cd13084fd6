/*
 * Starts the shell as a separate process and judges each command by its exit code, the words it
 * prints and what it changed. A Fleet supplies the temporary home, the simulated console and the
 * environment; a RunningCopy adds a long-lived instance for commands to reach. Tables of cases go
 * through check(), which runs one command and then an optional look at settings, files or the
 * console's own state. Code 0 stands for success, 2 for words that make no valid command, 3 for a
 * missing session and 4 for work that needs the running copy.
 */
#include "core/base/Settings.h"
#include "core/base/UserDefaults.h"
#include "core/models/ModelManager.h"
#include "RunTask.h"
#include "SimulatorConsole.h"
#include "TempHome.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

// `tarnix-shell COMMAND` run as a script would, against the simulated agent and console: with
// no copy running, and against the running copy over its socket.
namespace {

// Written to the session file and posted to the console alike, so that both sides know the same
// account.
const QString apiKey = QStringLiteral("k-fleet");
const QString model = QStringLiteral("mlx-community/Qwen2.5-0.5B-Instruct-4bit");

// The default code of -1 stands for a run that timed out, which no case expects.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// The home comes first because the constructor below already stores defaults, which must land in
// the temporary home.
struct Fleet {
    TempHome home;
    SimulatorConsole console;

    Fleet() {
        UserDefaults().setText(Settings::Key::consoleBaseUrl, console.baseUrl());
        QString advisor = console.baseUrl();
        // The advisor address is the console's with only the scheme changed: host and port stay,
        // http: becomes ws:, and the path is added at the end.
        advisor.replace(QStringLiteral("http:"), QStringLiteral("ws:"));
        UserDefaults().setText(Settings::Key::advisorUrl, advisor + QStringLiteral("/v1/agent"));
    }

    // Sets up both halves of a session, the file in the home and the account at the console. A
    // test that leaves this out starts signed out.
    void signIn() const {
        home.write(".tarnix/session.json",
                   QJsonDocument(QJsonObject{{"did", "did:plc:fleet"},
                                             {"handle", "fleet.test"},
                                             {"apiKey", apiKey},
                                             {"apiBase", console.baseUrl()}})
                       .toJson());
        console.post("/control/account",
                     {{"did", "did:plc:fleet"}, {"handle", "fleet.test"}, {"apiKey", apiKey}});
    }

    // No display, as over SSH, and the simulated agent where the shell looks first.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without this, a display or platform chosen for the test runner itself would decide how
        // the shell starts.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert("TARNIX_PROVIDER_BIN", TARNIX_SIMULATED_AGENT);
        env.insert("TARNIX_PYTHON_PACKAGES", "");
        return env;
    }

    Outcome run(const QStringList& arguments) const {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(TARNIX_SHELL_BINARY), arguments);
        // Allows 90 seconds, then kills the process and waits for its end, since a QProcess must
        // not be destroyed while its process runs. The caller gets the default outcome, so the
        // check fails with -1 instead of hanging.
        if (!process.waitForFinished(90000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Asks the console and not the shell, so a command that only claims to have paused is found
    // out. A missing field gives an empty string, which matches no expected state.
    QString serveState() const {
        return QJsonDocument::fromJson(console.get("/control/state").body)
            .object()
            .value("serve")
            .toObject()
            .value("state")
            .toString();
    }
    // The total since the console started, not since the last call; a missing field counts as 0.
    qint64 bugReports() const {
        return QJsonDocument::fromJson(console.get("/control/state").body)
            .object()
            .value("bugReports")
            .toInteger();
    }
};

// The running copy, headless, its menu read from its standard output.
struct RunningCopy {
    QProcess app;
    QString out;

    // Started with no command, the shell becomes the instance that later commands talk to. The
    // constructor does not wait for it, so a test calls shows() before relying on it.
    explicit RunningCopy(const Fleet& fleet) {
        app.setProcessEnvironment(fleet.environment());
        app.start(QStringLiteral(TARNIX_SHELL_BINARY), {});
    }
    ~RunningCopy() {
        // An ended process has the id 0, and kill() with 0 would signal the whole process group,
        // the tests included. This happens after the uninstall, which ends the copy by itself.
        if (app.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
        // SIGTERM gives the copy 10 seconds to shut down in order; only then is it killed. The
        // second wait collects the process before the QProcess is destroyed.
        if (!app.waitForFinished(10000)) app.kill();
        app.waitForFinished();
    }
    // Gathers output until the text appears or the time runs out. It searches everything since the
    // last forget(), since text may arrive in pieces, so text printed before the call also counts.
    bool shows(const QString& text, std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
        return waitUntil(
            [&] {
                out += QString::fromUtf8(app.readAllStandardOutput());
                return out.contains(text);
            },
            deadline);
    }
    // What it printed from now on.
    void forget() {
        // Takes in what is still waiting in the process buffer before clearing. Otherwise the next
        // shows() would read those older lines and take them for new ones.
        out += QString::fromUtf8(app.readAllStandardOutput());
        out.clear();
    }
};

// One command line with what is expected of it. The effect runs after the command has ended and
// may be left empty.
struct Case {
    const char* name;
    QStringList arguments;
    int code;
    QString says;
    std::function<void(const Fleet&)> effect;
};

// Runs one case. A failed expectation does not stop it, so the effect is still checked and the
// remaining cases of a table still run.
void check(const Fleet& fleet, const Case& c) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = fleet.run(c.arguments);
    EXPECT_EQ(outcome.code, c.code) << outcome.out.toStdString() << outcome.err.toStdString();
    // Picks the stream by the expected code: answers belong on standard output, complaints on
    // standard error. A message on the wrong one fails even if its words are right.
    const QString& said = c.code == 0 ? outcome.out : outcome.err;
    EXPECT_TRUE(said.contains(c.says))
        << "said: " << said.toStdString() << " / " << outcome.out.toStdString();
    if (c.effect) c.effect(fleet);
}

} // namespace

TEST(CommandLine, WordsThatMakeNoCommandChangeNothingAndExitTwo) {
    Fleet fleet;
    fleet.signIn();
    // All are refused with 2, before any work is done. The values lie just past the limit where
    // there is one: 24 is the first hour beyond 23, and a window from 9 to 9 has no length.
    const Case cases[] = {
        {"models without what to do", {"models"}, 2, "models list|add ID|remove ID", {}},
        {"add without a model", {"models", "add"}, 2, "models add ID", {}},
        {"get without a key", {"get"}, 2, "get KEY", {}},
        {"set without a value", {"set", "idleStart"}, 2, "set KEY VALUE", {}},
        {"an option status does not take", {"status", "--yes"}, 2, "--yes", {}},
        {"an unknown setting", {"get", "apiKey"}, 2, "unknown setting apiKey", {}},
        {"an hour out of range", {"set", "idleStart", "24"}, 2, "from 0 to 23", {}},
        {"a Boolean in other words", {"set", "scheduleLimited", "yes"}, 2, "true or false", {}},
        {"uninstall unconfirmed", {"uninstall"}, 2, "--yes", {}},
        {"hours that make no window", {"models", "hours", model, "9", "9"}, 2, "0 to 23", {}},
    };
    for (const Case& c : cases)
        check(fleet, c);
    // Looked at once after all the cases, so any of them that stored a value, emptied the home or
    // dropped the session shows up here.
    EXPECT_EQ(Settings().idleStart(), Settings::defaultIdleStart);
    EXPECT_FALSE(Settings().scheduleLimited());
    EXPECT_TRUE(ModelManager::loadSchedules().empty());
    EXPECT_TRUE(QFile::exists(fleet.home.file(".tarnix/session.json")));
}

TEST(CommandLine, ServingCommandsNeedASession) {
    // No signIn() here, so the home holds no session and the commands below must stop with 3.
    Fleet fleet;
    for (const char* verb : {"pause", "resume", "restart", "profile"})
        check(fleet, {verb, {verb}, 3, "sign-in", {}});
    // Status is the exception: being signed out is an answer to it and not an error, hence code 0
    // and standard output.
    check(fleet, {"the status is told", {"status"}, 0, "(not signed in)", {}});
    EXPECT_EQ(fleet.serveState(), "serving") << "nothing reached the console";
}

// With no copy running the command does the work itself, and starts no agent that would end
// with it.
TEST(CommandLine, WithoutARunningCopyEachCommandDoesItsWork) {
    Fleet fleet;
    fleet.signIn();
    // The agent's log file serves as the trace of a start: if it does not exist, no agent has run
    // in this home.
    const auto noAgent = [](const Fleet& f) {
        EXPECT_FALSE(QFile::exists(f.home.file(".tarnix/logs/agent-stderr.log")))
            << "no agent was started";
    };
    // The cases share one fleet and build on each other, so their order counts. The default hour
    // is read before it is set, the model is added before it is listed and removed, and the
    // sign-out comes last because the commands before it use the session.
    const Case cases[] = {
        {"status", {"status", "--json"}, 0, "\"handle\":\"fleet.test\"", noAgent},
        {"get a default", {"get", "idleStart"}, 0, "22", {}},
        {"set an hour",
         {"set", "idleStart", "9"},
         0,
         "9",
         [](const Fleet&) { EXPECT_EQ(Settings().idleStart(), 9); }},
        {"set a switch",
         {"set", "scheduleLimited", "true"},
         0,
         "true",
         [](const Fleet&) { EXPECT_TRUE(Settings().scheduleLimited()); }},
        {"add a model",
         {"models", "add", model},
         0,
         model,
         [](const Fleet&) { EXPECT_EQ(ModelManager::storedModels(), QStringList{model}); }},
        {"list the models", {"models", "list"}, 0, model, {}},
        {"remove the model",
         {"models", "remove", model},
         0,
         "No models configured",
         [](const Fleet&) { EXPECT_TRUE(ModelManager::storedModels().isEmpty()); }},
        {"pause",
         {"pause"},
         0,
         "",
         [](const Fleet& f) {
             // A pause leaves its mark in two places, at the console and as a file in the home.
             // The resume after it is refused with 4 and must leave the console paused.
             EXPECT_EQ(f.serveState(), "paused");
             EXPECT_TRUE(QFile::exists(f.home.file(".tarnix/serving-paused")));
         }},
        {"resume needs the copy that runs the agent",
         {"resume"},
         4,
         "not running",
         [](const Fleet& f) { EXPECT_EQ(f.serveState(), "paused") << "nothing half done"; }},
        {"restart needs it too", {"restart"}, 4, "not running", noAgent},
        {"sign-in when signed in", {"sign-in"}, 0, "Signed in as fleet.test", {}},
        {"the profile's address", {"profile"}, 0, "/u/fleet.test", {}},
        {"check for updates", {"update", "--check"}, 0, "up to date", {}},

        {"bug report",
         {"bug-report"},
         0,
         "Bug report sent",
         [](const Fleet& f) { EXPECT_EQ(f.bugReports(), 1); }},
        {"a model's own hours",
         {"models", "hours", model, "22", "6"},
         0,
         model + ": from ",
         [](const Fleet&) {
             // The start may be later than the end: 22 and 6 are stored as given and not swapped
             // or refused.
             EXPECT_EQ(ModelManager::loadSchedules(),
                       (ModelManager::Schedules{{model, ModelManager::Window{22, 6}}}));
         }},
        {"and back to always",
         {"models", "hours", model, "always"},
         0,
         "always on",
         [](const Fleet&) { EXPECT_TRUE(ModelManager::loadSchedules().empty()); }},
        {"sign out",
         {"sign-out"},
         0,
         "Not signed in",
         [](const Fleet& f) { EXPECT_FALSE(QFile::exists(f.home.file(".tarnix/session.json"))); }},
    };
    for (const Case& c : cases)
        check(fleet, c);
}

// A one-off command changes only what it carries: the console's pause is the running copy's
// (or the next launch's) to bring the agent in line with.
TEST(CommandLine, AOneOffCommandLeavesServingAsItFoundIt) {
    Fleet fleet;
    fleet.signIn();
    // Only the console is told to pause; the home has no matching file yet. A command that brought
    // the two in line would create that file, and the test looks for it afterwards.
    fleet.console.post("/control/serve", {{"state", "paused"}});
    // A bug report takes long enough for a start-up check to have finished.
    const Outcome outcome = fleet.run({"bug-report"});
    EXPECT_EQ(outcome.code, 0) << outcome.err.toStdString();
    // The pause file appears when the pause command runs here, as an earlier test shows. Its
    // absence means that the bug report did not act on the console's state.
    EXPECT_FALSE(QFile::exists(fleet.home.file(".tarnix/serving-paused")));
    EXPECT_EQ(fleet.serveState(), "paused");
}

// Without a running copy an update is looked for but not installed: the new copy would be
// started by the one it replaces.
TEST(CommandLine, AnUpdateIsCheckedHereAndInstalledOnlyByTheRunningCopy) {
    Fleet fleet;
    fleet.signIn();
    // A version number far above the current one, so the console has an update to offer.
    fleet.console.post("/control/policy", {{"latest", "99.0.0"}});
    const auto nothingDownloaded = [](const Fleet& f) {
        // The console lists the requests it got by method and path. A download would have left an
        // entry for the app, so the missing key proves that none took place.
        const QJsonObject requests = QJsonDocument::fromJson(f.console.get("/control/state").body)
                                         .object()
                                         .value("requests")
                                         .toObject();
        EXPECT_FALSE(requests.contains("GET /agent/app")) << "nothing was downloaded";
    };
    check(fleet, {"the check",
                  {"update", "--check"},
                  0,
                  "Update to 99.0.0 is available",
                  nothingDownloaded});
    // The same update is now asked for and not just looked up: code 4 sends the user to the
    // running copy, again with no download.
    check(fleet, {"the install", {"update"}, 4, "not running", nothingDownloaded});
}

// The running copy carries the commands out: its agent pauses and serves again, and the
// outcome comes back here instead of a dialog on its screen.
TEST(CommandLine, TheRunningCopyCarriesTheCommandsOut) {
    Fleet fleet;
    fleet.signIn();
    UserDefaults().setBoolean(Settings::Key::onboardingSeen, true);
    RunningCopy copy(fleet);
    // Waits until the copy serves before the first command is sent. Sent too early, resume or
    // restart could find no copy and end with 4.
    ASSERT_TRUE(copy.shows("● Serving")) << copy.out.toStdString();

    // The same commands as without a copy, but resume and restart now succeed, because there is an
    // agent to act on. The cases run in order: the pause gives the resume something to undo.
    const Case cases[] = {
        {"status", {"status", "--json"}, 0, "\"instanceRunning\":true", {}},
        {"pause",
         {"pause"},
         0,
         "Paused",
         [](const Fleet& f) { EXPECT_EQ(f.serveState(), "paused"); }},
        {"resume",
         {"resume"},
         0,
         "Serving",
         [](const Fleet& f) { EXPECT_EQ(f.serveState(), "serving"); }},
        {"restart", {"restart"}, 0, "Serving", {}},
        {"add a model",
         {"models", "add", model},
         0,
         model,
         [](const Fleet&) { EXPECT_EQ(ModelManager::storedModels(), QStringList{model}); }},
        {"set the machine's name",
         {"set", "machineLabel", "rack-7"},
         0,
         "rack-7",
         [](const Fleet&) { EXPECT_EQ(Settings().machineLabel(), "rack-7"); }},
        {"bug report",
         {"bug-report"},
         0,
         "Bug report sent",
         [](const Fleet& f) { EXPECT_EQ(f.bugReports(), 1); }},
        {"the profile's address, not opened there", {"profile"}, 0, "/u/fleet.test", {}},
    };
    for (const Case& c : cases) {
        // Keeps only what the copy prints from this case on, so after the loop the output starts
        // with the last command, the profile.
        copy.forget();
        check(fleet, c);
    }
    // Waits for a menu and so reads the copy's latest output. The two lines below then check that
    // it raised no dialog and opened no address on its own screen.
    EXPECT_TRUE(copy.shows("tarnix: menu"));
    EXPECT_FALSE(copy.out.contains("tarnix: alert")) << copy.out.toStdString();
    EXPECT_FALSE(copy.out.contains("tarnix: open ")) << copy.out.toStdString();

    // Two scripts at once: each command's outcome is its own, and neither is dropped.
    QProcess first;
    QProcess second;
    // Both are started before either is waited for, so that their requests can overlap in the
    // running copy.
    for (QProcess* script : {&first, &second}) {
        script->setProcessEnvironment(fleet.environment());
        script->start(QStringLiteral(TARNIX_SHELL_BINARY), {"bug-report"});
    }
    for (QProcess* script : {&first, &second}) {
        ASSERT_TRUE(script->waitForFinished(60000));
        EXPECT_EQ(script->exitCode(), 0) << script->readAllStandardError().toStdString();
        EXPECT_TRUE(script->readAllStandardOutput().contains("Bug report sent"));
    }
    // One report from the table above and one from each script. A total of 2 would mean that one
    // was dropped or merged with the other.
    EXPECT_EQ(fleet.bugReports(), 3);
    EXPECT_EQ(copy.app.state(), QProcess::Running);

    // The last command ends the copy, once its answer is out.
    check(fleet, {"uninstall", {"uninstall", "--yes"}, 0, "removed", [](const Fleet& f) {
                      // The command has already returned when this runs, so the folder must be
                      // gone by the time the answer is given, not some time later.
                      EXPECT_FALSE(QDir(f.home.file(".tarnix")).exists());
                  }});
    // The copy must end without a signal from the test, whose destructor then finds nothing left
    // to stop.
    EXPECT_TRUE(copy.app.waitForFinished(20000));
}

// Signing in prints the approval link and its code at once, then waits for the approval: here,
// or from the running copy, line by line over its socket.
TEST(CommandLine, SignInPrintsTheLinkAndWaitsForTheApproval) {
    // Both rounds expect the same words and the same code from the command; they differ only in
    // which process does the pairing.
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "through the running copy" : "with no copy running");
        Fleet fleet;
        UserDefaults().setBoolean(Settings::Key::onboardingSeen, true);
        // Declared after the fleet and so destroyed before it: the copy ends while its home and
        // console still exist. It stays empty in the first round.
        std::optional<RunningCopy> copy;
        if (running) {
            copy.emplace(fleet);
            ASSERT_TRUE(copy->shows("(sign-in)"));
        }
        QProcess process;
        process.setProcessEnvironment(fleet.environment());
        process.start(QStringLiteral(TARNIX_SHELL_BINARY), {"sign-in"});
        QString out;
        QString code;
        // The code is taken from the console and then looked for in the command's output, so the
        // two must agree. As long as the console has no pending code the string is empty, and the
        // wait goes on.
        ASSERT_TRUE(waitUntil(
            [&] {
                out += QString::fromUtf8(process.readAllStandardOutput());
                code = QJsonDocument::fromJson(fleet.console.get("/control/pending").body)
                           .object()
                           .value("codes")
                           .toVariant()
                           .toStringList()
                           .value(0);
                return !code.isEmpty() && out.contains(code);
            },
            std::chrono::seconds(30)))
            << out.toStdString();
        EXPECT_TRUE(out.contains(fleet.console.baseUrl() + "/devices/new")) << out.toStdString();
        // The link must be printed while the command is still waiting. If it came only at the end,
        // nobody could approve in time.
        EXPECT_EQ(process.state(), QProcess::Running) << "waits for the approval";

        // Plays the part of the user in the browser. The handle given here is new, so finding it
        // in the output and in the session file proves that both come from this approval.
        fleet.console.post("/control/approve", {{"code", code}, {"handle", "new.test"}});
        ASSERT_TRUE(process.waitForFinished(30000));
        // Adds to what the loop above has already read; the closing words arrive only after the
        // approval.
        out += QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        EXPECT_TRUE(out.contains("Signed in as new.test")) << out.toStdString();
        EXPECT_TRUE(fleet.home.read(".tarnix/session.json").contains("new.test"));
        if (copy) {
            // The command prints the same words in both rounds, so this line on the copy's
            // standard error is what tells that the copy did the pairing.
            EXPECT_TRUE(copy->app.readAllStandardError().contains("tarnix pair: "))
                << "the running copy paired";
            EXPECT_TRUE(copy->shows("Signed in as new.test")) << copy->out.toStdString();
        }
    }
}

// Without a display the terminal takes the same commands as the command line, and the menu's
// keys, typed on the running copy's standard input.
TEST(CommandLine, TheTerminalTakesKeysAndCommands) {
    Fleet fleet;
    fleet.signIn();
    UserDefaults().setBoolean(Settings::Key::onboardingSeen, true);
    RunningCopy copy(fleet);
    // Waits for the menu in its serving state. The number and the word in brackets are the two
    // ways to choose the item.
    ASSERT_TRUE(copy.shows("  [1] Pause serving  (pause)")) << copy.out.toStdString();

    copy.app.write(QStringLiteral("models add %1\n").arg(model).toUtf8());
    // Waiting for the answer comes first, since the copy handles typed lines in its own time and
    // the stored list is read right after.
    ASSERT_TRUE(copy.shows(model + "\n")) << copy.out.toStdString();
    EXPECT_EQ(ModelManager::storedModels(), QStringList{model});

    copy.app.write("set idleEnd 7\n");
    // Polls the stored setting itself instead of waiting for words on the terminal.
    EXPECT_TRUE(waitUntil([] { return Settings().idleEnd() == 7; }));

    // The key when the menu shows the item, the command of that name while the agent is still
    // restarting for the new model: paused either way.
    copy.forget();
    copy.app.write("pause\n");
    // The first menu item changes from pausing to resuming, which shows that the copy has taken in
    // its new state; the console is asked next.
    ASSERT_TRUE(copy.shows("  [1] Resume serving  (resume)")) << copy.out.toStdString();
    EXPECT_EQ(fleet.serveState(), "paused");

    // An unknown word brings a hint and must not end the copy, unlike on the command line, where
    // it would be an exit code.
    copy.app.write("frob\n");
    EXPECT_TRUE(copy.shows("type a number or a word in brackets"));

    // Unconfirmed, the uninstall asks here; Return keeps everything.
    copy.app.write("uninstall\n");
    ASSERT_TRUE(copy.shows("Cancel (Return)")) << copy.out.toStdString();
    // The empty line answers the question with its default. Had the question stayed open, the
    // status typed next would be taken as another answer and not as a command.
    copy.app.write("\n");
    copy.app.write("status\n");
    ASSERT_TRUE(copy.shows("Signed in as:    fleet.test")) << copy.out.toStdString();
    // Cancelling must leave the session in place and the copy running, which the two checks here
    // confirm.
    EXPECT_TRUE(QFile::exists(fleet.home.file(".tarnix/session.json")));
    EXPECT_EQ(copy.app.state(), QProcess::Running);

    // "Open Tarnix…" has no window to open here: it prints the status and the commands.
    copy.app.write("open\n");
    EXPECT_TRUE(copy.shows("Signed in as:    fleet.test"));
    EXPECT_TRUE(copy.shows("tarnix: commands: status, pause"));
}
