#include "RunTask.h"
#include "TempHome.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QDir>
#include <QProcess>

using namespace std::chrono_literals;

namespace {

// The agent: serving writes its id to $HOME/serve.pid and runs until signalled; every other
// command succeeds at once.
const QByteArray standInAgent = R"(case "$*" in
"agent serve"*) echo $$ >>"$HOME/serve.pid" ;;
*) exit 0 ;;
esac
while :; do sleep 0.2; done
)";

// As cron or a su shell start it: no display and no runtime folder, each launch with a
// temporary folder of its own.
QProcessEnvironment cronLike(const TempHome& home, const QString& tmp) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        env.remove(QString::fromLatin1(name));
    env.insert("TMPDIR", home.file(tmp));
    env.insert("TARNIX_PROVIDER_BIN", home.script("bin/tarnix", standInAgent));
    env.insert("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0");
    QDir().mkpath(home.file(tmp));
    return env;
}

} // namespace

// A second launch with another TMPDIR and no runtime folder finds the running copy, hands it
// the request and leaves; the first keeps running, and so does its agent.
TEST(SingleCopy, ALaunchWithAnotherTempFolderLeavesTheRunningCopyAndItsAgent) {
    TempHome home;
    // Nothing on the network: the console is a closed loopback port.
    home.write(".config/tarnix/TarnixShell.json",
               R"({"consoleBaseUrl": "http://127.0.0.1:9", "onboardingSeen": true,
                   "advisorUrl": "ws://127.0.0.1:9/v1/agent",
                   "inferenceModels": "mlx-community/Qwen2.5-0.5B-Instruct-4bit"})");
    home.write(
        ".tarnix/session.json",
        R"({"did":"did:plc:s","handle":"s.test","apiKey":"k-s","apiBase":"http://127.0.0.1:9"})");
    QProcess first;
    first.setProcessEnvironment(cronLike(home, "tmp-first"));
    first.start(QStringLiteral(TARNIX_SHELL_BINARY), {});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return !home.read("serve.pid").isEmpty(); }, 30s))
        << first.readAllStandardError().toStdString();
    const QByteArray agent = home.read("serve.pid");

    for (const QStringList& arguments : {QStringList(), QStringList{"--settings"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess second;
        second.setProcessEnvironment(cronLike(home, "tmp-second"));
        second.start(QStringLiteral(TARNIX_SHELL_BINARY), arguments);
        ASSERT_TRUE(second.waitForFinished(30000)) << "a second copy runs";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(second.readAllStandardError(), "") << "the running copy answered";
    }
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(home.read("serve.pid"), agent) << "the agent was not restarted";
    EXPECT_EQ(::kill(static_cast<pid_t>(agent.trimmed().toLongLong()), 0), 0) << "nor reaped";

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
}
