/*
 * Runs the built application as a separate process with --status and checks its output and exit
 * code. Each test first fills a temporary home, which the child finds through the inherited
 * environment. With no copy running the answer is built from the files there; otherwise it comes
 * from the running copy over a local socket, whose name the last test takes for a listener of its
 * own. Code 1 goes with a status that was told but is not serving, code 2 with one that could not
 * be told.
 */
#include "core/base/Settings.h"
#include "core/base/UserDefaults.h"
#include "platform/SingleInstance.h"
#include "RunTask.h"
#include "TempHome.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>

namespace {

// No display at all, as over SSH: the status must not need one.
QProcessEnvironment headless() {
    // The environment is copied at each call, so a test must create its TempHome first.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // In a build with AddressSanitizer a leak changes the exit code, so the exit code checks cover
    // leaks too.
    env.insert("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0");
    return env;
}

struct Outcome {
    // A process exit code lies between 0 and 255, so -1 can only mean a command that was killed
    // for taking too long.
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Blocks without turning this process's event loop, so it suits only requests that something
// outside the test process answers.
Outcome status(const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(headless());
    process.start(QStringLiteral(TARNIX_SHELL_BINARY), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

TEST(StatusCommand, AnswersFromTheFilesThenFromTheRunningCopy) {
    TempHome home;
    UserDefaults().setText(Settings::Key::consoleBaseUrl, QStringLiteral("http://127.0.0.1:9"));
    // The console address is a closed port, so the earnings can only come from this cached number:
    // 42 here is read back as earnings24h below.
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
        // Each read empties the pipe and may end in mid-text, so the pieces are gathered before
        // searching. The printed menu shows that the copy is up.
        menu += app.readAllStandardOutput();
        return menu.contains("Welcome to Tarnix");
    }));
    // The same command as the offline one; only the running copy and the emptied session differ,
    // which turns shellNotRunning into signedOut.
    const Outcome live = status({"--status", "--json"});
    EXPECT_EQ(live.code, 1) << live.err.toStdString();
    const QJsonObject answer = QJsonDocument::fromJson(live.out).object();
    EXPECT_TRUE(answer.value("instanceRunning").toBool()) << live.out.toStdString();
    EXPECT_EQ(answer.value("state").toString(), "signedOut");
    EXPECT_EQ(app.state(), QProcess::Running) << "the running copy stays";

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(10000));
}

// A handle that holds an escape sequence and a line of its own stays on its line, shown.
TEST(StatusCommand, AForgedHandleStaysOnItsLine) {
    TempHome home;
    UserDefaults().setText(Settings::Key::consoleBaseUrl, QStringLiteral("http://127.0.0.1:9"));
    // The raw string leaves the escapes to the JSON parser, so the handle the application reads
    // holds a real escape character and a real line break, followed by a false Serving line.
    home.write(".tarnix/session.json",
               R"({"did":"did:plc:m","handle":"m\u001b[2J\nServing:         yes — Serving"})");

    const Outcome text = status({"--status"});
    EXPECT_EQ(text.code, 1) << text.err.toStdString();
    EXPECT_FALSE(text.out.contains('\x1b'));
    // A raw line break from the handle would make this count 2.
    EXPECT_EQ(text.out.count("\nServing:"), 1) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("Signed in as:    m␛[2J␊Serving:         yes — Serving\n"))
        << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("\nServing:         no — "));

    const Outcome json = status({"--status", "--json"});
    QJsonParseError error;
    const QJsonObject parsed = QJsonDocument::fromJson(json.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
    // JSON output carries the handle unchanged, since its own escaping already keeps control
    // characters off the line.
    EXPECT_EQ(parsed.value("handle").toString(),
              QStringLiteral("m\x1b[2J\nServing:         yes — Serving"));
    EXPECT_EQ(json.out.count('\n'), 1) << "one document on one line";
}

// A listener that trickles its answer a byte at a time: the request ends at its deadline with
// a message that says so, and the exit code for a status that could not be told.
TEST(StatusCommand, AnAnswerThatNeverEndsIsCutAtTheDeadline) {
    TempHome home;
    QLocalServer listener;
    // Listening under the running copy's name before the command starts makes the command take
    // this test for that copy.
    ASSERT_TRUE(listener.listen(SingleInstance::defaultName()));
    QList<QLocalSocket*> clients;
    QObject::connect(&listener, &QLocalServer::newConnection, [&] {
        // The socket is a child of the listener and is deleted with it, so the list only borrows
        // it.
        QLocalSocket* client = listener.nextPendingConnection();
        // A full first line, then an object that is opened and never closed: the reply begins well
        // but cannot be parsed as complete.
        client->write("tarnix-shell ok\n{");
        clients.append(client);
    });
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        for (QLocalSocket* client : clients)
            client->write(" ");
    });
    // A byte every 200 ms is about 25 within the 5 s limit, so a timeout that restarted with each
    // byte would never run out.
    drip.start(200);

    // The process is run by hand because the listener and the timer need this event loop, which
    // waitUntil turns and status() would block.
    QProcess process;
    process.setProcessEnvironment(headless());
    process.start(QStringLiteral(TARNIX_SHELL_BINARY), {"--status"});
    ASSERT_TRUE(process.waitForStarted());
    const bool ended = waitUntil([&] { return process.state() == QProcess::NotRunning; },
                                 std::chrono::seconds(30));
    drip.stop();
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    ASSERT_TRUE(ended) << "still waiting on the trickle";
    EXPECT_EQ(process.exitCode(), 2);
    const QByteArray err = process.readAllStandardError();
    EXPECT_TRUE(err.contains("did not answer the status request within 5 s")) << err.toStdString();
    // The part received before the deadline is dropped, not printed.
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}
