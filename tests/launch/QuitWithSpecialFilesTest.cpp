#include "core/base/Settings.h"
#include "core/base/UserDefaults.h"
#include "RunTask.h"
#include "SpecialFiles.h"
#include "TempHome.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>

using namespace std::chrono_literals;

// With a FIFO at the agent's stderr log and at the earnings history, the application still
// starts the agent, keeps answering, and quits on SIGTERM within the stop grace.
TEST(QuitWithSpecialFiles, AFifoAtTheLogsNeverHoldsTheApplication) {
    TempHome home;
    UserDefaults().setText(Settings::Key::consoleBaseUrl, QStringLiteral("http://127.0.0.1:9"));
    home.write(".tarnix/session.json", R"({"did":"did:plc:abc","handle":"a.example"})");
    const QString agent =
        home.script("agent/tarnix", "echo 'starting' >&2\necho 'more' >&2\ntouch \"$HOME/ready\"\n"
                                    "exec sleep 60\n");
    ASSERT_TRUE(
        SpecialFiles::make(SpecialFiles::Kind::fifo, home.file(".tarnix/logs/agent-stderr.log")));
    ASSERT_TRUE(SpecialFiles::make(SpecialFiles::Kind::fifo,
                                   home.file(".config/tarnix/earnings-history.tsv")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert("TARNIX_PROVIDER_BIN", agent);
    // Leaks at quit are the quit path's own tests' business.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(TARNIX_SHELL_BINARY), {});
    ASSERT_TRUE(app.waitForStarted());
    QByteArray errors;
    const bool agentWrote = waitUntil([&] {
        errors += app.readAllStandardError();
        return (QFile::exists(home.file("ready")) && errors.contains("more")) ||
               app.state() == QProcess::NotRunning;
    });
    ASSERT_TRUE(agentWrote) << errors.toStdString();
    ASSERT_EQ(app.state(), QProcess::Running) << errors.toStdString();

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    // The stop grace is 3 s; more than that is a hang that would need SIGKILL.
    const bool ended = app.waitForFinished(8000);
    if (!ended) app.kill();
    ASSERT_TRUE(ended) << "still running after SIGTERM";
    errors += app.readAllStandardError();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << errors.toStdString();
    EXPECT_EQ(errors.count("agent-stderr.log is not written: not a regular file"), 1)
        << errors.toStdString();
}
