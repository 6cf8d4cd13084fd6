// The heartbeat runs every second for the life of the application, so its cost is paid
// forever: every rule it consults reads the state files afresh. Measured with every rule
// reached (not paused, standing good, last serve long ago, nothing to update) and nothing
// changing, which is the common beat; a menu rebuild is measured through the signal that
// triggers it.
#include "core/account/AppState.h"
#include "core/base/StateFiles.h"
#include "core/maintenance/UpdateSource.h"
#include "core/menubar/MenuBarController.h"
#include "core/menubar/ServingStatus.h"
#include "core/menubar/StatusPresenter.h"
#include "core/supervision/AgentControl.h"
#include "ManualClock.h"
#include "TempHome.h"

#include <benchmark/benchmark.h>
#include <QFile>

namespace {

// Its coroutines finish at once and it reports itself as serving, so no process takes part in what
// is timed.
class IdleAgent final : public AgentControl {
public:
    QCoro::Task<> start() override { co_return; }
    QCoro::Task<> stop() override { co_return; }
    bool isServing() const override { return true; }
    QCoro::Task<std::optional<QString>> sendBugReport(std::optional<QString>) override {
        co_return std::nullopt;
    }
    void setCrashLoopHandler(std::function<void(int)>) override {}
};

// An updater with nothing to announce: a default status, no notice, and coroutines that complete
// without suspending.
class QuietUpdater final : public UpdateSource {
public:
    UpdateStatus status() const override { return {}; }
    std::optional<QString> notice() const override { return std::nullopt; }
    QCoro::Task<> check(bool) override { co_return; }
    QCoro::Task<> apply() override { co_return; }
};

// Counts what reaches the screen so the work cannot be optimised away.
class CountingPresenter final : public StatusPresenter {
public:
    void setActionHandler(ActionHandler) override {}
    void showIcon(IconState, bool) override { ++icons; }
    // Adds up entries rather than calls, so a rebuilt menu with at least one entry moves the total
    // that heartbeatTick compares.
    void showMenu(const MenuModel& menu) override { lines += menu.entries.size(); }
    QCoro::Task<int> alert(Alert) override { co_return 0; }
    void activate() override {}
    void openUrl(const QUrl&) override {}
    void showWindow(AppWindow) override {}
    void terminate() override {}

    qint64 icons = 0;
    qint64 lines = 0;
};

// The age counts back from the time passed in, not from the real one: with now at 15:00, an age of
// 3600 asks for a modification time of 14:00.
void writeAged(const QString& path, const QByteArray& content, const QDateTime& now,
               qint64 ageSeconds) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(content);
    file.setFileTime(now.addSecs(-ageSeconds), QFileDevice::FileModificationTime);
}

// A signed-in, serving machine whose state files all exist but none changes the icon.
class Machine {
public:
    Machine()
        : clock(QDateTime(QDate(2026, 3, 14), QTime(15, 0))) {
        // QFile creates no directories, so this one has to exist before the files are written.
        QDir().mkpath(StateFiles::dir());
        writeAged(StateFiles::lastServedAt(), {}, clock.now(), 3600);
        // Two days are 172800 seconds, which dates this mark 12 March, 15:00.
        writeAged(StateFiles::badStandingAt(), {}, clock.now(), 2 * 86400);
        writeAged(StateFiles::provisionStatus(), R"({"phase":"ready","bytesDownloaded":123456789})",
                  clock.now(), 60);
        // Set before the controller exists, so the controller starts from a signed-in state.
        state.setSession(PersistedSession{
            QStringLiteral("did:plc:bench"), QStringLiteral("bench.test"), {}, {}});
        MenuBarServices services;
        // The services are stubs that return at once: nothing is run, uninstalled or moved to the
        // trash.
        services.runAgentCommand = [](QStringList) -> QCoro::Task<AgentCommandResult> {
            co_return AgentCommandResult{1, QString()};
        };
        services.runUninstall = [](QByteArray) -> QCoro::Task<std::optional<QString>> {
            co_return std::nullopt;
        };
        services.trashSelf = [] {};
        services.modelsConfigured = [] { return true; };
        using namespace std::chrono_literals;
        // The three durations are an hour each and nothing here advances the clock between beats.
        controller = std::make_unique<MenuBarController>(state, agent, updater, presenter, services,
                                                         MenuBarPolicy{1h, 1h, 1h}, clock);
    }

    // Members are built in this order and destroyed in reverse, so the home is there before the
    // state is made and goes after everything else.
    TempHome home;
    ManualClock clock;
    AppState state;
    IdleAgent agent;
    QuietUpdater updater;
    CountingPresenter presenter;
    // A pointer, because it can be built only after the files and the session are in place. Being
    // last, it is destroyed before the objects it was handed.
    std::unique_ptr<MenuBarController> controller;
};

void heartbeatTick(benchmark::State& state) {
    Machine machine;
    // One beat outside the timing absorbs whatever the first tick changes; the line count to
    // compare with is taken after it.
    machine.controller->tickHeartbeat();
    const qint64 lines = machine.presenter.lines;
    for (auto _ : state)
        machine.controller->tickHeartbeat();
    // A higher total means that a menu was shown during the loop, so the figure would not be that
    // of a quiet beat and the run is reported as an error.
    if (machine.presenter.lines != lines) state.SkipWithError("the menu changed");
}
BENCHMARK(heartbeatTick)->Unit(benchmark::kMicrosecond);

void menuRebuild(benchmark::State& state) {
    Machine machine;
    for (auto _ : state)
        machine.state.setCreditsLast24h(42);
    // Using the total after the loop keeps the presenter's counting from being dropped as dead
    // work.
    benchmark::DoNotOptimize(machine.presenter.lines);
}
BENCHMARK(menuRebuild)->Unit(benchmark::kMicrosecond);

// The rules one at a time, to show where a beat goes.
void isRemotelyPaused(benchmark::State& state) {
    // Not used by name below, but its constructor sets up the private home and the state files.
    Machine machine;
    for (auto _ : state)
        benchmark::DoNotOptimize(ServingStatus::isRemotelyPaused());
}
BENCHMARK(isRemotelyPaused)->Unit(benchmark::kMicrosecond);

// The mark is two days old by the machine's clock, a case in which the standing counts as good.
void isInBadStanding(benchmark::State& state) {
    Machine machine;
    for (auto _ : state)
        benchmark::DoNotOptimize(ServingStatus::isInBadStanding(machine.clock));
}
BENCHMARK(isInBadStanding)->Unit(benchmark::kMicrosecond);

// With the file dated 14:00 and the clock at 15:00, the age to work out is 3600 seconds.
void secondsSinceLastServe(benchmark::State& state) {
    Machine machine;
    for (auto _ : state)
        benchmark::DoNotOptimize(ServingStatus::secondsSinceLastServe(machine.clock));
}
BENCHMARK(secondsSinceLastServe)->Unit(benchmark::kMicrosecond);

// This concerns the one state file that the machine writes with content, a small JSON document;
// the other two are empty and only their times matter.
void provisionStatus(benchmark::State& state) {
    Machine machine;
    for (auto _ : state)
        benchmark::DoNotOptimize(ServingStatus::provisionStatus(machine.clock));
}
BENCHMARK(provisionStatus)->Unit(benchmark::kMicrosecond);

void scheduleState(benchmark::State& state) {
    Machine machine;
    // Built once outside the loop, so that only the evaluation of the schedule is timed.
    const Settings settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(ServingStatus::scheduleState(settings, machine.clock));
}
BENCHMARK(scheduleState)->Unit(benchmark::kMicrosecond);

} // namespace
