#include "app/AppDelegate.h"
#include "core/menubar/MenuBarController.h"
#include "core/supervision/AgentCommand.h"
#include "FakeDisplayDevice.h"
#include "FakeUpdater.h"
#include "FakeUPower.h"
#include "platform/ActivationPolicy.h"
#include "PrivateSessionBus.h"
#include "ProcessGone.h"
#include "RecordingPresenter.h"
#include "RunTask.h"
#include "TempHome.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

using namespace std::chrono_literals;

namespace {

// The agent: the command named in $HOME/hang, and serving, run until they are signalled, the
// hung one with its id in $HOME/hung.pid; a SIGINT leaves $HOME/interrupted and ends them
// unless $HOME/deaf exists. Every other command leaves $HOME/ran-<verb> and succeeds.
const QByteArray standInAgent = R"(hang=$(cat "$HOME/hang")
case "$*" in
"$hang"*) echo $$ >"$HOME/hung.pid" ;;
"agent serve"*) ;;
*) touch "$HOME/ran-$2"; exit 0 ;;
esac
trap 'touch "$HOME/interrupted"; [ -e "$HOME/deaf" ] || exit 0' INT
while :; do sleep 0.2; done
)";

// A Python that never ends, with the environment's own python already made, as while the
// packages install.
const QByteArray hangingPython = R"(mkdir -p "$TARNIX_PYTHON_VENV/bin"
printf '#!/bin/sh\n' >"$TARNIX_PYTHON_VENV/bin/python"
chmod +x "$TARNIX_PYTHON_VENV/bin/python"
echo $$ >"$HOME/hung.pid"
exec sleep 1000
)";

const QByteArray model = "mlx-community/Qwen2.5-0.5B-Instruct-4bit";

struct App {
    QProcess process;
    QByteArray out;

    QByteArray read() {
        out += process.readAllStandardOutput();
        return out;
    }
    void type(const QByteArray& line) { process.write(line + '\n'); }
    // The number a printed list gives the item with this text, from its latest printing.
    std::optional<QByteArray> number(const QString& item) {
        const QRegularExpression pattern(QStringLiteral("\\[(\\d+)\\] ") +
                                         QRegularExpression::escape(item) +
                                         QStringLiteral("(?:  \\([a-z-]+\\))?\n"));
        QRegularExpressionMatch last;
        for (const auto& match : pattern.globalMatch(QString::fromUtf8(read())))
            last = match;
        if (!last.hasMatch()) return std::nullopt;
        return last.captured(1).toUtf8();
    }
    // Types the item's key once it is printed: a key, unlike its number, holds while the list
    // changes.
    bool choose(const QString& item, const QByteArray& key) {
        if (!waitUntil([&] { return number(item).has_value(); }, 20s)) return false;
        type(key);
        return true;
    }
};

struct Stage {
    const char* name;
    bool signedIn;
    bool onboardingSeen;
    const char* hang;
    // How the console answers (see slow_console.py).
    const char* console;
    // What the owner does to get there, once the application is up; the stage is under way
    // once `underWay` exists in the home.
    std::function<bool(App&)> reach;
    const char* underWay;
};

// The console of slow_console.py, with its files in the home.
struct SlowConsole {
    QProcess process;
    QByteArray url;

    SlowConsole(const TempHome& home, const QString& mode) {
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(TARNIX_SLOW_CONSOLE), home.path(), mode});
        QByteArray listening;
        waitUntil([&] {
            listening += process.readAllStandardOutput();
            return listening.contains('\n');
        });
        url = listening.trimmed().split(' ').last();
    }
    ~SlowConsole() {
        process.kill();
        process.waitForFinished();
    }
};

void writeSettings(const TempHome& home, const QByteArray& console, bool signedIn,
                   bool onboardingSeen, const QByteArray& more = {}) {
    home.write(".config/tarnix/TarnixShell.json",
               "{\"consoleBaseUrl\": \"" + console +
                   "\", \"advisorUrl\": \"ws://127.0.0.1:9/v1/agent\", \"inferenceModels\": \"" +
                   model + "\", \"onboardingSeen\": " + (onboardingSeen ? "true" : "false") + more +
                   "}");
    if (signedIn)
        home.write(".tarnix/session.json",
                   "{\"did\":\"did:plc:q\",\"handle\":\"q.test\",\"apiKey\":\"k-quit\","
                   "\"apiBase\":\"" +
                       console + "\"}");
}

QProcessEnvironment headless(const TempHome& home, const QString& python) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // Leaks count here: whatever a stage left suspended at quit shows as one.
    env.insert("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0");
    env.insert("TARNIX_PROVIDER_BIN", home.script("bin/tarnix", standInAgent));
    env.insert("TARNIX_PYTHON", python);
    return env;
}

std::string sanitizerReports(const QByteArray& err) {
    QByteArrayList found;
    for (const QByteArray& line : err.split('\n'))
        if (line.contains("Sanitizer") || line.contains("runtime error:")) found.append(line);
    return found.join('\n').toStdString();
}

} // namespace

// Quitting while each long step is under way ends the application cleanly, without a
// sanitizer report, a leak or a process left behind.
TEST(Quit, AtEveryStage) {
    const auto nothing = [](App&) { return true; };
    const Stage stages[] = {
        {"runtime install", true, false, "python", "", nothing, "hung.pid"},
        {"pairing", false, false, "agent pair", "",
         [](App& app) { return app.choose(QStringLiteral("Sign in with ATProto"), "sign-in"); },
         "hung.pid"},
        {"agent command", true, true, "agent active", "", nothing, "hung.pid"},
        {"update download", true, true, "none", "update", nothing, "requested-app"},
        {"status request", true, true, "none", "status", nothing, "requested-status"},
        {"cut status request", true, true, "none", "cut-status", nothing, "cut-status"},
        {"stop grace", true, true, "agent serve", "",
         [](App& app) { return app.choose(QStringLiteral("Pause serving"), "pause"); },
         "interrupted"},
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        TempHome home;
        const SlowConsole console(home, QString::fromLatin1(stage.console));
        ASSERT_FALSE(console.url.isEmpty());
        writeSettings(home, console.url, stage.signedIn, stage.onboardingSeen);
        home.write("hang", stage.hang);
        // The stop grace: an agent that outlasts its SIGINT, paused by its owner.
        const bool stopGrace = QByteArray(stage.hang) == "agent serve";
        if (stopGrace) home.write("deaf", "");

        App app;
        app.process.setProcessEnvironment(
            headless(home, home.script("bin/python3", hangingPython)));
        app.process.start(QStringLiteral(TARNIX_SHELL_BINARY), {});
        ASSERT_TRUE(app.process.waitForStarted());
        ASSERT_TRUE(stage.reach(app)) << app.read().toStdString();
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.file(stage.underWay)); }, 20s))
            << app.read().toStdString();
        const qint64 hung = home.read("hung.pid").trimmed().toLongLong();

        ::kill(static_cast<pid_t>(app.process.processId()), SIGTERM);
        ASSERT_TRUE(app.process.waitForFinished(30000));
        const QByteArray err = app.process.readAllStandardError();
        EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(app.process.exitCode(), 0) << err.toStdString();
        EXPECT_EQ(sanitizerReports(err), "") << err.toStdString();
        if (hung > 0) {
            EXPECT_TRUE(processGone(hung)) << "the step's process outlived the quit";
        }
    }
}

// The uninstall is reached from a window only, so its quit is the delegate's own sequence:
// terminate, then destruction, while the script downloads or runs.
TEST(Quit, DuringUninstall) {
    const struct {
        const char* name;
        const char* mode;
        const char* underWay;
    } stages[] = {{"script download", "", "requested-uninstall"},
                  {"script run", "script", "hung.pid"}};
    for (const auto& stage : stages) {
        SCOPED_TRACE(stage.name);
        TempHome home;
        const SlowConsole console(home, QString::fromLatin1(stage.mode));
        ASSERT_FALSE(console.url.isEmpty());
        writeSettings(home, console.url, true, true);
        home.write("hang", "none");
        qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(home.script("bin/tarnix", standInAgent)));
        RecordingPresenter presenter;
        presenter.alertAnswers = {0};
        LinuxActivationPolicy activation;
        auto delegate = std::make_unique<AppDelegate>(std::make_unique<FakeUpdater>());
        delegate->applicationDidFinishLaunching(presenter, activation);
        delegate->menu()->confirmUninstall();
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.file(stage.underWay)); }));

        // No loop turns between the two, as after the application's own loop has ended.
        delegate->applicationWillTerminate();
        delegate.reset();
        const qint64 script = home.read("hung.pid").trimmed().toLongLong();
        if (script > 0) {
            EXPECT_TRUE(processGone(script)) << "the script outlived the quit";
        }
        EXPECT_TRUE(waitUntil([] { return !AgentCommand::running("agent active"); }));
        EXPECT_EQ(presenter.alerts.size(), 1) << "quitting is no failure to report";
    }
}

// A battery pause stops the agent; quitting afterwards leaves nothing suspended or leaked.
TEST(Quit, AfterABatteryPause) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    QDBusConnection services = bus.connect(QStringLiteral("services"));
    FakeUPower upower;
    FakeDisplayDevice device;
    constexpr auto exported =
        QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSlots;
    ASSERT_TRUE(
        services.registerObject(QStringLiteral("/org/freedesktop/UPower"), &upower, exported));
    ASSERT_TRUE(services.registerObject(
        QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice"), &device, exported));
    ASSERT_TRUE(services.registerService(QStringLiteral("org.freedesktop.UPower")));

    TempHome home;
    const SlowConsole console(home, QString());
    ASSERT_FALSE(console.url.isEmpty());
    writeSettings(home, console.url, true, true, ", \"pauseOnBattery\": true");
    home.write("hang", "agent serve");
    App app;
    QProcessEnvironment env = headless(home, QString());
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    app.process.setProcessEnvironment(env);
    app.process.start(QStringLiteral(TARNIX_SHELL_BINARY), {});
    ASSERT_TRUE(app.process.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.file("hung.pid")); }, 20s));
    ASSERT_TRUE(waitUntil([&] { return app.read().contains("● Serving"); }, 20s))
        << app.read().toStdString();

    device.percentage = 10;
    upower.setOnBattery(true, services);
    ASSERT_TRUE(waitUntil([&] { return app.read().contains("○ Paused — on battery"); }, 20s))
        << app.read().toStdString();
    EXPECT_TRUE(processGone(home.read("hung.pid").trimmed().toLongLong()));

    ::kill(static_cast<pid_t>(app.process.processId()), SIGTERM);
    ASSERT_TRUE(app.process.waitForFinished(30000));
    const QByteArray err = app.process.readAllStandardError();
    EXPECT_EQ(app.process.exitCode(), 0) << err.toStdString();
    EXPECT_EQ(sanitizerReports(err), "") << err.toStdString();
}
