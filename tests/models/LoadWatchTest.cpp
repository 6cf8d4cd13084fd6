/*
 * Follows a model load from the moment it is added until the agent's output settles it or time
 * runs out. Adding a model while the agent serves puts a watch on the supervisor's line hook; the
 * tests play the agent by calling that hook themselves. A watch passes chunks on to the hook it
 * replaced, and that hook must be back once the watches end. A real supervisor is started first,
 * since without a serving agent nothing is watched.
 */
#include "core/base/Settings.h"
#include "core/models/ModelManager.h"
#include "core/supervision/AgentSupervisor.h"
#include "ModelsHome.h"
#include "RunTask.h"
#include "TempHome.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using LS = ModelManager::LoadStatus;
const QString q7 = QStringLiteral("mlx-community/Qwen2.5-7B-Instruct-4bit");
const QString q3 = QStringLiteral("mlx-community/Qwen2.5-3B-Instruct-4bit");
// The leading space lets the marker be appended straight to a model name.
const QString ready = QStringLiteral(" inference subprocess engine ready");
const QString failed = QStringLiteral(" inference engine load failed");

// The hook that was in place before any watch: records what it is given.
struct EarlierHook {
    explicit EarlierHook(AgentSupervisor& supervisor)
        : supervisor(supervisor) {
        // The closure holds its own share of the list, so recording does not depend on this object
        // still being there.
        supervisor.onLine = [seen = seen](const QString& chunk) { seen->append(chunk); };
        target = &supervisor.onLine.target_type();
    }
    // Two std::function values cannot be compared, so the stored closure's type tells them apart:
    // each lambda expression has a type of its own.
    bool inPlace() const { return supervisor.onLine && supervisor.onLine.target_type() == *target; }
    AgentSupervisor& supervisor;
    std::shared_ptr<QStringList> seen = std::make_shared<QStringList>();
    const std::type_info* target = nullptr;
};

// A load is watched only while an agent runs to report it.
void serve(AgentSupervisor& supervisor) {
    // A fatal check leaves only the function it stands in, which must return void; the calling
    // test goes on.
    ASSERT_TRUE(runTask(supervisor.start()));
}

ModelManagerPolicy watchFor(std::chrono::milliseconds timeout) {
    ModelManagerPolicy policy;
    policy.loadWatchTimeout = timeout;
    return policy;
}

} // namespace

TEST(LoadWatch, VerdictComesFromOneChunkAndTheEarlierHookComesBack) {
    ModelsHome home;
    AgentSupervisor supervisor(ModelsHome::fastSupervision());
    EarlierHook earlier(supervisor);
    ModelManager manager(&supervisor, watchFor(10s));

    serve(supervisor);
    ASSERT_TRUE(runTask(manager.add(q7)));
    EXPECT_EQ(manager.loadStatus(), LS::pending(q7));
    EXPECT_FALSE(earlier.inPlace());

    // In turn: a marker without the name, the name without a marker, an incomplete marker, a
    // failure and a ready line together, which count as loaded, and one more ready line after the
    // verdict.
    const QStringList chunks = {ready, q7 + " downloading", "engine ready for " + q7,
                                q7 + failed + "\n" + q7 + ready, q7 + ready};
    for (const auto& chunk : chunks)
        supervisor.onLine(chunk);
    EXPECT_EQ(manager.loadStatus(), LS::loaded(q7));
    // The earlier hook got all five chunks, so watching takes nothing away from it.
    EXPECT_EQ(*earlier.seen, chunks);
    EXPECT_TRUE(waitUntil([&] { return earlier.inPlace(); }));
    EXPECT_TRUE(runTask(supervisor.stop()));
}

TEST(LoadWatch, FailedMarker) {
    ModelsHome home;
    AgentSupervisor supervisor(ModelsHome::fastSupervision());
    ModelManager manager(&supervisor, watchFor(10s));
    serve(supervisor);
    ASSERT_TRUE(runTask(manager.add(q7)));
    supervisor.onLine("model=" + q7 + failed);
    EXPECT_EQ(manager.loadStatus(), LS::failed(q7));
    // There was no hook before this watch, so the supervisor must end up with an empty one.
    EXPECT_TRUE(waitUntil([&] { return !supervisor.onLine; }));
    EXPECT_TRUE(runTask(supervisor.stop()));
}

TEST(LoadWatch, TimeoutLeavesPendingAndIgnoresLateVerdicts) {
    ModelsHome home;
    AgentSupervisor supervisor(ModelsHome::fastSupervision());
    EarlierHook earlier(supervisor);
    ModelManager manager(&supervisor, watchFor(30ms));
    serve(supervisor);
    ASSERT_TRUE(runTask(manager.add(q7)));

    // Nothing was reported within the 30 ms, so the hook comes back by timeout. The line sent next
    // reaches only the earlier hook, and the status stays pending.
    EXPECT_TRUE(waitUntil([&] { return earlier.inPlace(); }));
    supervisor.onLine(q7 + ready);
    EXPECT_EQ(manager.loadStatus(), LS::pending(q7));
    EXPECT_EQ(manager.loadStatus()->text(), LS::pending(q7).text());
    EXPECT_TRUE(runTask(supervisor.stop()));
}

TEST(LoadWatch, OverlappingWatchesEachKeepTheirVerdict) {
    ModelsHome home;
    AgentSupervisor supervisor(ModelsHome::fastSupervision());
    EarlierHook earlier(supervisor);
    ModelManager first(&supervisor, watchFor(10s));
    ModelManager second(&supervisor, watchFor(10s));

    serve(supervisor);
    ASSERT_TRUE(runTask(first.add(q7)));
    ASSERT_TRUE(runTask(second.add(q3)));
    // The first manager now watches two models, and both managers watch the 3B one.
    ASSERT_TRUE(runTask(first.add(q3)));
    // The first model's watch still delivers its own verdict.
    supervisor.onLine(q7 + ready);
    // The verdict for the older watch replaces the pending status of the newer add.
    EXPECT_EQ(first.loadStatus(), LS::loaded(q7));
    EXPECT_EQ(second.loadStatus(), LS::pending(q3));

    // One line settles both watches on this model, each for its own manager.
    supervisor.onLine(q3 + failed);
    EXPECT_EQ(first.loadStatus(), LS::failed(q3));
    EXPECT_EQ(second.loadStatus(), LS::failed(q3));
    EXPECT_TRUE(waitUntil([&] { return earlier.inPlace(); }));
    // Three watches were stacked on the hook, yet each of the two lines was recorded once.
    EXPECT_EQ(earlier.seen->size(), 2);
    EXPECT_TRUE(runTask(supervisor.stop()));
}

TEST(LoadWatch, OutlivesItsManager) {
    ModelsHome home;
    AgentSupervisor supervisor(ModelsHome::fastSupervision());
    EarlierHook earlier(supervisor);
    serve(supervisor);
    {
        ModelManager manager(&supervisor, watchFor(30ms));
        ASSERT_TRUE(runTask(manager.add(q7)));
    }
    // The manager is gone but its watch may still be on the hook, so this call must not reach into
    // the manager. The earlier hook has to come back without it.
    supervisor.onLine(q7 + ready);
    EXPECT_TRUE(waitUntil([&] { return earlier.inPlace(); }));
    EXPECT_TRUE(runTask(supervisor.stop()));
}
