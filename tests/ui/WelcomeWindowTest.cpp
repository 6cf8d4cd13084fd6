/*
 * Drives the welcome wizard through its real window: tests set the account state and a fake set of
 * model sources, show the controller, then find widgets by object name and check what they
 * display. The controller asks the fixture for its sources through a callback, so a test can
 * change the fake's list before showing or refreshing. Clicks start asynchronous work, so tests
 * let the event loop settle or poll for a condition before checking the result. The sign-in test
 * goes further and runs a small shell script in place of the agent.
 */
#include "core/account/AppState.h"
#include "core/base/Settings.h"
#include "platform/UrlOpener.h"
#include "RunTask.h"
#include "TempHome.h"
#include "ui/FlowChips.h"
#include "ui/WelcomeWindowController.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The wizard shows this id as "Qwen 2.5 0.5B", while an id such as "someone/custom" is shown as it
// stands.
const QString qwen = QStringLiteral("mlx-community/Qwen2.5-0.5B-Instruct-4bit");

// Stands in for the model and agent services behind the wizard. The callbacks from sources()
// capture this object by pointer, so it must outlive the view that holds them.
struct Fake {
    QStringList models;
    bool serving = false;
    bool busy = false;
    int starts = 0;

    WelcomeView::Sources sources() {
        WelcomeView::Sources s;
        s.models = [this] { return models; };
        s.modelsBusy = [this] { return busy; };
        s.modelsError = [] { return std::optional<QString>(); };
        s.refreshModels = []() -> QCoro::Task<> { co_return; };
        // removeAll returns how many entries it took out, so zero means the model was absent and
        // is appended: with {qwen}, toggling qwen gives {}, and toggling it again gives {qwen}.
        // The coroutine never suspends, so the list has changed by the time the call returns.
        s.toggleModel = [this](QString nsid) -> QCoro::Task<> {
            if (!models.removeAll(nsid)) models.append(nsid);
            co_return;
        };
        s.startAgent = [this]() -> QCoro::Task<> {
            ++starts;
            serving = true;
            co_return;
        };
        s.isServing = [this] { return serving; };
        s.applyMachineName = []() -> QCoro::Task<> { co_return; };
        return s;
    }
};

class WelcomeWindowTest : public ::testing::Test {
protected:
    WelcomeWindowTest()
        : controller(
              state, [this] { return fake.sources(); }, {}, WelcomePolicy{},
              home.file(QStringLiteral("no-script.sh"))) {}

    // A missing widget is recorded as a failure, but the null pointer is still returned, because a
    // fatal gtest assertion cannot be used in a function that returns a value.
    template <typename T> T* find(const char* name) {
        auto* widget = controller.window()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Each step row must carry a QGraphicsOpacityEffect; the cast is unchecked, so a row with
    // another effect or none would not give a failed expectation but undefined behaviour.
    double opacity(int step) {
        auto* row = find<QWidget>(QStringLiteral("step%1").arg(step).toLatin1().constData());
        return static_cast<QGraphicsOpacityEffect*>(row->graphicsEffect())->opacity();
    }
    // The condition never holds, so this uses up the whole 50 ms, giving queued events and started
    // coroutines time to run.
    void settle() {
        waitUntil([] { return false; }, std::chrono::milliseconds(50));
    }

    // Declaration order matters: the controller is built last, from a path in home, the state and
    // a callback into fake, and is destroyed first, while all three still exist.
    TempHome home;
    AppState state;
    Fake fake;
    WelcomeWindowController controller;
};

} // namespace

// With no session, the later steps are both disabled and dimmed to 0.55, and the footer offers to
// postpone them.
TEST_F(WelcomeWindowTest, FreshWizardShowsSignInAsTheOnlyActiveStep) {
    controller.show();
    settle();
    QWidget* window = controller.window();
    EXPECT_EQ(window->size(), QSize(520, 620));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome to Tarnix"));
    EXPECT_EQ(find<QPushButton>("signIn")->text(), QStringLiteral("Sign in with ATProto"));
    EXPECT_TRUE(find<QPushButton>("signIn")->isEnabled());
    EXPECT_FALSE(find<QToolButton>("modelMenu")->isEnabled());
    EXPECT_EQ(find<QToolButton>("modelMenu")->text(), QStringLiteral("Choose a model"));
    EXPECT_FALSE(find<QPushButton>("manageModels")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("installRuntime")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("startServing")->isEnabled());
    EXPECT_EQ(find<QPushButton>("footerButton")->text(), QStringLiteral("Do this later"));
    EXPECT_TRUE(find<QPushButton>("footerButton")->isDefault());
    EXPECT_FALSE(find<QLabel>("allSet")->isVisible());
    EXPECT_EQ(opacity(1), 1.0);
    for (int step = 2; step <= 4; ++step)
        EXPECT_EQ(opacity(step), 0.55) << step;
    EXPECT_FALSE(find<QLineEdit>("machineName")->text().isEmpty()) << "named on first show";
}

TEST_F(WelcomeWindowTest, SignedInWithAModelShowsChipsAndRemovesThem) {
    state.setSession(PersistedSession{"did:plc:x", "owner.test", {}, {}});
    fake.models = {qwen, QStringLiteral("someone/custom")};
    controller.show();
    settle();
    EXPECT_FALSE(find<QPushButton>("signIn")->isVisible());
    EXPECT_EQ(find<QToolButton>("modelMenu")->text(), QStringLiteral("Add another model"));
    auto* chips = find<FlowChips>("");
    ASSERT_NE(chips, nullptr);
    const auto labels = chips->findChildren<QLabel*>();
    QStringList texts;
    for (auto* label : labels)
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Qwen 2.5 0.5B")));
    EXPECT_TRUE(texts.contains(QStringLiteral("someone/custom")));
    // The count is asserted before indexing, since removes[0] on an empty list would be out of
    // range.
    auto removes = chips->findChildren<QToolButton*>(QStringLiteral("removeChip"));
    ASSERT_EQ(removes.size(), 2);
    EXPECT_EQ(removes[0]->toolTip(), QStringLiteral("Remove this model"));
    // The first button belongs to the first model in the list, so the custom id is what remains.
    // The click starts a coroutine, hence the polling.
    removes[0]->click();
    EXPECT_TRUE(
        waitUntil([&] { return fake.models == QStringList{QStringLiteral("someone/custom")}; }));
}

// While a model change is applied, neither the model menu nor a chip's remove button starts
// another that would race it.
TEST_F(WelcomeWindowTest, WhileAModelChangeIsAppliedTheModelControlsWait) {
    state.setSession(PersistedSession{"did:plc:x", "owner.test", {}, {}});
    fake.models = {qwen};
    fake.busy = true;
    controller.show();
    settle();
    EXPECT_FALSE(find<QToolButton>("modelMenu")->isEnabled());
    const auto removes =
        find<FlowChips>("")->findChildren<QToolButton*>(QStringLiteral("removeChip"));
    ASSERT_EQ(removes.size(), 1);
    EXPECT_FALSE(removes[0]->isEnabled());
}

// Closing hides the window instead of destroying it, so the pointers taken before the click must
// match after the second show. The flag is read through a new Settings object, not from the
// controller.
TEST_F(WelcomeWindowTest, FooterButtonRecordsOnboardingAndHidesTheSameWindow) {
    controller.show();
    QWidget* first = controller.window();
    WelcomeView* view = controller.view();
    find<QPushButton>("footerButton")->click();
    EXPECT_TRUE(Settings().onboardingSeen());
    EXPECT_FALSE(first->isVisible());
    controller.show();
    EXPECT_EQ(controller.window(), first);
    EXPECT_EQ(controller.view(), view);
    EXPECT_TRUE(first->isVisible());
}

// A console on its own port is only reachable with the port; and where no browser opens, the
// link is there to select or copy.
TEST_F(WelcomeWindowTest, ApprovalHintNamesThePortAndFallsBackToTheLinkWithoutABrowser) {
    // The script prints the link and then stays alive until a file named release appears, which
    // keeps the approval prompt open for the checks; its exit status of 1 then ends the sign-in as
    // a failure.
    const QString agent =
        home.script(QStringLiteral("bin/tarnix"),
                    "echo 'Open <http://127.0.0.1:8123/devices/new?code=WXYZ-0001>'\n"
                    "while [ ! -e \"$HOME/release\" ]; do sleep 0.05; done\nexit 1\n");
    qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(agent));
    bool browserOpens = true;
    UrlOpener::setHandler([&](const QUrl&) { return browserOpens; });
    const QString link = QStringLiteral("http://127.0.0.1:8123/devices/new?code=WXYZ-0001");
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "browser opens" : "no browser");
        browserOpens = opens;
        // The file left by the previous round would let the script exit at once, before the prompt
        // could be examined.
        QFile::remove(home.file(QStringLiteral("release")));
        controller.show();
        find<QPushButton>("signIn")->click();
        ASSERT_TRUE(waitUntil([&] { return controller.view()->pairPrompt().has_value(); }));
        settle();
        // The hint gives the address without its query, while the fallback field below must hold
        // the full link, code included.
        EXPECT_TRUE(find<QLabel>("approvalHint")
                        ->text()
                        .contains(QStringLiteral("Visit <b>http://127.0.0.1:8123/devices/new</b>")))
            << find<QLabel>("approvalHint")->text().toStdString();
        EXPECT_EQ(find<QWidget>("browserFallback")->isVisible(), !opens);
        if (!opens) {
            EXPECT_EQ(find<QLineEdit>("approvalLink")->text(), link);
            EXPECT_TRUE(find<QLineEdit>("approvalLink")->isReadOnly());
            // Emptied first so that the comparison cannot pass on text that was already in the
            // clipboard.
            QGuiApplication::clipboard()->clear();
            find<QPushButton>("copyApprovalLink")->click();
            EXPECT_EQ(QGuiApplication::clipboard()->text(), link);
        }
        home.write(QStringLiteral("release"), "");
        ASSERT_TRUE(waitUntil([&] { return !controller.view()->signingIn(); }));
        settle();
        EXPECT_FALSE(find<QWidget>("browserFallback")->isVisible());
    }
    // The handler refers to a local variable, so it must not stay installed after the test ends.
    UrlOpener::setHandler({});
}

// Saves the wizard signed out and then signed in; the images are not compared with anything, only
// their saving is checked. The session and model arrive while the window is open, so the view is
// refreshed before the second picture.
TEST_F(WelcomeWindowTest, ScreenshotsOfTheWizard) {
    controller.show();
    settle();
    EXPECT_TRUE(
        controller.window()->grab().save(QStringLiteral(TARNIX_BUILD_DIR "/welcome-wizard.png")));
    state.setSession(PersistedSession{"did:plc:x", "owner.test", {}, {}});
    fake.models = {qwen};
    ASSERT_TRUE(runTask(controller.view()->refresh()));
    settle();
    EXPECT_TRUE(controller.window()->grab().save(
        QStringLiteral(TARNIX_BUILD_DIR "/welcome-wizard-signed-in.png")));
}
