#include "app/AgentCommands.h"
#include "app/SupervisorControl.h"
#include "core/account/AppState.h"
#include "core/menubar/MenuBarController.h"
#include "core/supervision/AgentCommand.h"
#include "FakeUpdater.h"
#include "RecordingPresenter.h"
#include "SupervisionFixture.h"

#include <memory>
#include <QScopeGuard>
#include <vector>

namespace {

// The agent, for serving and for the serve switch. Serving, it takes SIGINT as the start of a
// stop and finishes only once the test releases it, so a step can land inside the stop's
// grace. `pause` and `resume` wait while a hold file for them exists.
const QByteArray agentScript =
    "case \"$2\" in\n"
    "serve)\n"
    "  echo $$ >> \"$HOME/launches\"\n"
    "  trap 'touch \"$HOME/stopping\"; while [ ! -e \"$HOME/release\" ]; do sleep 0.02; done; "
    "exit 0' INT\n"
    "  while :; do sleep 0.05; done ;;\n"
    "pause|resume)\n"
    "  echo \"$2\" >> \"$HOME/switches\"\n"
    "  while [ -e \"$HOME/hold-$2\" ]; do sleep 0.02; done\n"
    "  echo \"$2\" ;;\n"
    "active) echo unknown ;;\n"
    "esac\n";

// One application's worth of agent handling in a home of its own: the real supervisor and
// agent commands behind the menu, with a failing uninstall.
struct Stage {
    static AgentSupervisor::Options options() {
        AgentSupervisor::Options options;
        options.policy.stopPoll = 10ms;
        options.policy.syncStopGrace = 300ms;
        options.policy.reapGrace = 100ms;
        // Only the test's release ends a stop.
        options.policy.stopGrace = 60s;
        return options;
    }

    Stage()
        : supervisor(options())
        , control(supervisor) {
        home.script("bin/tarnix", agentScript);
        qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(home.file("bin/tarnix")));
        state.setSession(PersistedSession{"did:plc:alice", "alice.test", {}, {}});
        MenuBarServices services;
        services.runAgentCommand = agentCommandRunner();
        services.fetchUninstall = [](QString) -> QCoro::Task<UninstallScript> {
            co_return UninstallScript{QByteArray("exit 3\n"), {}};
        };
        services.runUninstall = [](QByteArray) -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("the uninstall script failed with exit status 3");
        };
        services.trashSelf = [] {};
        services.modelsConfigured = [] { return true; };
        controller = std::make_unique<MenuBarController>(state, control, updater, presenter,
                                                         services, MenuBarPolicy{1h, 1h, 1h});
    }
    ~Stage() {
        touch("release");
        supervisor.stopSynchronously();
        AgentCommand::killAll();
    }

    // Starts a step and leaves it running.
    void begin(QCoro::Task<> step) {
        auto done = std::make_shared<bool>(false);
        pending.push_back(done);
        [](QCoro::Task<> inner, std::shared_ptr<bool> flag) -> QCoro::Task<> {
            co_await std::move(inner);
            *flag = true;
        }(std::move(step), done);
    }
    bool finished() {
        return waitUntil(
            [&] {
                for (const auto& done : pending)
                    if (!*done) return false;
                return true;
            },
            20s);
    }

    bool appears(const QString& relative) const {
        return waitUntil([&] { return QFile::exists(home.file(relative)); });
    }
    bool showsSwitch(const QString& verb) const {
        return waitUntil([&] { return switches().contains(verb); });
    }
    void touch(const QString& relative) const { home.write(relative, ""); }
    void remove(const QString& relative) const { QFile::remove(home.file(relative)); }
    // What the console heard, in order.
    QStringList switches() const {
        return QString::fromUtf8(home.read("switches")).split(u'\n', Qt::SkipEmptyParts);
    }
    // Agents launched for serving that still run.
    int liveAgents() const {
        int live = 0;
        for (const QString& pid :
             QString::fromUtf8(home.read("launches")).split(u'\n', Qt::SkipEmptyParts)) {
            QFile stat("/proc/" + pid + "/stat");
            if (!stat.open(QIODevice::ReadOnly)) continue;
            const QByteArray line = stat.readAll();
            if (line.mid(line.lastIndexOf(')') + 2, 1) != "Z") ++live;
        }
        return live;
    }

    TempHome home;
    AppState state;
    AgentSupervisor supervisor;
    SupervisorControl control;
    FakeUpdater updater;
    RecordingPresenter presenter;
    std::unique_ptr<MenuBarController> controller;
    std::vector<std::shared_ptr<bool>> pending;
};

} // namespace

// Each sequence overlaps two requests and ends in what the last one asked for, with exactly
// the agents that state needs, and no failure shown for a request that did not fail.
TEST(OverlappingActions, EachSequenceEndsAsTheLastRequestAsked) {
    SystemLog::setSink([](const QString&) {});
    const auto unhook = qScopeGuard([] { SystemLog::setSink({}); });
    enum class Before { serving, paused };
    struct Case {
        const char* name;
        Before before;
        std::function<void(Stage&)> steps;
        bool serving;
        bool pausedByOwner;
        // What the console heard after the stage was set.
        QStringList switches;
        int alerts;
    };
    const Case cases[] = {
        {"resume during the pause's stop grace",
         Before::serving,
         [](Stage& s) {
             s.begin(s.controller->stopServing());
             ASSERT_TRUE(s.appears("stopping"));
             s.begin(s.controller->startServing());
             s.touch("release");
         },
         true,
         false,
         {"pause", "resume"},
         0},
        {"start during a stop",
         Before::serving,
         [](Stage& s) {
             s.begin(s.supervisor.stop());
             ASSERT_TRUE(s.appears("stopping"));
             s.begin(s.supervisor.start());
             s.touch("release");
         },
         true,
         false,
         {},
         0},
        {"pause during the resume",
         Before::paused,
         [](Stage& s) {
             s.touch("hold-resume");
             s.begin(s.controller->startServing());
             ASSERT_TRUE(s.showsSwitch("resume"));
             s.begin(s.controller->stopServing());
             s.remove("hold-resume");
         },
         false,
         true,
         {"resume", "pause"},
         0},
        {"a hold that ends during the stop grace",
         Before::serving,
         [](Stage& s) {
             s.begin(s.controller->holdServing(ServingHold::onBattery));
             ASSERT_TRUE(s.appears("stopping"));
             s.begin(s.controller->holdServing(ServingHold::none));
             s.touch("release");
         },
         true,
         false,
         {},
         0},
        {"pause pressed twice",
         Before::serving,
         [](Stage& s) {
             s.touch("hold-pause");
             s.begin(s.controller->stopServing());
             ASSERT_TRUE(s.showsSwitch("pause"));
             s.begin(s.controller->stopServing());
             s.remove("hold-pause");
             ASSERT_TRUE(s.appears("stopping"));
             s.touch("release");
         },
         false,
         true,
         {"pause"},
         0},
        {"an uninstall that fails",
         Before::serving,
         [](Stage& s) {
             s.touch("release");
             s.presenter.alertAnswers = {0};
             s.begin(s.controller->confirmUninstall());
         },
         true,
         false,
         {},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        if (c.before == Before::serving) {
            ASSERT_TRUE(runTask(stage.controller->startServing()));
            ASSERT_TRUE(waitUntil([&] { return stage.liveAgents() == 1; }));
        } else {
            ASSERT_TRUE(runTask(stage.controller->stopServing()));
            ASSERT_EQ(stage.liveAgents(), 0);
        }
        stage.remove("switches");

        c.steps(stage);
        ASSERT_TRUE(stage.finished());

        EXPECT_EQ(stage.supervisor.isServing(), c.serving);
        EXPECT_EQ(stage.state.serving(), c.serving);
        // A launch shows once the agent has written its pid; none left running shows at once.
        if (c.serving) waitUntil([&] { return stage.liveAgents() > 0; });
        EXPECT_EQ(stage.liveAgents(), c.serving ? 1 : 0);
        EXPECT_EQ(stage.controller->pausedByOwner(), c.pausedByOwner);
        EXPECT_EQ(stage.switches(), c.switches);
        EXPECT_EQ(stage.presenter.alerts.size(), c.alerts);
    }
}
