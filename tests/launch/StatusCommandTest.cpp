/*
 * Runs the built shell binary as a child process with --status, first with no other copy running
 * and then beside one, and compares exit codes and output. The children inherit this process's
 * environment apart from the display variables. The status helper waits for its child to end,
 * whereas the long-running copy is started by hand, must have printed its menu before it is asked,
 * and is ended with SIGTERM.
 */
#include "core/base/Settings.h"
#include "core/base/UserDefaults.h"
#include "RunTask.h"
#include "TempHome.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// No display at all, as over SSH: the status must not need one.
QProcessEnvironment headless() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // In a build with AddressSanitizer, a leak reported at exit would replace the exit code the
    // tests compare.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    return env;
}

// The code stays at -1 when the child had to be killed, which no expectation accepts.
struct Outcome {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Outcome status(const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(headless());
    process.start(QStringLiteral(TARNIX_SHELL_BINARY), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        // The second wait collects the killed child, so the QProcess is not destroyed while it
        // still runs.
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

TEST(StatusCommand, AnswersFromTheFilesThenFromTheRunningCopy) {
    TempHome home;
    UserDefaults().setText(Settings::Key::consoleBaseUrl, QStringLiteral("http://127.0.0.1:9"));
    UserDefaults().setWholeNumber(Settings::Key::cachedCredits24h, 42);
    home.write(".tarnix/session.json",
               R"({"did":"did:plc:a","handle":"a.test","apiKey":"sk-never-shown"})");

    const Outcome offline = status({"--status", "--json"});
    ASSERT_EQ(offline.code, 1) << offline.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(offline.out).object();
    EXPECT_EQ(json.value("state").toString(), "shellNotRunning");
    EXPECT_EQ(json.value("handle").toString(), "a.test");
    EXPECT_EQ(json.value("earnings24h").toInt(), 42);
    EXPECT_FALSE(offline.out.contains("sk-never-shown"));
    EXPECT_FALSE(QFile::exists(home.file(".tarnix/logs/agent-stderr.log")))
        << "asking for the status starts no agent";

    const Outcome text = status({"--status"});
    EXPECT_EQ(text.code, 1);
    EXPECT_TRUE(text.out.contains("Signed in as:    a.test")) << text.out.toStdString();

    // A running copy, signed out so that it starts no agent, answers for itself.
    home.write(".tarnix/session.json", "");
    QProcess app;
    app.setProcessEnvironment(headless());
    app.start(QStringLiteral(TARNIX_SHELL_BINARY), {});
    ASSERT_TRUE(app.waitForStarted());
    QByteArray menu;
    ASSERT_TRUE(waitUntil([&] {
        // Output arrives in pieces and the text may be split between two reads, so it is collected
        // rather than searched piece by piece.
        menu += app.readAllStandardOutput();
        return menu.contains("Welcome to Tarnix");
    }));
    const Outcome live = status({"--status", "--json"});
    // The exit code is 1 for a signed-out copy too, so only the JSON tells the two situations
    // apart.
    EXPECT_EQ(live.code, 1) << live.err.toStdString();
    const QJsonObject answer = QJsonDocument::fromJson(live.out).object();
    EXPECT_TRUE(answer.value("instanceRunning").toBool()) << live.out.toStdString();
    EXPECT_EQ(answer.value("state").toString(), "signedOut");
    EXPECT_EQ(app.state(), QProcess::Running) << "the running copy stays";

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(10000));
}
