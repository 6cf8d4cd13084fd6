/*
 * Runs AgentSupervisor against small shell scripts acting as the agent and checks what the child
 * is given, what happens to its output and how it ends. The tests that launch a script share one
 * path: agent() installs it, start() runs it, the script leaves marker files in the temporary
 * home, and the test polls for these with waitUntil before it looks further or stops the child.
 * The evidence is gathered in the fixture's log list and in the launches file. Marker files matter
 * for order, since a script must have set its signal traps before a stop is sent. Tests that
 * expect nothing more to happen let time pass with settle and then count again.
 */
#include "core/base/UserDefaults.h"
#include "SupervisionFixture.h"

#include <algorithm>
#include <map>
#include <QDir>
#include <QProcess>

namespace {

using Environment = std::map<QString, QString>;

// Reads the format of /proc/PID/environ, where a NUL ends each entry, so the split leaves an empty
// last piece that is skipped. Only the first equals sign divides name from value: "A=b=c" becomes
// A with the value "b=c".
Environment parseEnviron(const QByteArray& bytes) {
    Environment env;
    for (const QByteArray& entry : bytes.split('\0')) {
        if (entry.isEmpty()) continue;
        const qsizetype equals = entry.indexOf('=');
        env[QString::fromUtf8(entry.left(equals))] = QString::fromUtf8(entry.mid(equals + 1));
    }
    return env;
}

// Gives childEnvironment's result the same type as parseEnviron's and the expected tables, so one
// set of map lookups serves the checks.
Environment toMap(const QProcessEnvironment& env) {
    Environment out;
    for (const QString& key : env.keys())
        out[key] = env.value(key);
    return out;
}

} // namespace

class AgentChildTest : public SupervisionFixture {};

TEST_F(AgentChildTest, LaunchesWithTheExactArgumentsAndOnlyTheListedEnvironment) {
    // Set in the test's own process, so a child that inherited its parent's environment would show
    // it. The comparison with the expected map is exact, so one variable too many fails as surely
    // as one missing.
    qputenv("TARNIX_SHOULD_NOT_LEAK", "1");
    // The outer spaces and tabs tell two treatments apart: the models and the label lose them on
    // the way to the child, while the advisor URL keeps them. Only the start hour is stored, so
    // the 8 expected as the end hour is the default.
    UserDefaults defaults;
    defaults.setText(Settings::Key::advisorUrl, QStringLiteral(" wss://a.example/v1/agent "));
    defaults.setText(Settings::Key::consoleBaseUrl, QStringLiteral("https://c.example"));
    defaults.setText(Settings::Key::inferenceModels, QStringLiteral("\t mlx/a,mlx/b \t"));
    defaults.setText(Settings::Key::machineLabel, QStringLiteral("  Studio  "));
    defaults.setBoolean(Settings::Key::scheduleLimited, true);
    defaults.setWholeNumber(Settings::Key::idleStart, 1);
    AgentSupervisor::Options options = fastOptions();
    options.modelSchedulesJson = [] { return std::optional(QStringLiteral("{\"m\":[1,2]}")); };
    AgentSupervisor supervisor(options);
    // /proc/$$/environ holds what the shell was given at exec, without variables it sets for
    // itself later. The rename makes the file appear complete, so the wait below cannot catch it
    // half written, and argv is already finished by then.
    const QString path = agent("printf '%s\\n' \"$0\" \"$@\" > \"$HOME/argv\"\n"
                               "cat /proc/$$/environ > \"$HOME/environ.part\" && mv "
                               "\"$HOME/environ.part\" \"$HOME/environ\"\n"
                               "exec sleep 60\n");

    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(waitUntil([&] { return !home.read(QStringLiteral("environ")).isEmpty(); }));
    EXPECT_TRUE(supervisor.isServing());
    // The first line is $0, the path that was launched; each argument follows on a line of its
    // own, which makes the URL's outer spaces visible.
    EXPECT_EQ(home.read(QStringLiteral("argv")),
              (path + "\nagent\nserve\n--advisor\n wss://a.example/v1/agent \n").toUtf8());
    const QString h = home.path();
    const Environment expected = {
        {"HOME", h},
        {"PATH", h + "/.local/bin:/usr/bin:/bin:/usr/sbin:/sbin"},
        {"TARNIX_LOG", "info"},
        {"TARNIX_CONSOLE", "https://c.example"},
        {"TARNIX_PYTHON_VENV", h + "/.tarnix/python"},
        {"RUST_BACKTRACE", "full"},
        {"TARNIX_INFERENCE_MODELS", "mlx/a,mlx/b"},
        {"TARNIX_MACHINE_LABEL", "Studio"},
        {"TARNIX_SERVE_START", "1"},
        {"TARNIX_SERVE_END", "8"},
        {"TARNIX_MODEL_SCHEDULES", "{\"m\":[1,2]}"},
    };
    EXPECT_EQ(parseEnviron(home.read(QStringLiteral("environ"))), expected);
    qunsetenv("TARNIX_SHOULD_NOT_LEAK");
    ASSERT_TRUE(runTask(supervisor.stop()));
    EXPECT_FALSE(supervisor.isServing());
}

TEST_F(AgentChildTest, EnvironmentFollowsTheSettings) {
    struct Case {
        const char* name;
        std::function<void(UserDefaults&)> set;
        Environment present;
        QStringList absent;
    };
    // Each row names the variables that must be there with their values and those that must not be
    // there at all. Variables in neither list are not checked, so a row covers just the setting it
    // changes.
    const Case cases[] = {
        {"defaults",
         [](UserDefaults&) {},
         {{"TARNIX_CONSOLE", Settings::defaultConsoleBaseUrl}},
         {"TARNIX_INFERENCE_MODELS", "TARNIX_MACHINE_LABEL", "TARNIX_SERVE_START",
          "TARNIX_SERVE_END", "TARNIX_MODEL_SCHEDULES"}},
        {"label of only spaces and tabs",
         [](UserDefaults& d) { d.setText(Settings::Key::machineLabel, " \t  "); },
         {},
         {"TARNIX_MACHINE_LABEL"}},
        {"line breaks are not trimmed",
         [](UserDefaults& d) { d.setText(Settings::Key::inferenceModels, " a\n "); },
         {{"TARNIX_INFERENCE_MODELS", "a\n"}},
         {}},
        {"schedule limited without stored hours",
         [](UserDefaults& d) { d.setBoolean(Settings::Key::scheduleLimited, true); },
         {{"TARNIX_SERVE_START", "22"}, {"TARNIX_SERVE_END", "8"}},
         {}},
        {"hours stored as text fall back",
         [](UserDefaults& d) {
             // The text "9" is not taken as a number, so the start falls back to 22. The number 0
             // is a valid hour, midnight, and must not be mistaken for a missing value, which
             // would give 8.
             d.setBoolean(Settings::Key::scheduleLimited, true);
             d.setText(Settings::Key::idleStart, "9");
             d.setWholeNumber(Settings::Key::idleEnd, 0);
         },
         {{"TARNIX_SERVE_START", "22"}, {"TARNIX_SERVE_END", "0"}},
         {}},
        {"schedule not limited ignores the hours",
         [](UserDefaults& d) {
             d.setBoolean(Settings::Key::scheduleLimited, false);
             d.setWholeNumber(Settings::Key::idleStart, 3);
             d.setWholeNumber(Settings::Key::idleEnd, 4);
         },
         {},
         {"TARNIX_SERVE_START", "TARNIX_SERVE_END"}},
        {"console URL as stored",
         [](UserDefaults& d) { d.setText(Settings::Key::consoleBaseUrl, " http://x "); },
         {{"TARNIX_CONSOLE", " http://x "}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a home of its own, made before the settings are written, because rows rely
        // on the defaults for whatever they do not set themselves.
        TempHome caseHome;
        UserDefaults defaults;
        c.set(defaults);
        // With no schedules passed in, TARNIX_MODEL_SCHEDULES has to be left out, as the first row
        // checks.
        const Environment env = toMap(AgentSupervisor::childEnvironment(Settings(), std::nullopt));
        for (const auto& [key, value] : c.present) {
            // This has to stop the test on a missing key, because at() on the next line would
            // throw.
            ASSERT_TRUE(env.count(key)) << key.toStdString();
            EXPECT_EQ(env.at(key), value) << key.toStdString();
        }
        for (const QString& key : c.absent)
            EXPECT_FALSE(env.count(key)) << key.toStdString();
        // No row stores an advisor URL, so the last argument stays the default throughout.
        EXPECT_EQ(AgentSupervisor::childArguments(Settings()).last(), Settings::defaultAdvisorUrl);
    }
}

TEST_F(AgentChildTest, StartTwiceLaunchesOneChild) {
    AgentSupervisor supervisor(fastOptions());
    agent("exec sleep 60\n");
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(waitUntil([&] { return launches().size() == 1; }));
    // The wait above ends as soon as one launch is seen; a second child would need a moment more
    // to show up in the count.
    settle(200ms);
    EXPECT_EQ(launches().size(), 1);
    ASSERT_TRUE(runTask(supervisor.stop()));
}

TEST_F(AgentChildTest, NoExecutableIsLoggedAndNotRetried) {
    AgentSupervisor supervisor(fastOptions());
    // The path does not exist and this test creates no other candidate, so the search comes up
    // empty. Comparing the whole log shows that the message comes once, with no exit or restart
    // line beside it.
    qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(home.file("nowhere/tarnix")));
    ASSERT_TRUE(runTask(supervisor.start()));
    EXPECT_FALSE(supervisor.isServing());
    EXPECT_EQ(log, QStringList{"tarnix: provider binary not found"});
}

TEST_F(AgentChildTest, LaunchFailureIsLoggedAndNotRetried) {
    // The file exists and is executable, so it passes the search for a binary; the launch itself
    // then fails because the interpreter named in its first line is missing.
    home.write("agent/tarnix", "#!/nonexistent/interpreter\n");
    QFile::setPermissions(home.file("agent/tarnix"), QFile::ReadOwner | QFile::ExeOwner);
    qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(home.file("agent/tarnix")));
    AgentSupervisor supervisor(fastOptions());
    ASSERT_TRUE(runTask(supervisor.start()));
    EXPECT_FALSE(supervisor.isServing());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("tarnix: failed to launch agent: ")) << log[0].toStdString();
    settle(200ms);
    EXPECT_EQ(log.size(), 1);
}

TEST_F(AgentChildTest, OutputChunksReachOnLineAndStderrIsAppendedByteForByte) {
    home.write(".tarnix/logs/agent-stderr.log", "earlier\n");
    AgentSupervisor supervisor(fastOptions());
    QString seen;
    supervisor.onLine = [&](const QString& chunk) { seen += chunk; };
    // The pauses let each printf arrive as a read of its own. A chunk with bytes that can never be
    // UTF-8 (\377, \376) is dropped whole, readable text included. A lone \303 is only the first
    // half of a character, so it is held until \251 completes it as é.
    agent("printf 'one\\ntwo' ; sleep 0.3\n"
          "printf '\\377\\376 dropped\\n' ; sleep 0.3\n"
          "printf '\\303' ; sleep 0.3 ; printf '\\251 three\\n'\n"
          "printf 'e1 no newline' >&2 ; sleep 0.3\n"
          "printf '\\377 bad' >&2 ; sleep 0.3\n"
          "printf ' \\342\\202\\254\\n' >&2\n"
          "touch \"$HOME/done\"\n"
          "exec sleep 60\n");
    ASSERT_TRUE(runTask(supervisor.start()));
    // The marker only says that the script has written everything. The supervisor may still be
    // reading, so both destinations are awaited separately.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.file("done")); }));
    ASSERT_TRUE(waitUntil([&] { return seen.endsWith("three\n"); }));
    ASSERT_TRUE(waitUntil([&] {
        return home.read(".tarnix/logs/agent-stderr.log").endsWith("\n\n") ||
               home.read(".tarnix/logs/agent-stderr.log").endsWith("\xe2\x82\xac\n");
    }));
    EXPECT_EQ(seen, QString::fromUtf8("one\ntwo\xc3\xa9 three\n"));
    EXPECT_EQ(home.read(".tarnix/logs/agent-stderr.log"),
              QByteArray("earlier\ne1 no newline \xe2\x82\xac\n"));
    // A chunk without a line feed is logged as it stands, not held back until its line is
    // complete.
    EXPECT_TRUE(log.contains("tarnix agent: e1 no newline"));
    ASSERT_TRUE(runTask(supervisor.stop()));
}

TEST_F(AgentChildTest, StderrLogIsCreatedWhenMissing) {
    AgentSupervisor supervisor(fastOptions());
    agent("printf 'x\\n' >&2\nexec sleep 60\n");
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(waitUntil([&] { return !home.read(".tarnix/logs/agent-stderr.log").isEmpty(); }));
    EXPECT_EQ(home.read(".tarnix/logs/agent-stderr.log"), QByteArray("x\n"));
    ASSERT_TRUE(runTask(supervisor.stop()));
}

// The agent's standard error comes through a pipe of the supervisor's own, read as it arrives;
// what an agent wrote just before it died is still relayed ahead of the exit, however the two
// events are ordered.
TEST_F(AgentChildTest, WhatADyingAgentWroteIsRelayedBeforeItsExit) {
    AgentSupervisor supervisor(fastOptions());
    // Only the first run writes and dies; the restarted one finds the marker and sleeps, so it
    // adds nothing to the log file. The 150000 bytes exceed the 65536 a Linux pipe holds by
    // default, so the script can finish only while the supervisor reads, and its last words may
    // still be in the pipe when it exits.
    agent("[ -e \"$HOME/ran\" ] && exec sleep 60\n"
          "touch \"$HOME/ran\"\n"
          "head -c 150000 /dev/zero | tr '\\0' x >&2\n"
          "printf '\\nlast words\\n' >&2\n"
          "exit 3\n");
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(waitUntil([&] { return log.contains("tarnix agent exited with 3"); }));
    const qsizetype exit = log.indexOf("tarnix agent exited with 3");
    // If no line has the words, find_if returns the end and the index equals log.size(). That is
    // not below the exit's index, so the comparison fails in this case too.
    const auto words =
        std::find_if(log.begin(), log.end(),
                     [](const QString& line) { return line.contains("last words"); }) -
        log.begin();
    EXPECT_LT(words, exit);
    EXPECT_EQ(home.read(".tarnix/logs/agent-stderr.log"),
              QByteArray(150000, 'x') + "\nlast words\n");
    ASSERT_TRUE(runTask(supervisor.stop()));
}

TEST_F(AgentChildTest, StopOfAChildThatIgnoresSigintEndsWithSigterm) {
    for (const bool synchronous : {false, true}) {
        SCOPED_TRACE(synchronous ? "blocking stop" : "asynchronous stop");
        log.clear();
        // Both rounds share one home, so the traces of the first are removed. A leftover ready
        // file would let the second stop go out before its trap is set, and SIGINT would then end
        // the shell with 2, not 15.
        QFile::remove(home.file("launches"));
        AgentSupervisor supervisor(fastOptions());
        QFile::remove(home.file("ready"));
        agent("trap '' INT\ntouch \"$HOME/ready\"\nwhile :; do sleep 0.05; done\n");
        ASSERT_TRUE(runTask(supervisor.start()));
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.file("ready")); }));
        const qint64 pid = lastPid();
        if (synchronous)
            supervisor.stopSynchronously();
        else
            ASSERT_TRUE(runTask(supervisor.stop()));
        EXPECT_FALSE(supervisor.isServing());
        EXPECT_TRUE(gone(pid));
        // The exit may be logged a little after the stop has returned. For a child ended by a
        // signal, the number in the line is the signal's: 15 is SIGTERM.
        ASSERT_TRUE(waitUntil([&] { return !linesStartingWith("tarnix agent exited").isEmpty(); }));
        EXPECT_EQ(linesStartingWith("tarnix agent exited"),
                  QStringList{"tarnix agent exited with 15"});
        EXPECT_TRUE(linesStartingWith("tarnix agent: unexpected").isEmpty());
    }
}

TEST_F(AgentChildTest, QuitGivesTheSigtermHandlerItsGraceThenKills) {
    struct Case {
        const char* name;
        QByteArray onTerm;
        QByteArray handled;
        QString exit;
    };
    // An empty onTerm turns the script's line into trap '' TERM, which makes the shell ignore the
    // signal, so only SIGKILL (9) can end it. The other row exits by itself with 0.
    const Case cases[] = {
        {"a handler that takes a second", "sleep 1; echo done > \"$HOME/handled\"; exit 0",
         "done\n", "tarnix agent exited with 0"},
        {"SIGTERM ignored", "", "", "tarnix agent exited with 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        QFile::remove(home.file("launches"));
        QFile::remove(home.file("ready"));
        QFile::remove(home.file("handled"));
        AgentSupervisor::Options options = fastOptions();
        // Leaves room for the handler that sleeps one second; a grace shorter than that would kill
        // it before it writes its file.
        options.policy.quitTermGrace = 3s;
        qint64 pid = 0;
        {
            // Destroyed right after the stop, as the application is when it quits.
            AgentSupervisor supervisor(options);
            // The shell runs a trap only after its current command has ended, so the loop sleeps
            // in steps of 0.05 s. One long sleep would hold the handler back beyond the grace.
            agent("trap '' INT\ntrap '" + c.onTerm +
                  "' TERM\ntouch \"$HOME/ready\"\nwhile :; do sleep 0.05; done\n");
            ASSERT_TRUE(runTask(supervisor.start()));
            ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.file("ready")); }));
            pid = lastPid();
            supervisor.stopSynchronously();
            // Signal 0 sends nothing and only asks whether the process exists. It still succeeds
            // for a dead child nobody has waited for, so a failure means that the child has ended
            // and been reaped.
            EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0) << "ended within the stop";
        }
        // There is no waiting here: the handler's file and the exit line must be there by the time
        // the supervisor is destroyed.
        EXPECT_EQ(home.read("handled"), c.handled);
        EXPECT_EQ(linesStartingWith("tarnix agent exited"), QStringList{c.exit});
    }
}

// "Pause serving" stops the agent for real: one that ignores SIGINT and SIGTERM is killed.
TEST_F(AgentChildTest, AnAgentDeafToSigtermIsKilledByTheStop) {
    AgentSupervisor::Options options = fastOptions();
    options.policy.stopTermGrace = 200ms;
    AgentSupervisor supervisor(options);
    agent("trap '' INT TERM\ntouch \"$HOME/ready\"\nwhile :; do sleep 0.05; done\n");
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.file("ready")); }));
    const qint64 pid = lastPid();
    ASSERT_TRUE(runTask(supervisor.stop()));
    EXPECT_FALSE(supervisor.isServing());
    EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0) << "ended within the stop";
    ASSERT_TRUE(waitUntil([&] { return !linesStartingWith("tarnix agent exited").isEmpty(); }));
    EXPECT_EQ(linesStartingWith("tarnix agent exited"), QStringList{"tarnix agent exited with 9"});
}

TEST_F(AgentChildTest, RequestedStopLogsTheExitOnly) {
    AgentSupervisor supervisor(fastOptions());
    agent("exec sleep 60\n");
    ASSERT_TRUE(runTask(supervisor.start()));
    // Once a pid is recorded the script is running. It has no trap, so SIGINT ends it and the exit
    // reads 2. The exact log comparison also rules out a line about an unexpected exit.
    ASSERT_TRUE(waitUntil([&] { return lastPid() != 0; }));
    ASSERT_TRUE(runTask(supervisor.stop()));
    EXPECT_EQ(log, QStringList{"tarnix agent exited with 2"});
    settle(200ms);
    EXPECT_EQ(launches().size(), 1);
}

TEST_F(AgentChildTest, LateExitOfAReplacedChildLeavesTheNewerOneAlone) {
    AgentSupervisor supervisor(fastOptions());
    // The first child ignores SIGINT and takes a while over SIGTERM; later ones just run.
    agent("if [ \"$(wc -l < \"$HOME/launches\")\" -gt 1 ]; then exec sleep 60; fi\n"
          "trap '' INT\ntrap 'sleep 0.5; exit 7' TERM\ntouch \"$HOME/ready\"\n"
          "while :; do sleep 0.05; done\n");
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.file("ready")); }));
    ASSERT_TRUE(runTask(supervisor.stop()));
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(waitUntil([&] { return log.contains("tarnix agent exited with 7"); }));
    EXPECT_TRUE(supervisor.isServing());
    // An exit wrongly credited to the newer child would clear isServing or bring a third launch,
    // and either could take a moment to appear.
    settle(200ms);
    EXPECT_TRUE(supervisor.isServing());
    EXPECT_EQ(launches().size(), 2);
    EXPECT_TRUE(linesStartingWith("tarnix agent: unexpected").isEmpty());
    ASSERT_TRUE(runTask(supervisor.stop()));
}

// Candidates are added from the lowest rank to the highest while the earlier ones stay in place,
// so each new result shows that it outranks them. The order is TARNIX_PROVIDER_BIN, the bundle's
// lib folder, .local/bin in the home, then provider/target/release from the bundle upwards.
TEST_F(AgentChildTest, LocateBinaryTakesTheFirstExecutableCandidate) {
    const QString bundle = home.file("prefix/a/b/c/d/e/bundle");
    QDir().mkpath(bundle);
    auto executable = [&](const QString& relative) { return home.script(relative, "exit 0\n"); };
    auto plain = [&](const QString& relative) {
        home.write(relative, "not executable");
        return home.file(relative);
    };
    EXPECT_EQ(AgentSupervisor::locateBinary(bundle), std::nullopt);

    // The bundle folder itself is level one, then e, d, c, b and a, which is the sixth. This file
    // lies under prefix, the seventh, and is not found.
    executable("prefix/provider/target/release/tarnix");
    EXPECT_EQ(AgentSupervisor::locateBinary(bundle), std::nullopt) << "six levels only";
    const QString sixth = executable("prefix/a/provider/target/release/tarnix");
    EXPECT_EQ(AgentSupervisor::locateBinary(bundle), sixth);
    const QString first = executable("prefix/a/b/c/d/e/bundle/provider/target/release/tarnix");
    EXPECT_EQ(AgentSupervisor::locateBinary(bundle), first);
    const QString local = executable(".local/bin/tarnix");
    EXPECT_EQ(AgentSupervisor::locateBinary(bundle), local);
    const QString bundled = executable("prefix/a/b/c/d/e/bundle/lib/tarnix/tarnix");
    EXPECT_EQ(AgentSupervisor::locateBinary(bundle), bundled);
    qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(plain("env/tarnix")));
    EXPECT_EQ(AgentSupervisor::locateBinary(bundle), bundled) << "not executable: next candidate";
    // Folders normally carry the execute permission too, so a check of that permission alone would
    // accept this one.
    qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(home.file("env")));
    EXPECT_EQ(AgentSupervisor::locateBinary(bundle), bundled) << "a folder is no executable";
    const QString fromEnv = executable("env2/tarnix");
    qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(fromEnv));
    EXPECT_EQ(AgentSupervisor::locateBinary(bundle), fromEnv);
}
