/*
 * Tests the models tab's logic without widgets: schedule edits, the custom model field, the
 * catalog rows and the runtime banner. Schedule edits change the view at once, but are saved and
 * applied together after a quiet period, so tests compare what the view shows with what
 * loadSchedules reads back. Applying is replaced by a counter. Adding models and installing the
 * runtime go through shell scripts that wait on a file, which lets a test look at the state
 * halfway.
 */
#include "core/windows/ModelsView.h"

#include "RunTask.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QFile>

using namespace std::chrono_literals;

namespace {

const QString qwen = QStringLiteral("mlx-community/Qwen2.5-7B-Instruct-4bit");

// A free function rather than a capturing coroutine lambda: its pointer argument is copied into
// the coroutine frame, so it does not depend on a lambda object staying alive.
QCoro::Task<> countApply(int* applies) {
    ++*applies;
    co_return;
}

class ModelsViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Pins memory at 16 GiB (16 shifted left by 30 bits, in bytes), so which catalog entries
        // fit does not depend on the machine. The query is static, so TearDown has to clear it for
        // later tests.
        ModelManager::setMemoryQuery([] { return std::optional<quint64>(16ULL << 30); });
    }
    void TearDown() override { ModelManager::setMemoryQuery({}); }

    // The debounce is the quiet period before edits are saved. Tests lengthen it to look at the
    // state before the save, or shorten it to save waiting.
    std::unique_ptr<ModelsView> makeView(std::chrono::milliseconds debounce = 100ms) {
        return std::make_unique<ModelsView>(
            manager, [this] { return countApply(&applies); }, nullptr, ModelsViewPolicy{debounce});
    }

    TempHome home;
    ModelManager manager;
    int applies = 0;
};

} // namespace

// Turning custom hours on starts from 9 to 17; the two edits then make it 22 to 6, a window that
// runs past midnight and is stored as it is.
TEST_F(ModelsViewTest, ABurstOfScheduleEditsSavesAndAppliesOnceWithTheLastValues) {
    auto view = makeView(150ms);
    view->setCustomHours(qwen, true);
    EXPECT_EQ(view->window(qwen), (ModelManager::Window{9, 17}));
    view->setHour(qwen, true, 22);
    view->setHour(qwen, false, 6);
    EXPECT_EQ(ModelManager::loadSchedules().size(), 0u) << "nothing saved during the burst";
    EXPECT_EQ(applies, 0);
    ASSERT_TRUE(waitUntil([&] { return applies == 1; }, 3s));
    EXPECT_EQ(ModelManager::loadSchedules().at(qwen), (ModelManager::Window{22, 6}));
    // Gives a second apply, had one been queued, the chance to show up in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(applies, 1);

    // Turning custom hours off takes the same delayed path, and removes the model's entry rather
    // than storing a default.
    view->setCustomHours(qwen, false);
    ASSERT_TRUE(waitUntil([&] { return applies == 2; }, 3s));
    EXPECT_TRUE(ModelManager::loadSchedules().empty());
}

// No custom hours were set first, so the edit starts from the default 9 to 17 and moving the start
// to 17 gives 17 to 17. The apply still runs, but the empty window leaves no entry behind.
TEST_F(ModelsViewTest, EqualHoursStayOnScreenButAreNotSaved) {
    auto view = makeView(20ms);
    view->setHour(qwen, true, 17);
    EXPECT_EQ(view->window(qwen), (ModelManager::Window{17, 17}));
    ASSERT_TRUE(waitUntil([&] { return applies == 1; }, 3s));
    EXPECT_TRUE(ModelManager::loadSchedules().empty());
}

TEST_F(ModelsViewTest, TheCustomFieldTrimsSpacesAndTabsAndIsEnabledOnlyWithText) {
    auto view = makeView();
    EXPECT_FALSE(view->customAddEnabled());
    view->setCustomNSID(QStringLiteral("   \t "));
    EXPECT_FALSE(view->customAddEnabled());
    // With nothing but whitespace, adding does nothing and leaves the typed text alone.
    view->addCustom();
    EXPECT_EQ(view->customNSID(), QStringLiteral("   \t "));

    view->setCustomNSID(qwen + "\t");
    EXPECT_TRUE(view->customAddEnabled());
    view->addCustom();
    EXPECT_EQ(view->customNSID(), QString()) << "cleared before the add completes";
}

TEST_F(ModelsViewTest, CatalogRowsMarkTheRecommendedFitAndConfiguredEntries) {
    auto view = makeView();
    const auto rows = view->catalogRows();
    ASSERT_FALSE(rows.isEmpty());
    int recommended = 0;
    for (const auto& row : rows) {
        // Adds one for each recommended row, so the total shows that exactly one is marked.
        recommended += row.recommended;
        EXPECT_EQ(row.opacity, row.note.fits ? 1.0 : 0.65);
        EXPECT_TRUE(row.addEnabled);
    }
    EXPECT_EQ(recommended, 1);
    EXPECT_EQ(ModelsView::hubLinkText(), QStringLiteral("huggingface.co/mlx-community"));
}

TEST_F(ModelsViewTest, CatalogAddIsOffForAConfiguredModelAndWhileBusy) {
    const QString q3 = QStringLiteral("mlx-community/Qwen2.5-3B-Instruct-4bit");
    TempHome agentHome;
    agentHome.write("list.out", qwen.toUtf8() + "\n");
    // The script prints list.out when its third argument is list, and any command then waits for
    // as long as the hold file exists. Without that file, the refresh below finishes at once.
    qputenv("TARNIX_PROVIDER_BIN",
            QFile::encodeName(agentHome.script(
                "bin/tarnix", "[ \"$3\" = list ] && cat \"$HOME/list.out\"\n"
                              "while [ -e \"$HOME/hold\" ]; do sleep 0.02; done\n")));
    auto view = makeView();
    ASSERT_TRUE(runTask(manager.refresh()));
    for (const auto& row : view->catalogRows()) {
        SCOPED_TRACE(row.entry.nsid.toStdString());
        EXPECT_EQ(row.addEnabled, row.entry.nsid != qwen);
        EXPECT_EQ(view->catalogAddEnabled(row.entry.nsid), row.addEnabled);
    }
    agentHome.write("hold", "");
    // The add runs up to its first wait before returning, so the manager is already busy on the
    // next line.
    auto add = manager.add(q3);
    ASSERT_TRUE(manager.busy());
    EXPECT_FALSE(view->catalogAddEnabled(q3));
    EXPECT_FALSE(view->modelControlsEnabled());
    view->setCustomNSID(q3);
    EXPECT_FALSE(view->customAddEnabled());
    QFile::remove(agentHome.file("hold"));
    ASSERT_TRUE(runTask(std::move(add)));
    // The list file never gains this model, so it can still be added once the manager is idle.
    EXPECT_TRUE(view->catalogAddEnabled(q3));
    EXPECT_TRUE(view->customAddEnabled());
    qunsetenv("TARNIX_PROVIDER_BIN");
}

// Leaving the tab and coming back before the quiet period has passed shows the hours just
// picked, and those are what gets saved.
TEST_F(ModelsViewTest, ShownAgainBeforeTheSaveKeepsTheHoursJustPicked) {
    auto view = makeView(300ms);
    view->setCustomHours(qwen, true);
    view->setHour(qwen, true, 22);
    // Showing the tab must not read the stored hours over an edit that is still waiting: nothing
    // is saved yet, so a plain reload would lose the 22.
    view->shown();
    EXPECT_EQ(view->window(qwen), (ModelManager::Window{22, 17}));
    ASSERT_TRUE(waitUntil([&] { return applies == 1; }, 3s));
    EXPECT_EQ(ModelManager::loadSchedules().at(qwen), (ModelManager::Window{22, 17}));
    view->shown();
    EXPECT_EQ(view->window(qwen), (ModelManager::Window{22, 17}));
}

// With a ten-second quiet period the timer cannot fire during the test, so the saved hours must
// come from destroying the view, which writes them before reset returns.
TEST_F(ModelsViewTest, HoursPickedJustBeforeTheTabGoesAreSaved) {
    auto view = makeView(10s);
    view->setCustomHours(qwen, true);
    view->setHour(qwen, false, 23);
    view.reset();
    EXPECT_EQ(ModelManager::loadSchedules().at(qwen), (ModelManager::Window{9, 23}));
    EXPECT_EQ(applies, 0) << "nothing is left running to apply them";
}

TEST_F(ModelsViewTest, NoModelsMeansNoScheduleWarning) {
    auto view = makeView();
    EXPECT_EQ(view->scheduleWarning(), std::nullopt);
}

TEST_F(ModelsViewTest, RuntimeBannerFollowsTheSetupAndVanishesOnceInstalled) {
    auto view = makeView();
    EXPECT_EQ(view->runtimeBanner().kind, ModelsView::RuntimeBanner::Kind::offer);
    EXPECT_EQ(view->runtimeBanner().buttonTitle, QStringLiteral("Set up real-model runtime"));
    view->venv().setState(VenvBootstrapper::State::running(QStringLiteral("Installing mlx")));
    EXPECT_EQ(view->runtimeBanner().text,
              QStringLiteral("Setting up the Python runtime\u2026 Installing mlx"));
    view->venv().setState(
        VenvBootstrapper::State::failed(QStringLiteral("Setup failed (exit 3).")));
    EXPECT_EQ(view->runtimeBanner().kind, ModelsView::RuntimeBanner::Kind::failure);
    EXPECT_EQ(view->runtimeBanner().buttonTitle, QStringLiteral("Retry runtime setup"));

    home.write(".tarnix/python/bin/python", "#!/bin/sh\n");
    QFile::setPermissions(home.file(".tarnix/python/bin/python"),
                          QFile::ReadOwner | QFile::ExeOwner);
    // The runtime counts as installed when its python file exists and can be executed. That
    // outranks the setup state, so even a failed setup shows no banner.
    auto installed = makeView();
    installed->venv().setState(VenvBootstrapper::State::failed(QStringLiteral("x")));
    EXPECT_EQ(installed->runtimeBanner().kind, ModelsView::RuntimeBanner::Kind::none);
}

// The wizard installs with its own bootstrapper: the tab shows that install and drops its offer
// when it succeeds, and a runtime that appeared while the tab was away is seen when it is shown.
TEST_F(ModelsViewTest, TheBannerFollowsTheRuntimeOnDiskAfterAnyInstall) {
    auto view = makeView();
    ASSERT_EQ(view->runtimeBanner().kind, ModelsView::RuntimeBanner::Kind::offer);
    // A separate bootstrapper, not the view's own. Its script prints a step heading, which the tab
    // shows without the arrow, and creates python only after the release file appears, so the
    // install can be seen in progress.
    VenvBootstrapper wizard(
        home.script(QStringLiteral("share/setup.sh"),
                    "echo '==> Installing'\n"
                    "while [ ! -e \"$HOME/release\" ]; do sleep 0.05; done\n"
                    "mkdir -p \"$TARNIX_PYTHON_VENV/bin\"\n"
                    "printf '#!/bin/sh\\n' > \"$TARNIX_PYTHON_VENV/bin/python\"\n"
                    "chmod +x \"$TARNIX_PYTHON_VENV/bin/python\"\n"));
    auto install = wizard.bootstrap();
    ASSERT_TRUE(waitUntil([&] {
        return view->runtimeBanner().text ==
               QStringLiteral("Setting up the Python runtime\u2026 Installing");
    })) << "the tab shows the install in flight";
    home.write(QStringLiteral("release"), "");
    ASSERT_TRUE(runTask(std::move(install)));
    EXPECT_EQ(view->runtimeBanner().kind, ModelsView::RuntimeBanner::Kind::none);

    QFile::remove(home.file(QStringLiteral(".tarnix/python/bin/python")));
    auto later = makeView();
    ASSERT_EQ(later->runtimeBanner().kind, ModelsView::RuntimeBanner::Kind::offer);
    home.write(QStringLiteral(".tarnix/python/bin/python"), "#!/bin/sh\n");
    QFile::setPermissions(home.file(QStringLiteral(".tarnix/python/bin/python")),
                          QFile::ReadOwner | QFile::ExeOwner);
    // The file was put there by hand with no install to announce it, so the view learns of it by
    // checking the disk again when shown.
    later->shown();
    EXPECT_EQ(later->runtimeBanner().kind, ModelsView::RuntimeBanner::Kind::none);
}
