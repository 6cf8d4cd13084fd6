#include "core/base/Settings.h"
#include "core/base/UserDefaults.h"
#include "RunTask.h"
#include "TempHome.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QFile>
#include <QLocalServer>
#include <QProcess>

using namespace std::chrono_literals;

namespace {

// A display number nothing serves: no socket file and no abstract socket of that name.
QString unusedDisplay() {
    QFile unix("/proc/net/unix");
    const QByteArray sockets = unix.open(QIODevice::ReadOnly) ? unix.readAll() : QByteArray();
    for (int n = 99; n < 1000; ++n) {
        const QByteArray name = "/tmp/.X11-unix/X" + QByteArray::number(n);
        if (!QFile::exists(QString::fromLatin1(name)) && !sockets.contains(name + '\n') &&
            !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
    }
    return {};
}

} // namespace

TEST(UnreachableDisplay, TheAppFallsBackToTheTerminalAndQuitsOnSigterm) {
    const QString display = unusedDisplay();
    ASSERT_FALSE(display.isEmpty());
    TempHome home;
    // Nothing on the network: the console is a closed loopback port.
    UserDefaults().setText(Settings::Key::consoleBaseUrl, QStringLiteral("http://127.0.0.1:9"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.insert("DISPLAY", display);
    // Quitting this early, libdbus leaves one buffer behind; leaks at quit are the quit
    // tests' business, not what this case is about.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(TARNIX_SHELL_BINARY), {});
    ASSERT_TRUE(app.waitForStarted());
    QByteArray out;
    const bool menuShown = waitUntil([&] {
        out += app.readAllStandardOutput();
        return out.contains("Welcome to Tarnix") || app.state() == QProcess::NotRunning;
    });
    ASSERT_TRUE(menuShown);
    ASSERT_EQ(app.state(), QProcess::Running)
        << "exited with " << app.exitCode() << ": " << app.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("Welcome to Tarnix")) << out.toStdString();

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(10000));
    const QString errors = QString::fromUtf8(app.readAllStandardError());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << errors.toStdString();
    EXPECT_EQ(errors.count("display unreachable (DISPLAY=" + display + "); using the terminal"), 1)
        << errors.toStdString();
}

// A Wayland socket that answers without a compositor behind it, and no X display: one log
// line and the terminal, never Qt's abort.
TEST(UnreachableDisplay, AWaylandSocketWithoutACompositorFallsBackToTheTerminal) {
    TempHome home;
    UserDefaults().setText(Settings::Key::consoleBaseUrl, QStringLiteral("http://127.0.0.1:9"));
    QLocalServer silent;
    const QString socket = home.path() + QStringLiteral("/wayland-9");
    ASSERT_TRUE(silent.listen(socket));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "XDG_SESSION_TYPE"})
        env.remove(name);
    env.insert("WAYLAND_DISPLAY", socket);
    env.insert("XDG_SESSION_TYPE", "wayland");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(TARNIX_SHELL_BINARY), {});
    ASSERT_TRUE(app.waitForStarted());
    QByteArray out;
    ASSERT_TRUE(waitUntil([&] {
        out += app.readAllStandardOutput();
        return out.contains("Welcome to Tarnix") || app.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(app.state(), QProcess::Running)
        << "exit status " << app.exitStatus() << " code " << app.exitCode() << ": "
        << app.readAllStandardError().toStdString();

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(10000));
    const QString errors = QString::fromUtf8(app.readAllStandardError());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(
        errors.count("display unreachable (WAYLAND_DISPLAY=" + socket + "); using the terminal"), 1)
        << errors.toStdString();
}

// Asked for help or the version, the application answers and leaves before it looks for a
// display or another running copy; anything it does not know ends it the same way, with one
// line on standard error and the usage exit status.
TEST(UnreachableDisplay, OptionsAreAnsweredWithoutStartingAnything) {
    const QString display = unusedDisplay();
    ASSERT_FALSE(display.isEmpty());
    TempHome home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.insert("DISPLAY", display);
    const QByteArray version = "tarnix-shell " TARNIX_VERSION "\n";
    const QByteArray help = "Usage: tarnix-shell [options] [command [arguments]]\n";
    const auto unknown = [](const char* what) {
        return "tarnix-shell: " + QByteArray(what) + " Try 'tarnix-shell --help'.\n";
    };
    const struct {
        QStringList arguments;
        int code;
        QByteArray out;
        QByteArray err;
    } cases[] = {
        {{"--version"}, 0, version, ""},
        {{"-v"}, 0, version, ""},
        {{"--help"}, 0, help, ""},
        {{"-h"}, 0, help, ""},
        {{"--settings", "--help"}, 0, help, ""},
        // Qt's own, as a session manager's restore passes them.
        {{"-session", "1234abcd", "--version"}, 0, version, ""},
        {{"-platform", "offscreen", "-reverse", "-v"}, 0, version, ""},
        {{"--frobnicate"}, 2, "", unknown("Unknown option 'frobnicate'.")},
        {{"-x"}, 2, "", unknown("Unknown option 'x'.")},
        {{"--settings=yes"}, 2, "", unknown("Unexpected value after '--settings'.")},
        {{"--status", "--verbose"}, 2, "", unknown("Unknown option 'verbose'.")},
        {{"--help", "--frobnicate"}, 2, "", unknown("Unknown option 'frobnicate'.")},
        {{"frobnicate"},
         2,
         "",
         "tarnix-shell: unknown command 'frobnicate'. Try 'tarnix-shell "
         "--help'.\n"},
        {{"--", "--help"},
         2,
         "",
         "tarnix-shell: unknown command '--help'. Try 'tarnix-shell "
         "--help'.\n"},
        {{"--json"}, 2, "", unknown("--json goes with --status.")},
        // A command's words are its own: the command refuses what it does not take.
        {{"--settings", "status", "--frobnicate"},
         2,
         "",
         "tarnix-shell: unknown option --frobnicate for status\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(TARNIX_SHELL_BINARY), c.arguments);
        ASSERT_TRUE(app.waitForFinished(10000));
        const QByteArray out = app.readAllStandardOutput();
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), c.code);
        if (c.out.isEmpty()) {
            EXPECT_EQ(out, "");
        } else {
            EXPECT_TRUE(out.startsWith(c.out)) << out.toStdString();
        }
        EXPECT_EQ(app.readAllStandardError(), c.err) << "no display probe, no launch";
    }
}

// The help names every option the application takes.
TEST(UnreachableDisplay, TheHelpListsEveryOption) {
    TempHome home;
    QProcess app;
    app.start(QStringLiteral(TARNIX_SHELL_BINARY), {"--help"});
    ASSERT_TRUE(app.waitForFinished(10000));
    const QByteArray out = app.readAllStandardOutput();
    for (const char* option : {"  -h, --help ", "  -v, --version ", "  --settings ",
                               "  --print-menu ", "  --status ", "  --json "}) {
        SCOPED_TRACE(option);
        EXPECT_TRUE(out.contains(option)) << out.toStdString();
    }
}
