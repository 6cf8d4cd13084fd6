/*
 * Runs the model manager against the simulated agent, once with the agent as a child of the
 * supervisor and once with a service unit installed. In child mode the model list is kept in the
 * user settings, and the load result arrives some time after add() has finished. In service mode
 * the settings key stays absent and the result is known as soon as add() returns. Both tests add a
 * model that loads and then one that fails, and a failed load does not take the model off the
 * list.
 */
#include "core/base/Settings.h"
#include "core/models/ModelManager.h"
#include "core/supervision/AgentSupervisor.h"
#include "ModelsHome.h"
#include "RunTask.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The model manager against the simulated agent, in both modes.
namespace {

using LS = ModelManager::LoadStatus;
const QString small = ModelManager::catalog().first().nsid;
const QString broken = QStringLiteral("someone/broken-weights");
// The simulated agent takes a few seconds to provision a model.
constexpr auto loadDeadline = 30s;

struct SimulatedAgentHome : ModelsHome {
    SimulatedAgentHome() {
        qputenv("TARNIX_PROVIDER_BIN", TARNIX_BUILD_DIR "/simulator/agent/tarnix");
    }
};

} // namespace

TEST(ModelsEndToEnd, ChildModeStoresRestartsAndHearsTheLoad) {
    SimulatedAgentHome home;
    AgentSupervisor supervisor(ModelsHome::fastSupervision());
    ModelManager manager(&supervisor, ModelManagerPolicy{loadDeadline});
    ASSERT_TRUE(runTask(supervisor.start()));

    ASSERT_TRUE(runTask(manager.add(small)));
    EXPECT_EQ(UserDefaults().text(Settings::Key::inferenceModels), small);
    EXPECT_EQ(manager.models(), QStringList{small});
    EXPECT_TRUE(supervisor.isServing());
    // add() finishes before the load does, so the status is still pending here and the outcome has
    // to be waited for.
    EXPECT_EQ(manager.loadStatus(), LS::pending(small));
    EXPECT_TRUE(waitUntil([&] { return manager.loadStatus() == LS::loaded(small); }, loadDeadline));

    ASSERT_TRUE(runTask(manager.add(broken)));
    EXPECT_EQ(manager.models(), QStringList({small, broken}));
    EXPECT_TRUE(
        waitUntil([&] { return manager.loadStatus() == LS::failed(broken); }, loadDeadline));
    EXPECT_TRUE(runTask(supervisor.stop(), 10s));
}

TEST(ModelsEndToEnd, ServiceModeGoesThroughTheAgentsCommands) {
    SimulatedAgentHome home;
    // The unit file is written before the supervisor and manager are built, so both find it from
    // the start.
    home.installService();
    AgentSupervisor supervisor(ModelsHome::fastSupervision());
    ModelManager manager(&supervisor);

    ASSERT_TRUE(runTask(manager.add(small)));
    // No waiting is needed here, unlike in child mode: the outcome is already set when the task of
    // add() ends.
    EXPECT_EQ(manager.loadStatus(), LS::loaded(small));
    ASSERT_TRUE(runTask(manager.add(broken)));
    EXPECT_EQ(manager.loadStatus(), LS::failed(broken));
    EXPECT_EQ(manager.models(), QStringList({small, broken}));
    EXPECT_FALSE(UserDefaults().contains(Settings::Key::inferenceModels));

    ASSERT_TRUE(runTask(manager.remove(broken)));
    EXPECT_EQ(manager.models(), QStringList{small});
    EXPECT_FALSE(manager.error());
    // Removing the same model again still lets the task finish. The failure shows in error(), and
    // the list stays as it was.
    ASSERT_TRUE(runTask(manager.remove(broken)));
    EXPECT_TRUE(manager.error());
    EXPECT_EQ(manager.models(), QStringList{small});
}
