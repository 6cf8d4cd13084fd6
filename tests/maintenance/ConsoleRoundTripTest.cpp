/*
 * Takes updating, bug reporting and uninstalling from end to end against a simulated console
 * started for each test. A test first makes its TempHome, then the console, and passes the
 * console's address to the code under test through a setting, a session file or an argument. The
 * console's /control paths prepare its answers beforehand and tell afterwards what reached it.
 * runTask gives an empty optional when its time limit passes, so a test checks that a value is
 * there before reading it.
 */
#include "BundleFixture.h"
#include "core/base/Settings.h"
#include "core/maintenance/Uninstaller.h"
#include "core/maintenance/Updater.h"
#include "core/supervision/AgentSupervisor.h"
#include "platform/SystemLog.h"
#include "RunTask.h"
#include "SimulatorConsole.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>

using namespace std::chrono_literals;
using BundleFixture::readFile;
using BundleFixture::writeFile;

// The whole maintenance path against the simulated console: the archive comes from the signing
// tool, the policy and the archive from the console, and the helper script really swaps.
namespace {

const QByteArray apiKey = "k-maintenance";

// Blocks until the tool ends and returns its exit code. QProcess::execute answers -2 when the
// program cannot start, so the expected failures below mean a refusal only because earlier calls
// of the same tool had to return 0.
int tool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral(TARNIX_SIGN_BUNDLE), arguments);
}

// Needs a running console, since the session stores its base URL. The key is the one the console
// is started with, so requests made under this session are accepted.
void signIn(const TempHome& home, const SimulatorConsole& console) {
    home.write(".tarnix/session.json",
               QJsonDocument(QJsonObject{{"did", "did:plc:sim"},
                                         {"handle", "sim.test"},
                                         {"apiKey", QString::fromLatin1(apiKey)},
                                         {"apiBase", console.baseUrl()}})
                   .toJson());
}

TEST(ConsoleRoundTrip, NewerSignedBuildIsOfferedInstalledAndRelaunched) {
    TempHome home;
    SimulatorConsole console;
    ASSERT_TRUE(console.running());
    // The updater finds the console through this setting; none of the config fields filled in
    // below carries its address.
    UserDefaults().setText(Settings::Key::consoleBaseUrl, console.baseUrl());

    const QString bundle = home.file("release/prefix");
    const QString zip = home.file("release/tarnix.app.zip");
    BundleFixture::makeBundle(bundle);
    // The new program leaves a mark beside its own bin folder, so the file shows up wherever the
    // swap has put the build. It has to be written before signing, because a file changed
    // afterwards makes the signature fail.
    writeFile(bundle + "/bin/tarnix-shell",
              "#!/bin/sh\ntouch \"$(dirname \"$0\")/../relaunched\"\n", true);
    QDir().mkpath(home.file("release"));
    QDir().mkpath(home.file("keys"));
    // The private key stays in release, while the public half goes to the folder that the updater
    // is later told to trust.
    ASSERT_EQ(tool({"keygen", home.file("release/key.pem"), home.file("keys/release.pem")}), 0);
    // The signed version must be above the running 1.0.0, or the updater refuses the archive as
    // not newer.
    ASSERT_EQ(tool({"sign", home.file("release/key.pem"), bundle, "9.0.0"}), 0);
    ASSERT_EQ(tool({"pack", bundle, zip}), 0);
    EXPECT_NE(tool({"sign", home.file("release/missing.pem"), bundle, "9.0.0"}), 0);
    EXPECT_NE(tool({"sign", home.file("release/key.pem"), bundle}), 0) << "the version is required";

    // The policy says v9.0.0 and the bundle 9.0.0: a leading v does not count in comparisons, but
    // the status shows the policy's spelling.
    ASSERT_EQ(
        console
            .post("/control/policy",
                  {{"latest", "v9.0.0"}, {"minSupported", "0.0.1"}, {"notice", "Fresh build"}})
            .status,
        200);
    ASSERT_EQ(console.post("/control/app", {{"path", zip}}).status, 200);

    UpdaterConfig config;
    config.runningVersion = "1.0.0";
    config.workRoot = home.file("tmp");
    config.installLocation = home.file(".local/opt/tarnix");
    config.trustedKeysFolder = home.file("keys");
    config.systemTrustedKeysFolder = home.file("etc/tarnix/trusted-keys");
    // A process that has already ended, so the swap script does not wait for an application to
    // quit.
    config.processId = BundleFixture::exitedProcessId();
    // This shell does nothing, which leaves the work folder in place for the test to find swap.sh
    // and run it with the real shell.
    config.shell = home.script("fake-sh", "exit 0\n");
    // The old program leaves no mark, so a relaunched file can only come from the new build.
    writeFile(config.installLocation + "/bin/tarnix-shell", "#!/bin/sh\nexit 0\n", true);
    Updater updater(config);
    int terminations = 0;
    updater.setTerminateRequest([&] { ++terminations; });

    // Passing true starts an update only if it is required. 1.0.0 is above the minimum of 0.0.1,
    // so this one is merely offered.
    ASSERT_TRUE(runTask(updater.check(true), 5s));
    EXPECT_EQ(updater.status(), Updater::Status::available("v9.0.0"));
    EXPECT_EQ(updater.notice(), QStringLiteral("Fresh build"));
    ASSERT_TRUE(runTask(updater.apply(), 10s));
    ASSERT_EQ(terminations, 1) << updater.status().text.toStdString();

    // What the started helper does once the application has quit.
    const QStringList work = QDir(config.workRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(work.size(), 1);
    const QString workDir = QDir(config.workRoot).filePath(work[0]);
    EXPECT_EQ(QProcess::execute("/bin/sh", {workDir + "/swap.sh"}), 0);
    // The relaunched program may still be running when the script returns, so its mark is waited
    // for.
    EXPECT_TRUE(
        waitUntil([&] { return QFile::exists(config.installLocation + "/relaunched"); }, 5s));
    EXPECT_EQ(readFile(config.installLocation + "/share/tarnix/notes.txt"), "new build\n");
    EXPECT_FALSE(QFile::exists(workDir));
}

TEST(ConsoleRoundTrip, BugReportFromTheAgentReachesTheConsoleOrStaysLocal) {
    TempHome home;
    SimulatorConsole console({"--api-key", QString::fromLatin1(apiKey)});
    ASSERT_TRUE(console.running());
    qputenv("TARNIX_PROVIDER_BIN", TARNIX_SIMULATED_AGENT);
    // A failed ASSERT returns from the test early; the guard still removes the variable, so later
    // tests don't inherit it.
    const auto unsetAgent = qScopeGuard([] { qunsetenv("TARNIX_PROVIDER_BIN"); });
    home.write(".tarnix/agent.log", "served one job\n");
    AgentSupervisor supervisor;

    signIn(home, console);
    const auto ticket = runTask(supervisor.sendBugReport(QStringLiteral("it froze")), 20s);
    // The outer optional tells whether the task ended in time, the inner one whether it produced a
    // ticket or a location.
    ASSERT_TRUE(ticket.has_value());
    EXPECT_EQ(ticket->value, std::optional<QString>("T-1"));
    const QJsonArray reports =
        QJsonDocument::fromJson(console.get("/control/bug-reports").body)["reports"].toArray();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0]["note"].toString(), "it froze");
    EXPECT_EQ(reports[0]["contentType"].toString(), "application/gzip");
    const QStringList bundles =
        QDir(home.file(".tarnix/diag")).entryList({"*.tar.gz"}, QDir::Files);
    // The bundle stays on disk after a successful upload, so the size and hash the console reports
    // can be compared with the very bytes that were sent.
    ASSERT_EQ(bundles.size(), 1);
    const QByteArray bytes = readFile(home.file(".tarnix/diag/" + bundles[0]));
    EXPECT_EQ(reports[0]["size"].toInt(), bytes.size());
    EXPECT_EQ(reports[0]["sha256"].toString(),
              QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());

    // A key the console does not know: 401, and the new bundle's location instead.
    home.write(".tarnix/session.json",
               readFile(home.file(".tarnix/session.json")).replace(apiKey, "k-unknown"));
    const auto local = runTask(supervisor.sendBugReport(std::nullopt), 20s);
    ASSERT_TRUE(local.has_value() && local->value.has_value());
    EXPECT_TRUE(local->value->startsWith("file://" + home.file(".tarnix/diag/tarnix-diag-")))
        << local->value->toStdString();
    // The failed report adds a second bundle and leaves the first in place.
    EXPECT_EQ(QDir(home.file(".tarnix/diag")).entryList({"*.tar.gz"}, QDir::Files).size(), 2);
}

TEST(ConsoleRoundTrip, UninstallRunsTheConsolesScript) {
    TempHome home;
    SimulatorConsole console({"--api-key", QString::fromLatin1(apiKey)});
    ASSERT_TRUE(console.running());
    signIn(home, console);
    // Together with the session file this fills the folder that the script must remove; the next
    // line adds the program outside it.
    home.write(".tarnix/last-served-at", "");
    home.write(".local/bin/tarnix", "#!/bin/sh\n");

    QStringList log;
    SystemLog::setSink([&log](const QString& line) { log.append(line); });
    const auto script = runTask(Uninstaller::fetch(console.baseUrl()), 20s);
    // An empty script means the fetch ran out of time; a script without text carries the reason in
    // failure.
    ASSERT_TRUE(script && script->text) << (script ? script->failure.toStdString() : "hung");
    const auto failure = runTask(Uninstaller::run(*script->text), 20s);
    SystemLog::setSink({});
    ASSERT_TRUE(failure.has_value());
    // The task finished, and its own answer is empty: no failure reason means success.
    EXPECT_EQ(*failure, std::nullopt);
    EXPECT_TRUE(log.join('\n').contains("provider removed")) << log.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(home.file(".tarnix")));
    EXPECT_FALSE(QFile::exists(home.file(".local/bin/tarnix")));
}

} // namespace
