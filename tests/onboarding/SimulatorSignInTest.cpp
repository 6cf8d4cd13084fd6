/*
 * Signs in from end to end: the view starts a simulated agent, the agent pairs with a simulated
 * console, and the test approves or denies the code over the console's control requests. Both
 * tests begin with startSignIn(), which returns once a code is shown, then post the answer and
 * wait for the view to leave its signing-in state before reading the results. Those are read from
 * the view, from the shared AppState and from the session file in the temporary home.
 */
#include "core/account/AppState.h"
#include "core/onboarding/WelcomeView.h"
#include "platform/UrlOpener.h"
#include "RunTask.h"
#include "SimulatorConsole.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The wizard signing in through the simulated agent's `agent pair` against the simulated
// console; the test plays the owner's browser through the console's control endpoints.
class SimulatorSignInTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(console.running());
        UserDefaults().setText(Settings::Key::consoleBaseUrl, console.baseUrl());
        qputenv("TARNIX_PROVIDER_BIN", TARNIX_BUILD_DIR "/simulator/agent/tarnix");
        UrlOpener::setHandler([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
        WelcomeView::Sources sources;
        sources.models = [] { return QStringList(); };
        sources.modelsBusy = [] { return false; };
        sources.modelsError = [] { return std::optional<QString>(); };
        sources.refreshModels = [this]() -> QCoro::Task<> {
            ++refreshes;
            co_return;
        };
        sources.toggleModel = [](QString) -> QCoro::Task<> { co_return; };
        sources.startAgent = []() -> QCoro::Task<> { co_return; };
        sources.isServing = [] { return false; };
        sources.applyMachineName = []() -> QCoro::Task<> { co_return; };
        // The path names a script that is not created, so no runtime install can run here.
        view = std::make_unique<WelcomeView>(
            state, sources, [] {}, [] {}, WelcomePolicy{},
            home.file(QStringLiteral("no-script.sh")));
        // Left in place so that a successful sign-in has an error to clear and a denied one has an
        // error to replace.
        state.setLastError(QStringLiteral("an earlier failure"));
    }
    // The handler captures the fixture and would outlive it otherwise.
    void TearDown() override { UrlOpener::setHandler({}); }

    // Starts the sign-in and waits for the prompt; returns its code.
    QString startSignIn() {
        view->signIn();
        EXPECT_TRUE(waitUntil([&] { return view->pairPrompt().has_value(); }));
        // A failed EXPECT goes on, so the empty prompt is handled here; callers end the test on an
        // empty code.
        if (!view->pairPrompt()) return {};
        // The code shown to the owner has to be one the console itself is waiting on, not merely
        // text the agent printed.
        const auto pending =
            QJsonDocument::fromJson(console.get(QStringLiteral("/control/pending")).body);
        EXPECT_TRUE(pending.object()
                        .value(QStringLiteral("codes"))
                        .toArray()
                        .contains(view->pairPrompt()->code));
        return view->pairPrompt()->code;
    }

    TempHome home;
    SimulatorConsole console;
    // Members are destroyed from the bottom up, so the view goes before the state it writes to.
    AppState state;
    std::unique_ptr<WelcomeView> view;
    QList<QUrl> opened;
    int refreshes = 0;
};

} // namespace

TEST_F(SimulatorSignInTest, ApprovalBringsTheSessionAndRefreshesTheAccount) {
    const QString code = startSignIn();
    ASSERT_FALSE(code.isEmpty());
    EXPECT_EQ(view->signInButtonTitle(), QStringLiteral("Waiting for approval\u2026"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], view->pairPrompt()->url);
    EXPECT_TRUE(opened[0].toString().startsWith(console.baseUrl() + "/devices/new?code="));

    EXPECT_EQ(
        console.post(QStringLiteral("/control/approve"), {{"code", code}, {"handle", "owner.test"}})
            .status,
        200);
    ASSERT_TRUE(waitUntil([&] { return !view->signingIn(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(state.session().has_value()) << view->pairError().value_or("").toStdString();
    EXPECT_EQ(state.session()->handle, QStringLiteral("owner.test"));
    EXPECT_EQ(state.agentVersion(), QStringLiteral("0.9.3-sim"));
    EXPECT_FALSE(state.lastError().has_value());
    EXPECT_FALSE(view->pairError().has_value());
    EXPECT_FALSE(view->pairPrompt().has_value());
    // A lower bound, as the test does not fix how often the account is refreshed.
    EXPECT_GE(refreshes, 1);
    EXPECT_EQ(view->steps()[0].description, QStringLiteral("Signed in as owner.test."));
    // Readable by the owner, with no read or write bit for group or others, as mode 0600 gives.
    const auto permissions = QFile::permissions(home.file(QStringLiteral(".tarnix/session.json")));
    EXPECT_TRUE(permissions & QFile::ReadOwner);
    EXPECT_FALSE(permissions &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther))
        << "the session holds a credential";
}

TEST_F(SimulatorSignInTest, DenialShowsThePairingError) {
    const QString code = startSignIn();
    ASSERT_FALSE(code.isEmpty());
    EXPECT_EQ(console.post(QStringLiteral("/control/deny"), {{"code", code}}).status, 200);
    ASSERT_TRUE(waitUntil([&] { return !view->signingIn(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(state.session().has_value());
    EXPECT_EQ(view->pairError(),
              WelcomeView::Texts::pairError().arg("The console refused: pairing was denied"));
    // The error set in SetUp is gone: the latest failure takes its place.
    EXPECT_EQ(state.lastError(),
              "Sign-in didn\u2019t finish (the console refused) \u2014 open Tarnix to retry.");
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral(".tarnix/session.json"))));
}
