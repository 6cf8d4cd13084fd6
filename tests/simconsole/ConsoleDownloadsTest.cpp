/*
 * Covers what the console offers for download, namely the version policy, the app archive and the
 * uninstall script, and how the console program itself starts and stops. The uninstall script is
 * fetched and really run by /bin/sh against a made-up installation in a temporary home, then
 * judged by the files that are left and by whether the key still works. Overrides of policy and
 * archive go through /control, as with the other endpoints. The last tests start processes
 * directly, because they are about exit codes and a client that is left waiting.
 */
#include "RunTask.h"
#include "SimulatorConsole.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

namespace {

const QByteArray key = "test-key";

QJsonObject json(const SimulatorConsole::Reply& reply) {
    return QJsonDocument::fromJson(reply.body).object();
}

struct ShellRun {
    // Stays at -1 when the shell did not start or ran out of time, so a check for 0 fails in both
    // cases.
    int exitCode = -1;
    QByteArray output;
};

// Runs a script through /bin/sh with the test's private home.
ShellRun runShell(const QByteArray& script, const QStringList& arguments = {},
                  const QMap<QString, QString>& environment = {}) {
    QProcess shell;
    // Starts from the test's own environment and lets the given entries win, so one variable such
    // as PATH can be replaced without losing the rest.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    shell.setProcessEnvironment(env);
    // Puts standard output and error into one stream, so a search for a leaked key covers both.
    shell.setProcessChannelMode(QProcess::MergedChannels);
    // No script file is named, so the shell reads its commands from standard input. The arguments
    // are for the shell itself, for example -n.
    shell.start(QStringLiteral("/bin/sh"), arguments);
    if (!shell.waitForStarted(5000)) return {};
    shell.write(script);
    // Signals the end of the script. Without it the shell would wait for more commands until the
    // time limit below.
    shell.closeWriteChannel();
    if (!shell.waitForFinished(20000)) {
        shell.kill();
        // Collects the killed process before the QProcess object is destroyed.
        shell.waitForFinished(1000);
        return {};
    }
    return {shell.exitCode(), shell.readAll()};
}

class ConsoleDownloads : public ::testing::Test {
protected:
    TempHome home;
    SimulatorConsole console{{QStringLiteral("--api-key"), QString::fromLatin1(key)}};

    void SetUp() override { ASSERT_TRUE(console.running()); }

    // A provider installation in the private home: state, agent and user unit.
    void installProvider(const QByteArray& apiKey) const {
        // The key goes into the JSON text as it is, so it must not contain a quote or a backslash.
        home.write(".tarnix/session.json",
                   R"({"did":"did:plc:sim","handle":"sim.test","apiKey":")" + apiKey +
                       R"(","apiBase":")" + console.baseUrl().toUtf8() + "\"}");
        home.write(".local/bin/tarnix", "#!/bin/sh\n");
        home.write(".config/systemd/user/dev.tarnix.provider.service", "[Service]\n");
        home.write(".config/systemd/user/dev.tarnix.provider.service.d/env.conf", "[Service]\n");
        // Sits next to the agent's binary to show that the script removes the one file and not the
        // folder's other content.
        home.write(".local/bin/keep", "other program\n");
    }
    bool providerGone() const {
        // QFile::exists is also true for directories, so this covers .tarnix and the unit's .d
        // folder. One path left behind is enough to return false.
        return !QFile::exists(home.file(".tarnix")) &&
               !QFile::exists(home.file(".local/bin/tarnix")) &&
               !QFile::exists(home.file(".config/systemd/user/dev.tarnix.provider.service")) &&
               !QFile::exists(home.file(".config/systemd/user/dev.tarnix.provider.service.d"));
    }
};

TEST_F(ConsoleDownloads, PolicyDefaultsAndOverrides) {
    auto reply = console.get("/agent/policy");
    EXPECT_EQ(reply.status, 200);
    // There is no notice member by default; it appears only after control sets one.
    EXPECT_EQ(json(reply), (QJsonObject{{"latest", "0.1.0"}, {"minSupported", "0.0.0"}}));

    ASSERT_EQ(console
                  .post("/control/policy", {{"latest", "v1.4.0"},
                                            {"minSupported", "1.0"},
                                            {"notice", "Maintenance at noon"}})
                  .status,
              200);
    EXPECT_EQ(json(console.get("/agent/policy")), (QJsonObject{{"latest", "v1.4.0"},
                                                               {"minSupported", "1.0"},
                                                               {"notice", "Maintenance at noon"}}));

    ASSERT_EQ(console.post("/control/policy", {{"status", 503}}).status, 200);
    EXPECT_EQ(console.get("/agent/policy").status, 503);

    // The raw body is sent byte for byte, which allows a policy with a number as its version. The
    // status is 200 again, so the 503 did not outlive this call.
    ASSERT_EQ(console.post("/control/policy", {{"rawBody", R"({"latest":7})"}}).status, 200);
    reply = console.get("/agent/policy");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, R"({"latest":7})");

    ASSERT_EQ(console.post("/control/policy", QJsonObject{}).status, 200);
    EXPECT_EQ(json(console.get("/agent/policy")).value("latest").toString(), "0.1.0");
}

TEST_F(ConsoleDownloads, AppArchiveIsServedOnlyWhenSet) {
    EXPECT_EQ(console.get("/agent/app").status, 404);

    // The length is needed for the zero byte near the end: 2 for "PK", 2 control bytes, 9 for "zip
    // bytes", then the zero and 0xff make 15.
    const QByteArray archive("PK\x03\x04zip bytes\0\xff", 15);
    home.write("tarnix.app.zip", archive);
    ASSERT_EQ(console.post("/control/app", {{"path", home.file("tarnix.app.zip")}}).status, 200);
    const auto served = console.get("/agent/app");
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, archive);

    // The file exists, so the 503 can only come from the override.
    ASSERT_EQ(console.post("/control/app", {{"path", home.file("tarnix.app.zip")}, {"status", 503}})
                  .status,
              200);
    EXPECT_EQ(console.get("/agent/app").status, 503);

    // Control accepts a path to a file that does not exist; it is the download that answers 404.
    ASSERT_EQ(console.post("/control/app", {{"path", home.file("missing.zip")}}).status, 200);
    EXPECT_EQ(console.get("/agent/app").status, 404);
}

TEST(ConsoleDownloadsStart, AppArchiveFromTheCommandLineSurvivesReset) {
    TempHome home;
    home.write("app.zip", "zip");
    SimulatorConsole console({QStringLiteral("--app-archive"), home.file("app.zip")});
    ASSERT_TRUE(console.running());
    // Makes the download fail first, so the 200 after the reset shows that the archive given at
    // start-up was restored.
    ASSERT_EQ(console.post("/control/app", {{"status", 500}}).status, 200);
    ASSERT_EQ(console.post("/control/reset", {}).status, 200);
    const auto served = console.get("/agent/app");
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, "zip");
}

TEST_F(ConsoleDownloads, UninstallScriptParsesAndRemovesTheProvider) {
    const auto script = console.get("/agent/uninstall");
    ASSERT_EQ(script.status, 200);
    EXPECT_TRUE(script.body.startsWith("#!/bin/sh\n"));
    // With -n the shell only parses the script and runs nothing, which catches syntax errors
    // before anything is removed.
    EXPECT_EQ(runShell(script.body, {QStringLiteral("-n")}).exitCode, 0);

    installProvider(key);
    const ShellRun run = runShell(script.body);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(providerGone());
    EXPECT_TRUE(QFile::exists(home.file(".local/bin/keep")));
    // The key still works, so removing the files alone does not deregister the account.
    EXPECT_EQ(console.get("/api/agent/status", key).status, 200) << "no unpairing unless asked";
}

TEST_F(ConsoleDownloads, UninstallScriptDeregistersWhenAsked) {
    installProvider(key);
    // TARNIX_UNPAIR=1 is what asks the script to deregister as well.
    const ShellRun run = runShell(console.get("/agent/uninstall").body, {},
                                  {{QStringLiteral("TARNIX_UNPAIR"), QStringLiteral("1")}});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(providerGone());
    // A 401 proves that the script's request reached this console with the right key.
    EXPECT_EQ(console.get("/api/agent/status", key).status, 401);
    EXPECT_FALSE(run.output.contains(key)) << "the key is never printed";
}

TEST(ConsoleDownloadsQuoting, UninstallScriptKeepsHostileTextInert) {
    TempHome home;
    // A quote in the base URL and shell syntax in the session key must stay plain text.
    const QString base = QStringLiteral("http://127.0.0.1:9/a'b$(touch pwned-url)");
    SimulatorConsole console({QStringLiteral("--public-url"), base});
    ASSERT_TRUE(console.running());
    // Stands in for curl: it stores its standard input in curl-config and its arguments, one per
    // line, in curl-args, so the test can see what would have been sent and by which route.
    const QString fakeCurl = home.script(
        "bin/curl", "cat > \"$HOME/curl-config\"\nprintf '%s\\n' \"$@\" > \"$HOME/curl-args\"\n");
    const QString path = QFileInfo(fakeCurl).absolutePath() + ":" + qEnvironmentVariable("PATH");
    const QMap<QString, QString> unpair{{QStringLiteral("TARNIX_UNPAIR"), QStringLiteral("1")},
                                        {QStringLiteral("PATH"), path}};
    const QByteArray script = console.get("/agent/uninstall").body;

    home.write(".tarnix/session.json", R"({"did":"d","handle":"h","apiKey":"good-key"})");
    ShellRun run = runShell(script, {}, unpair);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // Splitting by line compares whole arguments, so the address must arrive as one argument with
    // its quote and "$(" unchanged.
    EXPECT_TRUE(
        home.read("curl-args").split('\n').contains(base.toUtf8() + "/api/agent/deregister"))
        << home.read("curl-args").toStdString();
    EXPECT_FALSE(home.read("curl-args").contains("good-key"))
        << "the key stays off the command line";
    // The key reaches curl on standard input, since arguments can be seen in the process list.
    EXPECT_TRUE(home.read("curl-config").contains("Authorization: Bearer good-key"));

    // Removes the record of the first run, so the file's absence later means that the second run
    // did not call curl.
    QFile::remove(home.file("curl-args"));
    // The raw string needs the json delimiter because the text contains a closing parenthesis
    // followed by a quote, which would end a plain one.
    home.write(".tarnix/session.json",
               R"json({"did":"d","handle":"h","apiKey":"k$(touch pwned-key)"})json");
    run = runShell(script, {}, unpair);
    // A malformed key only skips the request; the uninstall itself still ends with success.
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(QFile::exists(home.file("curl-args"))) << "a malformed key is not sent";
    // An executed touch would leave pwned-url or pwned-key in whichever folder the script was in
    // at that moment, so both the home and the current folder are searched.
    EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral("pwned*")}).isEmpty());
    EXPECT_TRUE(QDir::current().entryList({QStringLiteral("pwned*")}).isEmpty());
}

TEST(ConsoleProgram, RefusesHostsBeyondLoopbackAndBadOptions) {
    TempHome home;
    // In turn: an address that listens on all interfaces, a port above 65535, an unknown option, a
    // negative lifetime (0 is allowed), and an option without its value.
    const QStringList bad[] = {{"--host", "0.0.0.0"},
                               {"--port", "70000"},
                               {"--bogus", "1"},
                               {"--code-ttl-ms", "-5"},
                               {"--api-key"}};
    for (const QStringList& arguments : bad) {
        QProcess process;
        process.start(SimulatorConsole::executable(), arguments);
        // A console that accepted the arguments would keep running, so the time limit turns that
        // into a failure.
        ASSERT_TRUE(process.waitForFinished(10000)) << arguments.join(' ').toStdString();
        EXPECT_EQ(process.exitCode(), 2) << arguments.join(' ').toStdString();
        // Standard output must stay empty on a refusal; the explanation goes to standard error.
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        EXPECT_FALSE(process.readAllStandardError().isEmpty());
    }
}

TEST(ConsoleProgram, StopsCleanlyOnTerminateEvenWithAnAnswerWaiting) {
    TempHome home;
    SimulatorConsole console({QStringLiteral("--api-key"), QString::fromLatin1(key)});
    ASSERT_TRUE(console.running());
    // Ten minutes is far longer than any limit in this test, so the answer is sure to be
    // outstanding when the console is told to stop.
    ASSERT_EQ(console.post("/control/status", {{"delayMs", 600000}}).status, 200);

    // A client waiting for the delayed answer holds one of the console's workers.
    QProcess waiting;
    // A separate process waits for the answer, which leaves the test free to go on.
    waiting.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-H"),
                                           QStringLiteral("Authorization: Bearer test-key"),
                                           console.baseUrl() + "/api/agent/status"});
    ASSERT_TRUE(waiting.waitForStarted(5000));
    // Requests are counted before their delayed answer is sent, so a count of 1 means that the
    // client is being held. Stopping earlier could miss it and test an idle console.
    ASSERT_TRUE(waitUntil([&] {
        const auto requests = json(console.get("/control/state")).value("requests").toObject();
        return requests.value("GET /api/agent/status").toInt() == 1;
    }));

    EXPECT_TRUE(console.stop());
    // The client ends within ten seconds instead of ten minutes, so stopping the console also
    // releases the connection it was holding.
    EXPECT_TRUE(waiting.waitForFinished(10000));
}

} // namespace
