/*
 * Tests how the supervisor and the systemd and launchd managers behave when a service runs the
 * agent, and how the same operations act on a child process when no unit is installed. Shell
 * scripts stand in for systemctl, launchctl and PlistBuddy and append their arguments to a log in
 * the temporary home, so a test can compare exact command sequences. A setting travels from
 * UserDefaults or an argument through an apply operation into the drop-in or property list, and a
 * bounce makes the service read it.
 */
#include "core/base/UserDefaults.h"
#include "core/models/ModelManager.h"
#include "platform/LaunchdServiceManager.h"
#include "platform/SystemdDropIn.h"
#include "platform/SystemdServiceManager.h"
#include "SupervisionFixture.h"
#include "SystemdUnitParser.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const QString unit = QStringLiteral("dev.tarnix.provider.service");
// Compared in order with what the stub recorded. The reload has to come before the restart, or
// systemd would start the service with the unit files it had loaded earlier.
const QStringList bounce = {"--user stop " + unit, "--user daemon-reload", "--user enable " + unit,
                            "--user restart " + unit};
const QStringList startSequence = {"--user enable " + unit, "--user daemon-reload",
                                   "--user restart " + unit};

} // namespace

// Runs with systemctl replaced by a script. Whether a test is in service mode depends on
// install(): without the unit file the supervisor launches a child.
class SystemdModeTest : public SupervisionFixture {
protected:
    SystemdModeTest() {
        ToolPaths tools = Paths::tools();
        // $1 is --user, so the verb is $2. The file named active is the service's state: restart
        // and stop write it, is-active prints it, and with no file the answer is inactive. Other
        // verbs are only logged. A test can write the file itself to play a service that changes
        // on its own.
        tools.systemctl = home.script(
            "tools/systemctl", "echo \"$*\" >> \"$HOME/systemctl.log\"\n"
                               "case \"$2\" in\n"
                               "  is-active) cat \"$HOME/active\" 2>/dev/null || echo inactive ;;\n"
                               "  restart) echo active > \"$HOME/active\" ;;\n"
                               "  stop) echo inactive > \"$HOME/active\" ;;\n"
                               "esac\n");
        Paths::setTools(tools);
        agent("exec sleep 60\n");
    }

    // The unit may set environment entries of its own, as an installer's unit does.
    void install(const QByteArray& unitEnvironment = {}) {
        // The extra text lands at the end of the [Service] section, so it must be whole lines,
        // each with its newline.
        home.write(".config/systemd/user/" + unit,
                   "[Service]\nExecStart=/bin/true\n" + unitEnvironment);
    }
    QStringList calls() const {
        return QString::fromUtf8(home.read("systemctl.log")).split(u'\n', Qt::SkipEmptyParts);
    }
    // Removes each entry equal to the given line. Used for the is-active calls, whose number
    // depends on how often isServing() was asked and when the background query ran; what is left
    // can be compared exactly.
    QStringList callsBut(const QString& left) const {
        QStringList kept = calls();
        kept.removeAll(left);
        return kept;
    }
    void clearCalls() { QFile::remove(home.file("systemctl.log")); }
    // What the service gets: the unit's entries, then the drop-in's, as systemd combines them.
    std::map<QString, QString> environment() const {
        // The drop-in is passed second because systemd reads it after the unit, so its assignments
        // win. If parsing fails, the empty map below lets the test go on to its own comparison.
        const auto env = SystemdUnitParser::environment(
            {home.read(".config/systemd/user/" + unit),
             home.read(".config/systemd/user/" + unit + ".d/tarnix-shell-environment.conf")},
            home.path());
        EXPECT_TRUE(env.has_value()) << "a line systemd would not read";
        return env.value_or(std::map<QString, QString>{});
    }
    // Goes through the code's own reader, where environment() uses the test's parser. It tells
    // assigned keys from unset ones, a difference that the combined environment hides.
    static SystemdDropIn::Contents dropIn() {
        return SystemdDropIn::read(SystemdServiceManager::dropInPath());
    }

    const QString isActive = "--user is-active " + unit;
    // Built before the constructor's body sets the stub, which works because the manager looks the
    // tool up when it is called; the tests that swap systemctl later rely on the same.
    const SystemdServiceManager systemd;
};

TEST_F(SystemdModeTest, StartStopAndTheServingQueryDriveSystemctl) {
    install();
    AgentSupervisor supervisor(fastOptions());
    EXPECT_TRUE(supervisor.launchAgentInstalled());
    EXPECT_FALSE(supervisor.isServing());
    ASSERT_TRUE(runTask(supervisor.start()));
    EXPECT_TRUE(supervisor.isServing()) << "start asks afresh once it is done";
    ASSERT_TRUE(runTask(supervisor.stop()));
    EXPECT_FALSE(supervisor.isServing());
    // The service outlives the application: this must add no second stop to the list below.
    supervisor.stopSynchronously();
    EXPECT_EQ(callsBut(isActive), startSequence + QStringList{"--user stop " + unit});
    EXPECT_TRUE(calls().contains(isActive));
    EXPECT_TRUE(launches().isEmpty()) << "no child in service mode";
}

TEST_F(SystemdModeTest, TheServingAnswerFollowsTheServiceInTheBackground) {
    install();
    AgentSupervisor supervisor(fastOptions());
    // The file says active before the first question, so the false below can only be the answer
    // kept in the supervisor.
    home.write("active", "active\n");
    EXPECT_FALSE(supervisor.isServing()) << "the last answer, never a wait on systemctl";
    ASSERT_TRUE(waitUntil([&] { return supervisor.isServing(); }));
    home.write("active", "inactive\n");
    ASSERT_TRUE(waitUntil([&] { return !supervisor.isServing(); }));
}

TEST_F(SystemdModeTest, ServingMeansActiveExactly) {
    install();
    // The empty answer comes from an empty file: cat succeeds on it, so the stub does not fall
    // back to inactive.
    for (const QByteArray answer : {"active\n", "inactive\n", "activating\n", "failed\n", ""}) {
        SCOPED_TRACE(answer.toStdString());
        home.write("active", answer);
        EXPECT_EQ(runTask(systemd.serving()), std::optional<bool>(answer == "active\n"));
    }
}

TEST_F(SystemdModeTest, MissingSystemctlIsLoggedAndReadsAsNotServing) {
    install();
    ToolPaths tools = Paths::tools();
    tools.systemctl = home.file("tools/no-systemctl");
    Paths::setTools(tools);
    // Two optionals: the outer one is filled because the task finished, the inner one is empty
    // because systemctl gave no answer. A false there would claim that the service is stopped.
    EXPECT_EQ(runTask(systemd.serving()), std::make_optional(std::optional<bool>()))
        << "could not be asked";
    EXPECT_EQ(runTask(systemd.start()), false);
    // One line from the query and three from start(): enable, daemon-reload and restart each run
    // and fail in turn, so a failed step does not hold back the next. That puts restart at index
    // 3.
    ASSERT_EQ(log.size(), 4);
    EXPECT_TRUE(log[0].startsWith("tarnix: systemctl --user is-active " + unit + " failed: "))
        << log[0].toStdString();
    EXPECT_TRUE(log[3].startsWith("tarnix: systemctl --user restart " + unit + " failed: "));
    AgentSupervisor supervisor(fastOptions());
    ASSERT_TRUE(runTask(supervisor.start()));
    EXPECT_FALSE(supervisor.isServing());
}

TEST_F(SystemdModeTest, AHungSystemctlIsKilledAtTheTimeoutWhileTheLoopTurns) {
    install();
    ToolPaths tools = Paths::tools();
    // The pid is written before exec, which keeps it, so the recorded number is that of the sleep
    // that has to be killed.
    tools.systemctl = home.script("tools/hung", "echo $$ >> \"$HOME/hung\"\nexec sleep 60\n");
    Paths::setTools(tools);
    // The timeout holds for each systemctl call, not for a whole operation: a bounce of four hung
    // calls takes about 1.2 s.
    const SystemdServiceManager hung(300ms);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10ms);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();

    EXPECT_EQ(runTask(hung.serving()), std::make_optional(std::optional<bool>()))
        << "timed out: not an answer";
    EXPECT_GE(ticks, 5) << "the event loop kept turning while systemctl hung";
    ticks = 0;
    EXPECT_EQ(runTask(AgentSupervisor::applyMachineLabel("x", hung)), false);
    EXPECT_GE(ticks, 5);

    AgentSupervisor::Options options = fastOptions();
    options.serviceManager = &hung;
    AgentSupervisor supervisor(options);
    ASSERT_TRUE(runTask(supervisor.start()));
    EXPECT_FALSE(supervisor.isServing());
    const QString timedOut =
        "tarnix: systemctl --user is-active " + unit + " timed out after 0.3s; killed";
    ASSERT_TRUE(waitUntil([&] { return linesStartingWith(timedOut).size() == 3; }))
        << "the query, the one after start, and the one in the background";
    const QStringList pids = QString::fromUtf8(home.read("hung")).split(u'\n', Qt::SkipEmptyParts);
    // One call for the query, four for the bounce, three for the start, one asked after the start
    // and one set off by isServing(): 1 + 4 + 3 + 1 + 1 = 10. A timed-out call does not end its
    // sequence.
    EXPECT_EQ(pids.size(), 10);
    for (const QString& pid : pids)
        EXPECT_TRUE(gone(pid.toLongLong())) << "killed, not left behind";
}

TEST_F(SystemdModeTest, ApplyOperationsEditTheDropInThenBounce) {
    struct Case {
        const char* name;
        std::function<QCoro::Task<bool>(const ServiceManager&)> apply;
        std::map<QString, QString> expected;
    };
    // The unit sets every entry itself; turning one off must still take it away.
    const QByteArray unitEnvironment = "Environment=TARNIX_SERVE_START=3 TARNIX_SERVE_END=4\n"
                                       "Environment=TARNIX_MODEL_SCHEDULES={\"u\":1}\n"
                                       "Environment=\"TARNIX_MACHINE_LABEL=unit label\"\n";
    // What the drop-in holds before each apply. The values differ from the unit's, so a wrong
    // result shows whether it came from the unit (3, 4) or from the old drop-in (1, 2).
    const std::map<QString, QString> before = {{"TARNIX_SERVE_START", "1"},
                                               {"TARNIX_SERVE_END", "2"},
                                               {"TARNIX_MODEL_SCHEDULES", "{}"},
                                               {"TARNIX_MACHINE_LABEL", "old"}};
    // Each expected map is the whole environment afterwards, so it also shows that the other keys
    // were left alone. With the schedule off, merely dropping 1 and 2 from the drop-in would let
    // the unit's 3 and 4 through; neither pair may appear.
    const Case cases[] = {
        {"schedule on",
         [](const ServiceManager& s) { return AgentSupervisor::applySchedule(true, 7, 19, s); },
         {{"TARNIX_SERVE_START", "7"},
          {"TARNIX_SERVE_END", "19"},
          {"TARNIX_MODEL_SCHEDULES", "{}"},
          {"TARNIX_MACHINE_LABEL", "old"}}},
        {"schedule off",
         [](const ServiceManager& s) { return AgentSupervisor::applySchedule(false, 7, 19, s); },
         {{"TARNIX_MODEL_SCHEDULES", "{}"}, {"TARNIX_MACHINE_LABEL", "old"}}},
        {"model schedules",
         [](const ServiceManager& s) {
             return AgentSupervisor::applyModelSchedules(R"({"m":1})", s);
         },
         {{"TARNIX_SERVE_START", "1"},
          {"TARNIX_SERVE_END", "2"},
          {"TARNIX_MODEL_SCHEDULES", R"({"m":1})"},
          {"TARNIX_MACHINE_LABEL", "old"}}},
        {"no model schedules",
         [](const ServiceManager& s) {
             return AgentSupervisor::applyModelSchedules(std::nullopt, s);
         },
         {{"TARNIX_SERVE_START", "1"}, {"TARNIX_SERVE_END", "2"}, {"TARNIX_MACHINE_LABEL", "old"}}},
        {"network",
         [](const ServiceManager& s) {
             return AgentSupervisor::applyNetworkConfig("https://c.test", "wss://a.test/v1/agent",
                                                        s);
         },
         {{"TARNIX_SERVE_START", "1"},
          {"TARNIX_SERVE_END", "2"},
          {"TARNIX_MODEL_SCHEDULES", "{}"},
          {"TARNIX_MACHINE_LABEL", "old"},
          {"TARNIX_CONSOLE", "https://c.test"},
          {"TARNIX_ADVISOR", "wss://a.test/v1/agent"}}},
        {"machine label",
         [](const ServiceManager& s) { return AgentSupervisor::applyMachineLabel("new", s); },
         {{"TARNIX_SERVE_START", "1"},
          {"TARNIX_SERVE_END", "2"},
          {"TARNIX_MODEL_SCHEDULES", "{}"},
          {"TARNIX_MACHINE_LABEL", "new"}}},
        {"empty machine label",
         [](const ServiceManager& s) { return AgentSupervisor::applyMachineLabel("", s); },
         {{"TARNIX_SERVE_START", "1"},
          {"TARNIX_SERVE_END", "2"},
          {"TARNIX_MODEL_SCHEDULES", "{}"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first runs without a unit: the apply has nothing to do and still reports true,
        // and it must not leave a drop-in behind.
        QFile::remove(home.file(".config/systemd/user/" + unit));
        QDir(home.file(".config/systemd/user/" + unit + ".d")).removeRecursively();
        clearCalls();
        EXPECT_EQ(runTask(c.apply(systemd)), true);
        EXPECT_TRUE(calls().isEmpty()) << "no unit, no tool";
        EXPECT_FALSE(QFile::exists(SystemdServiceManager::dropInPath()));

        install(unitEnvironment);
        // setEnvironment() writes the file and runs no systemctl. The log is not cleared after
        // these four writes, so the single bounce expected below proves it.
        for (const auto& [key, value] : before)
            ASSERT_EQ(runTask(systemd.setEnvironment(key, value)), true);
        EXPECT_EQ(runTask(c.apply(systemd)), true);
        EXPECT_EQ(environment(), c.expected);
        EXPECT_EQ(calls(), bounce);
    }
}

TEST_F(SystemdModeTest, HostileValuesRoundTripAsSystemdReadsThem) {
    install();
    // Among these are characters that unit files give a meaning: % starts a specifier, a backslash
    // an escape, quotes group words and a line break ends the entry. The empty string has to stay
    // an assignment and not turn into a removal.
    const QString values[] = {
        "Studio \"Pro\" it's",   "100% %h %% %n",  "C:\\path\\",           "$HOME ${X} $$ `id`",
        "line one\nline two",    "  padded  ",     "tab\there\r",          "",
        "ünïcødé ✓ 🙂",  "#not a comment", ";not either",          "\\x41 \\n literal",
        "control \x01 \x7f end", "a=b=c",          "trailing backslash\\", "'single' \"double\"",
    };
    std::map<QString, QString> expected;
    // Numbers the keys TARNIX_T0 to TARNIX_T15 and ends as the number of values, 16, which the
    // drop-in must still hold after T0 is written a second time.
    int n = 0;
    for (const QString& value : values) {
        const QString key = QStringLiteral("TARNIX_T%1").arg(n++);
        runTask(systemd.setEnvironment(key, value));
        expected[key] = value;
    }
    runTask(systemd.setEnvironment("TARNIX_T0", values[0]));
    EXPECT_EQ(environment(), expected);
    EXPECT_EQ(dropIn().assignments.size(), n) << "an upsert never duplicates";
    for (const auto& [key, value] : dropIn().assignments)
        EXPECT_EQ(value, expected.at(key)) << key.toStdString();
}

// A value systemd could not read as one line is refused, and the drop-in keeps what it had.
TEST_F(SystemdModeTest, AnOverlongValueIsRefusedAndChangesNothing) {
    install();
    ASSERT_TRUE(runTask(systemd.setEnvironment("TARNIX_MACHINE_LABEL", "Studio")).value());
    const QByteArray before =
        home.read(".config/systemd/user/" + unit + ".d/tarnix-shell-environment.conf");
    EXPECT_FALSE(runTask(systemd.setEnvironment("TARNIX_MACHINE_LABEL",
                                                QString(2 * 1024 * 1024, u'x') + "\n[Service]"))
                     .value());
    EXPECT_EQ(home.read(".config/systemd/user/" + unit + ".d/tarnix-shell-environment.conf"),
              before);
    EXPECT_EQ(environment().at("TARNIX_MACHINE_LABEL"), "Studio");
}

TEST_F(SystemdModeTest, SystemdAcceptsEveryLineOfTheDropIn) {
    const QString analyze = QStandardPaths::findExecutable("systemd-analyze");
    if (analyze.isEmpty()) GTEST_SKIP() << "systemd-analyze is not installed";
    install("Environment=TARNIX_SERVE_START=3\n");
    runTask(
        systemd.setEnvironment("TARNIX_MACHINE_LABEL", "Studio \"Pro\" 100% %h $HOME\nx\\y\t\x01"));
    runTask(systemd.setEnvironment("TARNIX_CONSOLE", ""));
    runTask(systemd.removeEnvironment("TARNIX_SERVE_START"));
    ASSERT_TRUE(home.read(".config/systemd/user/" + unit + ".d/tarnix-shell-environment.conf")
                    .contains("\nUnsetEnvironment="));
    QTemporaryDir runtime;
    QProcess verify;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    // The trailing colon makes systemd append its usual search path, so that standard units are
    // still found beside the temporary home's.
    env.insert("SYSTEMD_UNIT_PATH", home.file(".config/systemd/user") + ":");
    verify.setProcessEnvironment(env);
    verify.setProcessChannelMode(QProcess::MergedChannels);
    verify.start(analyze, {"--user", "verify", SystemdServiceManager::unitPath()});
    ASSERT_TRUE(verify.waitForFinished(30000));
    const QString output = QString::fromUtf8(verify.readAll());
    // The exit status is not looked at, since verify can also fail over things that have nothing
    // to do with the drop-in. A skipped line or a message naming the drop-in is what counts.
    EXPECT_FALSE(output.contains("ignoring")) << output.toStdString();
    EXPECT_FALSE(output.contains("tarnix-shell-environment.conf")) << output.toStdString();
}

TEST_F(SystemdModeTest, RemovingClearsAlsoWhatOnlyTheUnitSets) {
    install("Environment=TARNIX_MACHINE_LABEL=from-unit TARNIX_CONSOLE=c\n");
    ASSERT_EQ(runTask(systemd.removeEnvironment("TARNIX_MACHINE_LABEL")), true);
    ASSERT_EQ(runTask(systemd.removeEnvironment("TARNIX_MACHINE_LABEL")), true);
    EXPECT_EQ(environment(), (std::map<QString, QString>{{"TARNIX_CONSOLE", "c"}}));
    EXPECT_EQ(dropIn().unset, QStringList{"TARNIX_MACHINE_LABEL"}) << "one line, however often";

    // systemd applies UnsetEnvironment after the assignments, so an unset left behind would hide
    // the new value.
    ASSERT_EQ(runTask(systemd.setEnvironment("TARNIX_MACHINE_LABEL", "mine")), true);
    EXPECT_EQ(environment(), (std::map<QString, QString>{{"TARNIX_CONSOLE", "c"},
                                                         {"TARNIX_MACHINE_LABEL", "mine"}}));
    EXPECT_TRUE(dropIn().unset.isEmpty()) << "setting a key lifts its unset";
}

namespace {

// The four live applies of the settings window and the wizard.
struct Apply {
    const char* name;
    QCoro::Task<> (AgentSupervisor::*run)();
};
const Apply applies[] = {
    {"hours", &AgentSupervisor::applyScheduleAndReconnect},
    {"model schedules", &AgentSupervisor::applyModelSchedulesAndReconnect},
    {"network", &AgentSupervisor::applyNetworkAndReconnect},
    {"machine name", &AgentSupervisor::applyMachineNameAndReconnect},
};

} // namespace

TEST_F(SystemdModeTest, ReconnectOperationsReadTheSettings) {
    UserDefaults defaults;
    // idleStart stays unset and gives the default, 22, in the result. The label is only blanks and
    // counts as none, so the old one has to go. The advisor address is passed on with its leading
    // space.
    defaults.setBoolean(Settings::Key::scheduleLimited, true);
    defaults.setWholeNumber(Settings::Key::idleEnd, 6);
    defaults.setText(Settings::Key::machineLabel, "   ");
    defaults.setText(Settings::Key::advisorUrl, " wss://x/v1/agent");
    ModelManager::saveSchedules({{"mlx/a", {9, 17}}});
    install();
    runTask(systemd.setEnvironment("TARNIX_MACHINE_LABEL", "old"));
    AgentSupervisor supervisor(fastOptions());
    for (const Apply& apply : applies)
        ASSERT_TRUE(runTask((supervisor.*apply.run)())) << apply.name;
    EXPECT_FALSE(supervisor.isServing());
    EXPECT_EQ(callsBut(isActive), QStringList()) << "a stopped service is only edited";
    EXPECT_EQ(environment(), (std::map<QString, QString>{
                                 {"TARNIX_SERVE_START", "22"},
                                 {"TARNIX_SERVE_END", "6"},
                                 {"TARNIX_CONSOLE", Settings::defaultConsoleBaseUrl},
                                 {"TARNIX_ADVISOR", " wss://x/v1/agent"},
                                 {"TARNIX_MODEL_SCHEDULES", *ModelManager::modelSchedulesEnvJSON()},
                             }));
    EXPECT_TRUE(launches().isEmpty());
}

// The owner paused, signed out, or the agent was never started: an apply keeps it stopped and
// the next start reads it. A running service is bounced to read it now.
TEST_F(SystemdModeTest, EachApplyBouncesOnlyARunningService) {
    install();
    for (const Apply& apply : applies) {
        SCOPED_TRACE(apply.name);
        AgentSupervisor supervisor(fastOptions());
        // From the second round on, the round before has left the service active in the stub. The
        // stop resets that, and clearing the log afterwards keeps it out of the comparison.
        ASSERT_TRUE(runTask(supervisor.stop()));
        clearCalls();
        ASSERT_TRUE(runTask((supervisor.*apply.run)()));
        EXPECT_EQ(callsBut(isActive), QStringList()) << "written for the next start only";
        EXPECT_FALSE(supervisor.isServing());

        ASSERT_TRUE(runTask(supervisor.start()));
        clearCalls();
        ASSERT_TRUE(runTask((supervisor.*apply.run)()));
        EXPECT_EQ(callsBut(isActive), bounce);
        EXPECT_TRUE(supervisor.isServing());
    }
}

TEST_F(SystemdModeTest, ChildModeAppliesRestartOnlyARunningChild) {
    agent("cat /proc/$$/environ > \"$HOME/environ\"\nexec sleep 60\n");
    for (const Apply& apply : applies) {
        SCOPED_TRACE(apply.name);
        AgentSupervisor supervisor(fastOptions());
        QFile::remove(home.file("launches"));
        ASSERT_TRUE(runTask((supervisor.*apply.run)()));
        EXPECT_FALSE(supervisor.isServing());
        EXPECT_TRUE(launches().isEmpty());

        ASSERT_TRUE(runTask(supervisor.start()));
        // The pid is in the file only once the script runs. Applying sooner could stop the child
        // before it had left one, and the count would never reach 2.
        ASSERT_TRUE(waitUntil([&] { return launches().size() == 1; }));
        const QString first = launches().first();
        ASSERT_TRUE(runTask((supervisor.*apply.run)()));
        EXPECT_TRUE(supervisor.isServing());
        ASSERT_TRUE(waitUntil([&] { return launches().size() == 2; }));
        EXPECT_TRUE(gone(first.toLongLong())) << "the first child was stopped";
        ASSERT_TRUE(runTask(supervisor.stop()));
    }
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(SystemdModeTest, ChildModeRestartReadsTheNewSettings) {
    AgentSupervisor supervisor(fastOptions());
    // The environment is written under another name and then moved, so a waiting test finds the
    // complete file or none. Writing straight to environ could let it read half.
    agent("cat /proc/$$/environ > \"$HOME/environ.part\" && mv \"$HOME/environ.part\" "
          "\"$HOME/environ\"\nexec sleep 60\n");
    // Separate UserDefaults objects share one store; the supervisor reads it when it launches the
    // child.
    UserDefaults().setBoolean(Settings::Key::scheduleLimited, true);
    UserDefaults().setText(Settings::Key::machineLabel, "   ");
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(waitUntil([&] { return home.read("environ").contains("TARNIX_SERVE_START=22"); }));
    EXPECT_FALSE(home.read("environ").contains("TARNIX_MACHINE_LABEL"));

    // Removed before the restart, or the wait below would be satisfied by the first child's
    // environment.
    QFile::remove(home.file("environ"));
    UserDefaults().setWholeNumber(Settings::Key::idleStart, 20);
    UserDefaults().setText(Settings::Key::machineLabel, " Studio ");
    // Only the machine name is applied, but a new child gets the settings afresh, so the changed
    // start hour, 20, has to arrive too.
    ASSERT_TRUE(runTask(supervisor.applyMachineNameAndReconnect()));
    ASSERT_TRUE(waitUntil([&] { return !home.read("environ").isEmpty(); }));
    // Entries in environ end in a zero byte. The length 28 is 21 for the name and =, 6 for Studio
    // and 1 for that byte, which proves that the trailing blank was cut.
    EXPECT_TRUE(home.read("environ").contains(QByteArray("TARNIX_MACHINE_LABEL=Studio\0", 28)));
    EXPECT_TRUE(home.read("environ").contains("TARNIX_SERVE_START=20"));
    EXPECT_EQ(launches().size(), 2);
    ASSERT_TRUE(runTask(supervisor.stop()));
}

TEST_F(SystemdModeTest, RemovingTheUnitMakesTheNextStartLaunchAChild) {
    install();
    AgentSupervisor supervisor(fastOptions());
    ASSERT_TRUE(runTask(supervisor.start()));
    EXPECT_TRUE(launches().isEmpty());
    // The mode is decided at each start by whether the unit file exists, not once in the
    // constructor.
    QFile::remove(SystemdServiceManager::unitPath());
    ASSERT_TRUE(runTask(supervisor.start()));
    ASSERT_TRUE(waitUntil([&] { return launches().size() == 1; }));
    EXPECT_TRUE(supervisor.isServing());
    ASSERT_TRUE(runTask(supervisor.stop()));
}

// Runs the launchd manager against scripts for its two tools. Both write to one log, so the order
// of property list edits and launchctl calls shows.
class LaunchdModeTest : public SupervisionFixture {
protected:
    LaunchdModeTest() {
        ToolPaths tools = Paths::tools();
        // For print, the script shows a file that the test sets. The exit status is 0 in any case,
        // so a service that is not found is told by the text alone.
        tools.launchctl =
            home.script("tools/launchctl", "echo \"launchctl $*\" >> \"$HOME/tools.log\"\n"
                                           "[ \"$1\" = print ] && cat \"$HOME/print\"\nexit 0\n");
        // Puts a bar before each argument, which shows where one ends: an edit with blanks in it
        // must arrive as a single argument after -c.
        tools.plistBuddy =
            home.script("tools/PlistBuddy",
                        "printf 'PlistBuddy' >> \"$HOME/tools.log\"\n"
                        "for a in \"$@\"; do printf '|%s' \"$a\" >> \"$HOME/tools.log\"; done\n"
                        "echo >> \"$HOME/tools.log\"\n");
        Paths::setTools(tools);
        plist = home.path() + "/Library/LaunchAgents/dev.tarnix.provider.plist";
        service = "gui/" + QString::number(::getuid()) + "/dev.tarnix.provider";
        domain = "gui/" + QString::number(::getuid());
    }
    void install() { home.write("Library/LaunchAgents/dev.tarnix.provider.plist", "<plist/>"); }
    QStringList calls() const {
        return QString::fromUtf8(home.read("tools.log")).split(u'\n', Qt::SkipEmptyParts);
    }
    QString edit(const QString& command) const { return "PlistBuddy|-c|" + command + "|" + plist; }
    // The bootout goes first because launchd reads the property list at bootstrap; a job still
    // loaded would keep its old environment.
    QStringList bounce() const {
        return {"launchctl bootout " + service, "launchctl bootstrap " + domain + " " + plist,
                "launchctl enable " + service, "launchctl kickstart -k " + service};
    }

    const LaunchdServiceManager launchd;
    QString plist, service, domain;
};

TEST_F(LaunchdModeTest, StartStopAndTheServingQuery) {
    install();
    EXPECT_TRUE(launchd.installed());
    home.write("print", "gui/501/dev.tarnix.provider = {\n\tstate = running\n}\n");
    EXPECT_EQ(runTask(launchd.serving()), std::optional<bool>(true));
    home.write("print", "Could not find service \"dev.tarnix.provider\" in domain\n");
    EXPECT_EQ(runTask(launchd.serving()), std::optional<bool>(false));
    EXPECT_EQ(runTask(launchd.start()), true);
    EXPECT_EQ(runTask(launchd.stop()), true);
    EXPECT_EQ(
        calls(),
        (QStringList{"launchctl print " + service, "launchctl print " + service,
                     "launchctl enable " + service, "launchctl bootstrap " + domain + " " + plist,
                     "launchctl kickstart -k " + service, "launchctl bootout " + service}));
}

TEST_F(LaunchdModeTest, ApplyOperationsRunTheExactEdits) {
    struct Case {
        const char* name;
        std::function<QCoro::Task<bool>(const ServiceManager&)> apply;
        QStringList edits;
    };
    const QString env = ":EnvironmentVariables:";
    // PlistBuddy's Set fails on a missing entry and its Add on an existing one, so the pair covers
    // both; the Add is sent even after a Set that succeeded, as the stub's does. Text values are
    // quoted, with a backslash before inner quotes and backslashes: \1 becomes \\1. Hours go in
    // bare.
    const Case cases[] = {
        {"schedule on",
         [](const ServiceManager& s) { return AgentSupervisor::applySchedule(true, 7, 19, s); },
         {"Set " + env + "TARNIX_SERVE_START 7", "Add " + env + "TARNIX_SERVE_START string 7",
          "Set " + env + "TARNIX_SERVE_END 19", "Add " + env + "TARNIX_SERVE_END string 19"}},
        {"schedule off",
         [](const ServiceManager& s) { return AgentSupervisor::applySchedule(false, 7, 19, s); },
         {"Delete " + env + "TARNIX_SERVE_START", "Delete " + env + "TARNIX_SERVE_END"}},
        {"model schedules",
         [](const ServiceManager& s) {
             return AgentSupervisor::applyModelSchedules(R"({"m":1})", s);
         },
         {"Set " + env + R"(TARNIX_MODEL_SCHEDULES "{\"m\":1}")",
          "Add " + env + R"(TARNIX_MODEL_SCHEDULES string "{\"m\":1}")"}},
        {"no model schedules",
         [](const ServiceManager& s) {
             return AgentSupervisor::applyModelSchedules(std::nullopt, s);
         },
         {"Delete " + env + "TARNIX_MODEL_SCHEDULES"}},
        {"network",
         [](const ServiceManager& s) {
             return AgentSupervisor::applyNetworkConfig("https://c", "wss://a", s);
         },
         {"Set " + env + "TARNIX_CONSOLE \"https://c\"",
          "Add " + env + "TARNIX_CONSOLE string \"https://c\"",
          "Set " + env + "TARNIX_ADVISOR \"wss://a\"",
          "Add " + env + "TARNIX_ADVISOR string \"wss://a\""}},
        {"machine label with quotes and spaces",
         [](const ServiceManager& s) {
             return AgentSupervisor::applyMachineLabel(R"(My "Mac" \1)", s);
         },
         {"Set " + env + R"(TARNIX_MACHINE_LABEL "My \"Mac\" \\1")",
          "Add " + env + R"(TARNIX_MACHINE_LABEL string "My \"Mac\" \\1")"}},
        {"empty machine label",
         [](const ServiceManager& s) { return AgentSupervisor::applyMachineLabel("", s); },
         {"Delete " + env + "TARNIX_MACHINE_LABEL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(plist);
        QFile::remove(home.file("tools.log"));
        EXPECT_EQ(runTask(c.apply(launchd)), true);
        EXPECT_TRUE(calls().isEmpty()) << "no property list, no tool";
        install();
        EXPECT_EQ(runTask(c.apply(launchd)), true);
        QStringList expected;
        // The edits of a case all come before a single bounce, so the service is not started again
        // with only half of them.
        for (const QString& command : c.edits)
            expected.append(edit(command));
        EXPECT_EQ(calls(), expected + bounce());
    }
}

TEST_F(LaunchdModeTest, MissingLaunchctlIsLoggedAndReadsAsNotServing) {
    install();
    ToolPaths tools = Paths::tools();
    tools.launchctl = home.file("tools/no-launchctl");
    Paths::setTools(tools);
    EXPECT_EQ(runTask(launchd.serving()), std::make_optional(std::optional<bool>()));
    EXPECT_EQ(runTask(launchd.bounce()), false);
    // The one line is the query's. The bounce fails too but reports that through its false alone.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("tarnix: launchctl print " + service + " failed: "));
}

TEST_F(LaunchdModeTest, SupervisorInLaunchAgentModeNeverLaunchesAChild) {
    install();
    agent("exec sleep 60\n");
    AgentSupervisor::Options options = fastOptions();
    options.serviceManager = &launchd;
    AgentSupervisor supervisor(options);
    home.write("print", "state = running\n");
    ASSERT_TRUE(runTask(supervisor.start()));
    EXPECT_TRUE(supervisor.isServing());
    // Must not boot the service out: the first bootout in the list below belongs to the bounce.
    supervisor.stopSynchronously();
    UserDefaults().setText(Settings::Key::machineLabel, " \t ");
    ASSERT_TRUE(runTask(supervisor.applyMachineNameAndReconnect()));
    QStringList withoutQueries = calls();
    // The number of queries is not fixed, as isServing() asks in the background, so they are taken
    // out before the exact comparison.
    EXPECT_GE(withoutQueries.removeAll("launchctl print " + service), 2);
    EXPECT_EQ(
        withoutQueries,
        (QStringList{"launchctl enable " + service, "launchctl bootstrap " + domain + " " + plist,
                     "launchctl kickstart -k " + service,
                     edit("Delete :EnvironmentVariables:TARNIX_MACHINE_LABEL")} +
         bounce()));
    EXPECT_TRUE(launches().isEmpty());
}
