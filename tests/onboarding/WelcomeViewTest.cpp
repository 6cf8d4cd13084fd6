/*
 * Tests the logic behind the welcome wizard without drawing it: the step list, the sign-in, the
 * model menu, the runtime install and the start of serving. A WelcomeView gets its facts from the
 * shared AppState, from the sources that FakeSources supplies and from files in a temporary home;
 * a test sets those up, calls refresh() or an action, then reads the texts and flags back. Actions
 * can return before their work is done, so tests wait on a condition while events run. Pairing and
 * install are real child processes, with small shell scripts in place of the agent and the
 * installer.
 */
#include "core/onboarding/WelcomeView.h"

#include "core/account/AppState.h"
#include "core/base/UserDefaults.h"
#include "core/menubar/MachineState.h"
#include "core/models/ModelManager.h"
#include "ManualClock.h"
#include "platform/HostName.h"
#include "platform/SystemLog.h"
#include "platform/UrlOpener.h"
#include "RunTask.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

// One small and one large model from the catalog: with 16 GiB of memory qwen fits and llama does
// not.
const QString qwen = QStringLiteral("mlx-community/Qwen2.5-0.5B-Instruct-4bit");
const QString llama = QStringLiteral("mlx-community/Llama-3.3-70B-Instruct-4bit");

// Stands in for the model manager and the supervisor, counting what the wizard asks.
struct FakeSources {
    QStringList models;
    bool busy = false;
    std::optional<QString> error;
    bool serving = false;
    // Whether a start succeeds. With false, startAgent ends normally but nothing serves, which is
    // how a failed start looks to the view.
    bool startServes = true;
    int refreshes = 0;
    int starts = 0;
    int machineNameApplied = 0;

    // The functions point back at this object, so a test can change a field and the view sees it
    // the next time it asks. The object has to outlive the views built from it. The observe source
    // is left unset; the tests that need it set their own.
    WelcomeView::Sources sources() {
        WelcomeView::Sources s;
        s.models = [this] { return models; };
        s.modelsBusy = [this] { return busy; };
        s.modelsError = [this] { return error; };
        s.refreshModels = [this]() -> QCoro::Task<> {
            ++refreshes;
            co_return;
        };
        // Choosing and removing both arrive here as a toggle: an id in the list is taken out, one
        // that is not is added.
        s.toggleModel = [this](QString nsid) -> QCoro::Task<> {
            if (models.contains(nsid))
                models.removeAll(nsid);
            else
                models.append(nsid);
            co_return;
        };
        s.startAgent = [this]() -> QCoro::Task<> {
            ++starts;
            serving = startServes;
            co_return;
        };
        s.isServing = [this] { return serving; };
        s.applyMachineName = [this]() -> QCoro::Task<> {
            ++machineNameApplied;
            co_return;
        };
        return s;
    }
};

class WelcomeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        UrlOpener::setHandler([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
        SystemLog::setSink([this](const QString& line) { log.append(line); });
    }
    // These hooks are static and two of them capture the fixture, so they must not stay behind for
    // the next test. The memory query is set by a single test but cleared after each.
    void TearDown() override {
        UrlOpener::setHandler({});
        SystemLog::setSink({});
        ModelManager::setMemoryQuery({});
    }

    // The short refresh interval lets the timer test end quickly. Without a script argument the
    // path names a file that does not exist, so an install fails with the missing-script text.
    std::unique_ptr<WelcomeView> makeView(const QString& script = {}) {
        WelcomePolicy policy;
        policy.refreshInterval = std::chrono::milliseconds(10);
        return std::make_unique<WelcomeView>(
            state, fake.sources(), [this] { ++modelsOpened; }, [this] { ++closed; }, policy,
            script.isEmpty() ? home.file(QStringLiteral("no-script.sh")) : script);
    }

    void signInLocally() {
        state.setSession(PersistedSession{QStringLiteral("did:plc:x"), QStringLiteral("owner.test"),
                                          std::nullopt, std::nullopt});
    }
    // An executable file at this path is enough for the runtime to count as installed.
    void installRuntime() { home.script(QStringLiteral(".tarnix/python/bin/python"), "exit 0\n"); }

    TempHome home;
    AppState state;
    FakeSources fake;
    QList<QUrl> opened;
    QStringList log;
    int modelsOpened = 0;
    int closed = 0;
};

// Packs the steps into one letter each: d for done, a for active, - for neither. So "da-a" means
// signed in, a model to choose, the runtime not yet due and serving open to start. Along the way
// it checks that no step is both done and active, and that a step that is neither is faded to
// 0.55.
QString stepCodes(const QList<WelcomeView::Step>& steps) {
    QString codes;
    for (const auto& step : steps) {
        EXPECT_FALSE(step.done && step.active) << step.number;
        codes += step.done ? u'd' : step.active ? u'a' : u'-';
        EXPECT_EQ(step.opacity(), step.done || step.active ? 1.0 : 0.55);
    }
    return codes;
}

} // namespace

TEST_F(WelcomeViewTest, StepTableForEverySignedInModelsRuntimeServingCombination) {
    // All sixteen combinations of the four facts. Serving is enabled when signed in and either no
    // model is chosen or the runtime is there. Step 4 counts as done while serving, unless a model
    // is chosen and the runtime is missing: signed out with no model and no runtime, a serving
    // agent gives "a--d", but adding a model turns that into "ad--".
    const struct {
        bool in, model, runtime, serving;
        const char* steps;
        bool serveEnabled;
        const char* serveDescription;
    } rows[] = {
        {false, false, false, false, "a---", false,
         "Connect to the network and begin earning credits."},
        {false, false, false, true, "a--d", false,
         "Serving \u2014 answering requests and earning credits."},
        {false, false, true, false, "a-d-", false,
         "Connect to the network and begin earning credits."},
        {false, false, true, true, "a-dd", false,
         "Serving \u2014 answering requests and earning credits."},
        {false, true, false, false, "ad--", false,
         "Connect to the network and begin earning credits."},
        {false, true, false, true, "ad--", false,
         "Connect to the network and begin earning credits."},
        {false, true, true, false, "add-", false,
         "Connect to the network and begin earning credits."},
        {false, true, true, true, "addd", false,
         "Serving \u2014 answering requests and earning credits."},
        {true, false, false, false, "da-a", true,
         "Connect to the network and begin earning credits."},
        {true, false, false, true, "da-d", true,
         "Serving \u2014 answering requests and earning credits."},
        {true, false, true, false, "dada", true,
         "Connect to the network and begin earning credits."},
        {true, false, true, true, "dadd", true,
         "Serving \u2014 answering requests and earning credits."},
        {true, true, false, false, "dda-", false,
         "Your model needs the runtime \u2014 retry its setup above, then serve."},
        // The automatic install failed: a running agent cannot serve the chosen model.
        {true, true, false, true, "dda-", false,
         "Your model needs the runtime \u2014 retry its setup above, then serve."},
        {true, true, true, false, "ddda", true,
         "Connect to the network and begin earning credits."},
        {true, true, true, true, "dddd", true,
         "Serving \u2014 answering requests and earning credits."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "signed in " << row.in << ", model " << row.model << ", runtime "
                     << row.runtime << ", serving " << row.serving);
        state.setSession(row.in ? std::optional(PersistedSession{"did:plc:x", "owner.test", {}, {}})
                                : std::nullopt);
        fake.models = row.model ? QStringList{qwen} : QStringList{};
        fake.serving = row.serving;
        // The rows share one home, so the python left by the row before has to go first.
        QFile::remove(home.file(QStringLiteral(".tarnix/python/bin/python")));
        if (row.runtime) installRuntime();
        // The automatic install starts once per view, so each row needs a new one.
        auto view = makeView();
        // The view's own refresh reads the runtime and serving; signed in with a model and no
        // runtime it also starts the one automatic install, which fails on the missing script.
        ASSERT_TRUE(runTask(view->refresh()));
        const auto steps = view->steps();
        EXPECT_EQ(stepCodes(steps), QString::fromLatin1(row.steps));
        EXPECT_EQ(steps[3].description, QString::fromUtf8(row.serveDescription));
        EXPECT_EQ(view->canServe(), row.serveEnabled);
        // Visibility follows the agent alone: with a model but no runtime and the agent running,
        // the button is hidden although step 4 is not done.
        EXPECT_EQ(view->serveButtonVisible(), !row.serving);
        EXPECT_EQ(view->serveButtonEnabled(), row.serveEnabled);
        EXPECT_EQ(view->serveButtonTitle(), QStringLiteral("Start serving"));
        const bool allDone = row.in && row.model && row.runtime && row.serving;
        // Unlike allDone, this ignores the sign-in and a missing model: a signed-out agent that
        // serves without a model has its step done while the wizard as a whole is not.
        EXPECT_EQ(view->serveDone(), row.serving && (row.runtime || !row.model));
        EXPECT_EQ(view->allDone(), allDone);
        EXPECT_EQ(view->footerButtonTitle(),
                  allDone ? QStringLiteral("Done") : QStringLiteral("Do this later"));
        EXPECT_EQ(view->modelMenuEnabled(), row.in);
        EXPECT_EQ(view->modelMenuTitle(), row.model ? QStringLiteral("Add another model")
                                                    : QStringLiteral("Choose a model"));
        const auto runtime = view->runtimeArea();
        // Three outcomes: nothing to show once the python is there, a failure where the automatic
        // install was due, and otherwise an offer that can be used only when signed in.
        if (row.runtime) {
            EXPECT_EQ(runtime.kind, WelcomeView::RuntimeArea::Kind::none);
        } else if (row.in && row.model) {
            EXPECT_EQ(runtime.kind, WelcomeView::RuntimeArea::Kind::failure);
            EXPECT_EQ(runtime.text, QStringLiteral("Setup script missing from the app bundle."));
        } else {
            EXPECT_EQ(runtime.kind, WelcomeView::RuntimeArea::Kind::install);
            EXPECT_EQ(runtime.installEnabled, row.in);
        }
    }
}

TEST_F(WelcomeViewTest, DescriptionsNameTheHandleAndCountModels) {
    auto view = makeView();
    auto steps = view->steps();
    EXPECT_EQ(steps[0].description,
              QStringLiteral("Connect your ATProto identity to pair this machine."));
    EXPECT_EQ(steps[1].description,
              QStringLiteral("Pick which model this computer will serve. Larger models earn more "
                             "but need more memory."));
    EXPECT_EQ(
        steps[2].description,
        QStringLiteral(
            "Real models need a one-time Python runtime (~280 MB). We'll install it for you."));
    signInLocally();
    fake.models = {qwen};
    installRuntime();
    ASSERT_TRUE(runTask(view->refresh()));
    steps = view->steps();
    EXPECT_EQ(steps[0].description, QStringLiteral("Signed in as owner.test."));
    EXPECT_EQ(steps[1].description,
              QStringLiteral("Serving 1 model. Add more or pick a bigger one any time."));
    EXPECT_EQ(steps[2].description,
              QStringLiteral("Python runtime installed \u2014 real models can run."));
    // No refresh in between: the steps read the model list anew when they are asked for.
    fake.models = {qwen, llama};
    EXPECT_EQ(view->steps()[1].description,
              QStringLiteral("Serving 2 models. Add more or pick a bigger one any time."));
    EXPECT_EQ((QStringList{view->steps()[0].title, view->steps()[1].title, view->steps()[2].title,
                           view->steps()[3].title}),
              (QStringList{"Sign in", "Choose a model", "Set up the runtime", "Start serving"}));
}

TEST_F(WelcomeViewTest, ModelMenuMarksEntriesBeyondThisMachineAndDisablesChosenOnes) {
    // 16 << 30 is 17179869184 bytes, that is 16 GiB.
    ModelManager::setMemoryQuery([] { return std::optional<quint64>(16ull << 30); });
    signInLocally();
    fake.models = {qwen};
    auto view = makeView();
    const auto entries = view->modelMenu();
    // Models too large for this machine stay in the menu, only marked, so the menu is as long as
    // the catalog.
    ASSERT_EQ(entries.size(), ModelManager::catalog().size());
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.nsid.toStdString());
        EXPECT_EQ(entry.enabled, entry.nsid != qwen);
        const bool tooBig = entry.title.endsWith(QStringLiteral(" (more than this computer)"));
        // The catalog's entries over 16 GiB are llama and the ones with 32B in their id; another
        // large model in the catalog would have to be added to this condition.
        EXPECT_EQ(tooBig, entry.nsid == llama || entry.nsid.contains(QStringLiteral("32B")));
    }
    const auto chosen =
        std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.nsid == qwen; });
    EXPECT_EQ(chosen->title, QStringLiteral("Qwen 2.5 0.5B \u00b7 needs ~4GB"));

    // An unknown memory size marks nothing, because there is nothing to compare with.
    ModelManager::setMemoryQuery([] { return std::optional<quint64>(); });
    for (const auto& entry : view->modelMenu())
        EXPECT_FALSE(entry.title.contains(QStringLiteral("more than")));

    fake.busy = true;
    EXPECT_FALSE(view->modelMenuEnabled());
}

TEST_F(WelcomeViewTest, ChoosingAndRemovingModelsToggleThenRefresh) {
    signInLocally();
    // With the runtime in place, choosing a model starts no automatic install that could add
    // refreshes of its own to the count.
    installRuntime();
    auto view = makeView();
    view->chooseModel(llama);
    // The toggle comes before the refresh, so the model list is settled once the count has gone
    // up.
    ASSERT_TRUE(waitUntil([&] { return fake.refreshes == 1; }));
    EXPECT_EQ(view->models(), QStringList{llama});
    view->removeModel(llama);
    ASSERT_TRUE(waitUntil([&] { return fake.refreshes == 2; }));
    EXPECT_TRUE(view->models().isEmpty());

    // While a change is applied neither choosing nor removing starts another.
    view->chooseModel(qwen);
    ASSERT_TRUE(waitUntil([&] { return fake.refreshes == 3; }));
    fake.busy = true;
    EXPECT_FALSE(view->modelMenuEnabled());
    EXPECT_FALSE(view->modelRemoveEnabled());
    view->removeModel(qwen);
    view->chooseModel(llama);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->models(), QStringList{qwen});
    EXPECT_EQ(fake.refreshes, 3);
    fake.busy = false;
    EXPECT_TRUE(view->modelRemoveEnabled());

    // A catalog id gives its label; an unknown one is returned as it is.
    EXPECT_EQ(WelcomeView::shortLabel(llama), QStringLiteral("Llama 3.3 70B"));
    EXPECT_EQ(WelcomeView::shortLabel(QStringLiteral("someone/custom-model")),
              QStringLiteral("someone/custom-model"));
}

TEST_F(WelcomeViewTest, RuntimeInstallStartsByItselfOnlyOnce) {
    // Each run adds a line to the file, which makes the number of lines the number of installs.
    // The exit status 3 has to turn up in the failure text.
    const QString script =
        home.script(QStringLiteral("share/setup.sh"), "echo run >> \"$HOME/runs\"\nexit 3\n");
    auto view = makeView(script);
    fake.models = {qwen};
    ASSERT_TRUE(runTask(view->refresh()));
    EXPECT_FALSE(view->autoKickedRuntime()) << "signed out: nothing starts";
    signInLocally();
    ASSERT_TRUE(runTask(view->refresh()));
    EXPECT_TRUE(view->autoKickedRuntime());
    ASSERT_TRUE(waitUntil(
        [&] { return view->venv().state().kind == VenvBootstrapper::State::Kind::failed; }));
    const auto area = view->runtimeArea();
    EXPECT_EQ(area.kind, WelcomeView::RuntimeArea::Kind::failure);
    EXPECT_EQ(
        area.text,
        QStringLiteral("Setup failed (exit 3). See the log: journalctl --user -t tarnix-shell"));
    // A failed install is not repeated by later refreshes; otherwise the timer would run it again
    // and again.
    ASSERT_TRUE(runTask(view->refresh()));
    ASSERT_TRUE(runTask(view->refresh()));
    EXPECT_EQ(home.read(QStringLiteral("runs")), "run\n");
    // The owner's own retry is not held back by the once-only rule and adds the second line.
    view->runBootstrap();
    EXPECT_TRUE(view->venv().state().isRunning());
    ASSERT_TRUE(waitUntil([&] { return !view->venv().state().isRunning(); }));
    EXPECT_EQ(home.read(QStringLiteral("runs")), "run\nrun\n");
}

TEST_F(WelcomeViewTest, SuccessfulInstallMarksTheRuntimeAndRefreshesModels) {
    const QString script =
        home.script(QStringLiteral("share/setup.sh"),
                    "echo '==> Installing'\nmkdir -p \"$TARNIX_PYTHON_VENV/bin\"\n"
                    "printf '#!/bin/sh\\n' > \"$TARNIX_PYTHON_VENV/bin/python\"\n"
                    "chmod +x \"$TARNIX_PYTHON_VENV/bin/python\"\n");
    signInLocally();
    auto view = makeView(script);
    EXPECT_EQ(view->runtimeArea().kind, WelcomeView::RuntimeArea::Kind::install);
    view->runBootstrap();
    EXPECT_EQ(view->runtimeArea().kind, WelcomeView::RuntimeArea::Kind::progress);
    EXPECT_TRUE(view->runtimeArea().text.startsWith(QStringLiteral("Installing\u2026 ")));
    ASSERT_TRUE(waitUntil([&] { return view->venvInstalled(); }));
    // No model is chosen and refresh() is not called, so this one refresh comes from the install
    // itself.
    EXPECT_EQ(fake.refreshes, 1);
    EXPECT_EQ(view->runtimeArea().kind, WelcomeView::RuntimeArea::Kind::none);
}

// The environment's python appears early in an install: the runtime counts as installed only
// once the install ended.
TEST_F(WelcomeViewTest, RuntimeIsNotInstalledWhileItsInstallRuns) {
    // The loop gives up after 100 rounds of 0.05 s, about five seconds, so a failed test does not
    // leave the script running for long.
    const QString script = home.script(
        QStringLiteral("share/setup.sh"),
        "mkdir -p \"$TARNIX_PYTHON_VENV/bin\"\nprintf '#!/bin/sh\\n' > "
        "\"$TARNIX_PYTHON_VENV/bin/python\"\n"
        "chmod +x \"$TARNIX_PYTHON_VENV/bin/python\"\n"
        "i=0; while [ ! -e \"$HOME/go\" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done\n");
    signInLocally();
    auto view = makeView(script);
    view->runBootstrap();
    // The static check looks at the file and is already true, while the view's answer has to wait
    // for the script to end.
    ASSERT_TRUE(waitUntil([&] { return VenvBootstrapper::runtimeInstalled(); }));
    ASSERT_TRUE(runTask(view->refresh()));
    EXPECT_FALSE(view->venvInstalled());
    EXPECT_EQ(view->runtimeArea().kind, WelcomeView::RuntimeArea::Kind::progress);
    home.write(QStringLiteral("go"), "");
    ASSERT_TRUE(waitUntil([&] { return view->venvInstalled(); }));
}

// Destroying the view (at quit) ends its install; the view's task that awaited the install
// must not go on to its sources, which the owner may have destroyed first.
TEST_F(WelcomeViewTest, AViewDestroyedDuringTheInstallAsksItsSourcesNothingMore) {
    // exec replaces the shell with sleep, so the script's own process is the sleeping one and
    // ending it leaves no child behind. The python is made first to give the test something to
    // wait for.
    const QString script =
        home.script(QStringLiteral("share/setup.sh"),
                    "mkdir -p \"$TARNIX_PYTHON_VENV/bin\"\nprintf '#!/bin/sh\\n' > "
                    "\"$TARNIX_PYTHON_VENV/bin/python\"\n"
                    "chmod +x \"$TARNIX_PYTHON_VENV/bin/python\"\nexec sleep 1000\n");
    signInLocally();
    auto view = makeView(script);
    view->runBootstrap();
    ASSERT_TRUE(waitUntil([&] { return VenvBootstrapper::runtimeInstalled(); }));
    // Taken before the view goes: the python is already in place, so a task that went on after the
    // install could take it for a success, ask for a refresh and raise the count.
    const int refreshes = fake.refreshes;
    view.reset();
    EXPECT_EQ(fake.refreshes, refreshes);
}

TEST_F(WelcomeViewTest, StartServingShowsStartingUntilTheSupervisorAnswers) {
    signInLocally();
    auto view = makeView();
    view->startServing();
    ASSERT_TRUE(waitUntil([&] { return !view->startingServe(); }));
    EXPECT_EQ(fake.starts, 1);
    EXPECT_TRUE(state.serving());
    EXPECT_FALSE(view->serveButtonVisible());

    // The first start left both the fake and the state serving; both are put back for the second
    // round, where the start comes to nothing.
    fake.serving = false;
    fake.startServes = false;
    state.setServing(false);
    QStringList titles;
    // The title "Starting…" is there only while the start is under way, so it is caught at each
    // changed signal rather than read afterwards.
    QObject::connect(view.get(), &WelcomeView::changed, view.get(),
                     [&] { titles.append(view->serveButtonTitle()); });
    view->startServing();
    ASSERT_TRUE(waitUntil([&] { return !view->startingServe(); }));
    EXPECT_TRUE(titles.contains(QStringLiteral("Starting\u2026")));
    EXPECT_FALSE(state.serving()) << "a failed start only leaves step 4 undone";
    EXPECT_EQ(view->serveButtonTitle(), QStringLiteral("Start serving"));
}

TEST_F(WelcomeViewTest, TimerRefreshesWhileOnScreen) {
    auto view = makeView();
    view->appear();
    // With 10 ms between refreshes, three of them show that the timer repeats and that appearing
    // did not just refresh once.
    EXPECT_TRUE(waitUntil([&] { return fake.refreshes >= 3; }));
    view->disappear();
}

TEST_F(WelcomeViewTest, MachineNameDefaultsOnAppearAndIsAppliedOnlyWhileServing) {
    // A label that is unset or only white space counts as missing and is replaced by the suggested
    // name; one the owner set is kept.
    const struct {
        const char* stored;
        bool replaced;
    } cases[] = {{nullptr, true}, {"   \t", true}, {"Kept Rig", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(unset)");
        UserDefaults store;
        if (c.stored)
            store.setText(Settings::Key::machineLabel, QString::fromUtf8(c.stored));
        else
            store.remove(Settings::Key::machineLabel);
        auto view = makeView();
        view->appear();
        view->disappear();
        EXPECT_EQ(view->machineName(),
                  c.replaced ? WelcomeView::suggestedMachineName() : QStringLiteral("Kept Rig"));
    }
    auto view = makeView();
    view->setMachineName(QStringLiteral("Studio"));
    EXPECT_EQ(Settings().machineLabel(), QStringLiteral("Studio"));
    // The name is stored at once, but applying it waits for the submit and happens only while the
    // state says serving.
    view->submitMachineName();
    EXPECT_EQ(fake.machineNameApplied, 0);
    state.setServing(true);
    view->submitMachineName();
    EXPECT_EQ(fake.machineNameApplied, 1);
}

TEST(WelcomeViewNames, SuggestedNameFallsBackFromPrettyToHostToDefault) {
    // White space around a name is cut and a blank name counts as none, so the second row falls
    // through to the host name, which is kept whole as rig.local. With both blank a fixed name is
    // left.
    const struct {
        const char* pretty;
        const char* host;
        const char* expected;
    } cases[] = {
        {"  Ann's Rig\t", "rig.local", "Ann's Rig"},
        {" \t ", "rig.local", "rig.local"},
        {"", "  ", "My computer"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WelcomeView::suggestedMachineName(QString::fromUtf8(c.pretty),
                                                    QString::fromUtf8(c.host)),
                  QString::fromUtf8(c.expected));
    }
    // After the C++ escapes the line reads PRETTY_HOSTNAME="Ann's \"Rig\"": the outer quotes go
    // and the escaped inner ones stay.
    EXPECT_EQ(HostName::prettyNameIn("ICON_NAME=computer\nPRETTY_HOSTNAME=\"Ann's \\\"Rig\\\"\"\n"),
              QStringLiteral("Ann's \"Rig\""));
    EXPECT_EQ(HostName::prettyNameIn("PRETTY_HOSTNAME='Den PC'\n"), QStringLiteral("Den PC"));
    EXPECT_EQ(HostName::prettyNameIn("PRETTY_HOSTNAME=Plain\n"), QStringLiteral("Plain"));
    EXPECT_EQ(HostName::prettyNameIn("CHASSIS=laptop\n"), QString());
}

TEST_F(WelcomeViewTest, FooterButtonRecordsOnboardingAndCloses) {
    auto view = makeView();
    EXPECT_FALSE(Settings().onboardingSeen());
    view->finish();
    EXPECT_TRUE(Settings().onboardingSeen());
    EXPECT_EQ(closed, 1);
    view->openModels();
    EXPECT_EQ(modelsOpened, 1);
}

TEST_F(WelcomeViewTest, FailedPairingShowsItsTextsAndKeepsThePromptUntilTheEnd) {
    // The agent prints its link and then waits for the release file, which keeps the pairing open
    // as long as the test needs.
    const QString agent =
        home.script(QStringLiteral("bin/tarnix"),
                    "echo 'Open <http://console.test:8/devices/new?code=WXYZ-0001>'\n"
                    "while [ ! -e \"$HOME/release\" ]; do sleep 0.05; done\nexit 1\n");
    qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(agent));
    auto view = makeView();
    view->signIn();
    EXPECT_EQ(view->signInButtonTitle(), QStringLiteral("Signing in\u2026"));
    EXPECT_TRUE(view->signInSpinner());
    ASSERT_TRUE(waitUntil([&] { return view->pairPrompt().has_value(); }));
    EXPECT_EQ(view->signInButtonTitle(), QStringLiteral("Waiting for approval\u2026"));
    EXPECT_FALSE(view->signInSpinner());
    EXPECT_EQ(view->approvalPlace(), QStringLiteral("http://console.test:8/devices/new"))
        << "the port belongs to the place: without it the console cannot be reached";
    EXPECT_EQ(opened.size(), 1);
    EXPECT_FALSE(view->browserFailed());
    view->openApprovalPage();
    EXPECT_EQ(opened.size(), 2);

    // The agent now leaves with status 1, which ends the sign-in, clears the prompt and sets both
    // texts, the long one in the view and the short one in the state.
    home.write(QStringLiteral("release"), "");
    ASSERT_TRUE(waitUntil([&] { return !view->signingIn(); }));
    EXPECT_EQ(view->pairError(),
              QStringLiteral("Couldn't finish pairing. The agent failed (exit 1). Click "
                             "\u201cSign in with ATProto\u201d to try again."));
    EXPECT_EQ(state.lastError(),
              QStringLiteral("Sign-in didn\u2019t finish (agent error) \u2014 open Tarnix to "
                             "retry."));
    EXPECT_FALSE(view->pairPrompt());
    EXPECT_EQ(view->signInButtonTitle(), QStringLiteral("Sign in with ATProto"));
    EXPECT_TRUE(log.contains(
        QStringLiteral("tarnix: pairing failed: pairing command exited with status 1")));
}

// Offline, refused or the agent's own fault: the owner reads which, not only that it failed.
TEST_F(WelcomeViewTest, AFailedSignInSaysWhy) {
    // Each script ends in another way: an error without a link, a link followed by a refusal, and
    // a success status with no session saved. In the first two the error output decides the
    // reason; the third shows that leaving with 0 does not count as signed in on its own.
    const struct {
        const char* name;
        QByteArray agent;
        const char* reason;
        const char* label;
    } cases[] = {
        {"offline",
         "echo 'could not start pairing: cannot reach the console: Connection refused' >&2\n"
         "exit 1\n",
         "The console can't be reached \u2014 check this computer's connection, then try again.",
         "offline"},
        {"denied",
         "echo 'Open <http://console.test:8/devices/new?code=AB-1>'\n"
         "echo 'pairing was denied' >&2\nexit 1\n",
         "The console refused: pairing was denied", "the console refused"},
        {"no session", "exit 0\n",
         "The agent reported an error: it finished without saving the session", "agent error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("TARNIX_PROVIDER_BIN",
                QFile::encodeName(home.script(QStringLiteral("bin/tarnix"), c.agent)));
        auto view = makeView();
        view->signIn();
        ASSERT_TRUE(waitUntil([&] { return !view->signingIn(); }));
        EXPECT_EQ(view->pairError().value_or(QString()).toStdString(),
                  "Couldn't finish pairing. " + std::string(c.reason) +
                      " Click \u201cSign in with ATProto\u201d to try again.");
        EXPECT_EQ(state.lastError().value_or(QString()).toStdString(),
                  "Sign-in didn\u2019t finish (" + std::string(c.label) +
                      ") \u2014 open Tarnix to retry.");
    }
}

// Where no browser can be opened, the view says so, and the next sign-in starts afresh.
TEST_F(WelcomeViewTest, ABrowserThatCannotOpenIsReportedForThatSignIn) {
    const QString agent =
        home.script(QStringLiteral("bin/tarnix"),
                    "echo 'Open <http://console.test:8/devices/new?code=WXYZ-0001>'\n"
                    "while [ ! -e \"$HOME/release\" ]; do sleep 0.05; done\nexit 1\n");
    qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(agent));
    UrlOpener::setHandler([](const QUrl&) { return false; });
    auto view = makeView();
    view->signIn();
    ASSERT_TRUE(waitUntil([&] { return view->pairPrompt().has_value(); }));
    EXPECT_TRUE(view->browserFailed());
    // The whole link with its code, so the owner can open it elsewhere.
    EXPECT_EQ(view->approvalLink(), QUrl("http://console.test:8/devices/new?code=WXYZ-0001"));
    home.write(QStringLiteral("release"), "");
    ASSERT_TRUE(waitUntil([&] { return !view->signingIn(); }));
    EXPECT_FALSE(view->browserFailed());

    view->setOpensBrowser(false);
    // A release file left from the first round would let the second agent leave at once, before
    // the prompt could be checked.
    QFile::remove(home.file(QStringLiteral("release")));
    view->signIn();
    ASSERT_TRUE(waitUntil([&] { return view->pairPrompt().has_value(); }));
    EXPECT_FALSE(view->browserFailed()) << "nothing was tried";
    home.write(QStringLiteral("release"), "");
    ASSERT_TRUE(waitUntil([&] { return !view->signingIn(); }));
}

TEST_F(WelcomeViewTest, ApprovalPlaceWithoutHostOrCode) {
    // A link without a host takes scheme, host and port from the console's base URL, and its path
    // replaces /api. User, password, query and fragment are dropped from the place. Without a code
    // the prompt still comes, but there is no place to show.
    const struct {
        const char* line;
        std::optional<QString> place;
    } cases[] = {
        {"visit /devices/new?code=REL-1", QStringLiteral("https://console.test:9443/devices/new")},
        {"visit https://user:pw@c.test/devices/new?code=X#f",
         QStringLiteral("https://c.test/devices/new")},
        {"visit https://c.test/devices/new", std::nullopt},
    };
    UserDefaults().setText(Settings::Key::consoleBaseUrl,
                           QStringLiteral("https://console.test:9443/api"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        home.write(QStringLiteral("release"), "");
        QFile::remove(home.file(QStringLiteral("release")));
        const QString agent =
            home.script(QStringLiteral("bin/tarnix"),
                        "echo '" + QByteArray(c.line) +
                            "'\nwhile [ ! -e \"$HOME/release\" ]; do sleep 0.05; done\nexit 1\n");
        qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(agent));
        auto view = makeView();
        view->signIn();
        ASSERT_TRUE(waitUntil([&] { return view->pairPrompt().has_value(); }));
        EXPECT_EQ(view->approvalPlace(), c.place);
        home.write(QStringLiteral("release"), "");
        ASSERT_TRUE(waitUntil([&] { return !view->signingIn(); }));
    }
}

TEST_F(WelcomeViewTest, ModelManagerChangesReachTheWindow) {
    std::function<void()> notify;
    WelcomeView::Sources sources = fake.sources();
    // The view hands over its change callback here, and the test keeps it beyond the view's life.
    sources.observe = [&](std::function<void()> onChange) { notify = std::move(onChange); };
    int renders = 0;
    {
        WelcomeView view(state, sources, {}, {}, WelcomePolicy{},
                         home.file(QStringLiteral("no.sh")));
        QObject::connect(&view, &WelcomeView::changed, &view, [&] { ++renders; });
        ASSERT_TRUE(notify);
        fake.busy = true;
        notify();
        EXPECT_EQ(renders, 1);
    }
    notify();
    EXPECT_EQ(renders, 1) << "a callback outliving the view does nothing";
}

// The sign-in keeps a weak pointer to the view; finishing it must leave other weak pointers
// to the view intact, so the change callback still knows when the view is gone.
TEST_F(WelcomeViewTest, ChangeCallbackOutlivesTheViewAfterASignIn) {
    const QString agent = home.script(QStringLiteral("bin/tarnix"),
                                      "echo 'Open <http://console.test:8/devices/new?code=W-1>'\n"
                                      "exit 1\n");
    qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(agent));
    std::function<void()> notify;
    WelcomeView::Sources sources = fake.sources();
    sources.observe = [&](std::function<void()> onChange) { notify = std::move(onChange); };
    int renders = 0;
    {
        WelcomeView view(state, sources, {}, {}, WelcomePolicy{},
                         home.file(QStringLiteral("no.sh")));
        view.signIn();
        ASSERT_TRUE(waitUntil([&] { return !view.signingIn(); }));
        // Connected after the sign-in, so the changes it caused are not counted.
        QObject::connect(&view, &WelcomeView::changed, &view, [&] { ++renders; });
    }
    notify();
    EXPECT_EQ(renders, 0);
}

// The menu's rules decide step 4: a running agent that provisions a model, was paused from the
// console or is idle by the schedule is not yet "answering requests".
// The agent is up between the crashes of a loop, and an update stops it: the menu calls
// neither serving, so the wizard's last step does not either.
TEST_F(WelcomeViewTest, StepFourIsNotDoneInACrashLoopOrAnUpdate) {
    // Each case departs from a serving machine in one input: three crashes counted, or a version
    // being updated to.
    const struct {
        const char* name;
        int crashLoopCount;
        std::optional<QString> updatingTo;
    } cases[] = {{"a crash loop", 3, std::nullopt}, {"an update", 0, QStringLiteral("2.0.0")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        installRuntime();
        signInLocally();
        fake.models = {qwen};
        // Everything the table test asks for in a finished wizard is given, so the machine state
        // alone keeps step 4 open.
        fake.serving = true;
        MachineState::Inputs published;
        published.signedIn = true;
        published.agentRunning = true;
        published.crashLoopCount = c.crashLoopCount;
        published.updatingTo = c.updatingTo;
        // The view takes the menu's decision from the state, which is why it is put there before
        // the refresh.
        state.setMachineState(MachineState::decide(published));
        auto view = makeView();
        ASSERT_TRUE(runTask(view->refresh()));
        EXPECT_FALSE(view->steps()[3].done);
        EXPECT_FALSE(view->allDone());
    }
}

TEST_F(WelcomeViewTest, StepFourFollowsTheMenusServingRules) {
    // Going by the expected text, 22 to 8 are the hours in which the agent serves: at 15:00 it is
    // idle, and the next start named is 10:00 PM.
    const QByteArray window = R"({"scheduleLimited": true, "idleStart": 22, "idleEnd": 8})";
    // 157286400 bytes divided by 1048576 give the 150 MB in the text.
    const struct {
        const char* name;
        QByteArray settings;
        QByteArray provision;
        bool paused;
        bool done;
        QString description;
    } cases[] = {
        {"serving", "{}", "", false, true,
         QStringLiteral("Serving \u2014 answering requests and earning credits.")},
        {"provisioning", "{}", R"({"phase":"provisioning"})", false, false,
         QStringLiteral("Provisioning a model\u2026 (not earning yet)")},
        {"downloading 150 MB", "{}", R"({"phase":"provisioning","bytesDownloaded":157286400})",
         false, false,
         QStringLiteral("Provisioning\u2026 downloading model (150 MB) \u2014 not earning yet.")},
        {"provisioning failed", "{}", R"({"phase":"failed"})", false, false,
         QStringLiteral("Provisioning failed \u2014 not serving. The Status tab shows why.")},
        {"paused from the console", "{}", "", true, false,
         QStringLiteral("Stopped from the console \u2014 resume serving from the Tarnix menu.")},
        {"idle by schedule", window, "", false, false,
         QStringLiteral("Set up \u2014 idle until 10:00 PM (scheduled).")},
    };
    ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(15, 0)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A home per case keeps a pause mark, provisioning status or setting from reaching the
        // next case.
        TempHome caseHome;
        caseHome.write(".config/tarnix/TarnixShell.json", c.settings);
        caseHome.script(QStringLiteral(".tarnix/python/bin/python"), "exit 0\n");
        if (c.paused) caseHome.write(".tarnix/serving-paused", "");
        if (!c.provision.isEmpty()) {
            caseHome.write(".tarnix/provision-status.json", c.provision);
            // The status file's time is put 10 seconds before the fixed clock, as the real time of
            // writing would have no relation to it. Qt sets file times only on an open file.
            QFile file(caseHome.file(".tarnix/provision-status.json"));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.setFileTime(clock.now().addSecs(-10), QFileDevice::FileModificationTime);
        }
        signInLocally();
        fake.models = {qwen};
        fake.serving = true;
        auto view = makeView();
        // The clock goes in before the refresh, so the schedule is judged at 15:00 and not at the
        // real time.
        view->setClock(clock);
        ASSERT_TRUE(runTask(view->refresh()));
        const auto step = view->steps()[3];
        EXPECT_EQ(step.done, c.done);
        EXPECT_EQ(step.active, !c.done);
        EXPECT_EQ(step.description, c.description);
        EXPECT_EQ(view->allDone(), c.done);
    }
}
