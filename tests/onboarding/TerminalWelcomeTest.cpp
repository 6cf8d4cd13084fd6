/*
 * Drives the printed wizard the way a terminal owner does: typed lines go into a TextPresenter,
 * and what it prints lands in a memory buffer that the tests search. The presenter sends a number
 * either to the menu or to the open wizard, whose actions run through a WelcomeView and the
 * sources defined here. The agent, console and install script work in the background, so the tests
 * wait for a text or an item to appear before they type its number. One test goes through to
 * serving, the other closes the wizard and has the sign-in denied.
 */
#include "core/onboarding/TerminalWelcome.h"

#include "core/account/AppState.h"
#include "core/base/Settings.h"
#include "core/base/UserDefaults.h"
#include "core/menubar/TextPresenter.h"
#include "core/models/ModelManager.h"
#include "ManualClock.h"
#include "platform/UrlOpener.h"
#include "RunTask.h"
#include "SimulatorConsole.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace std::chrono_literals;

namespace {

// The whole first run in a terminal: the menu's "Sign in" opens the printed wizard, which
// pairs through the simulated agent and console, takes a model by number, installs the
// runtime through a stand-in script and starts serving; the owner only types numbers.
class TerminalWelcomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(console.running());
        UserDefaults().setText(Settings::Key::consoleBaseUrl, console.baseUrl());
        qputenv("TARNIX_PROVIDER_BIN", TARNIX_BUILD_DIR "/simulator/agent/tarnix");
        UrlOpener::setHandler([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
        out.open(QIODevice::WriteOnly);
        // Sign-in in the menu does no pairing itself; it brings up the wizard. Quit has no effect
        // here.
        presenter.setActionHandler([this](MenuModel::Action action) {
            if (action == MenuModel::Action::signIn) presenter.showWindow(AppWindow::welcome);
        });
        welcome = std::make_unique<TerminalWelcome>(presenter, state, sources(), WelcomePolicy{},
                                                    setupScript());
        // The opener receives the action that led to the window. Coming from the menu's sign-in
        // the wizard starts pairing at once; without an action it prints its items and waits.
        presenter.setWindowOpener(
            AppWindow::welcome, [this](std::optional<MenuModel::Action> by) { welcome->open(by); });
        MenuModel signedOut;
        signedOut.info("Welcome to Tarnix");
        signedOut.item("Sign in with ATProto…", MenuModel::Action::signIn);
        signedOut.item("Quit Tarnix", MenuModel::Action::quit);
        presenter.showMenu(signedOut);
    }
    void TearDown() override { UrlOpener::setHandler({}); }

    WelcomeView::Sources sources() {
        WelcomeView::Sources s;
        s.models = [this] { return chosen; };
        s.modelsBusy = [] { return false; };
        s.modelsError = [] { return std::optional<QString>(); };
        s.refreshModels = []() -> QCoro::Task<> { co_return; };
        s.toggleModel = [this](QString nsid) -> QCoro::Task<> {
            // removeOne returns false when the model was not chosen, and then it is added; a
            // second call undoes the first.
            if (!chosen.removeOne(nsid)) chosen.append(nsid);
            co_return;
        };
        s.startAgent = [this]() -> QCoro::Task<> {
            serving = true;
            co_return;
        };
        s.isServing = [this] { return serving; };
        s.applyMachineName = []() -> QCoro::Task<> { co_return; };
        return s;
    }

    // Prints two progress lines, the second only once the test lets it, then leaves a runtime.
    QString setupScript() const {
        // Each loop holds the script until the test creates the file it polls for, so one progress
        // line can be seen before the next is printed. The executable python written at the end is
        // what counts as an installed runtime.
        return home.script(QStringLiteral("share/setup.sh"),
                           "echo '==> Creating the environment'\n"
                           "while [ ! -e \"$HOME/next\" ]; do sleep 0.05; done\n"
                           "echo '==> Installing mlx'\n"
                           "while [ ! -e \"$HOME/finish\" ]; do sleep 0.05; done\n"
                           "mkdir -p \"$TARNIX_PYTHON_VENV/bin\"\n"
                           "printf '#!/bin/sh\\n' > \"$TARNIX_PYTHON_VENV/bin/python\"\n"
                           "chmod +x \"$TARNIX_PYTHON_VENV/bin/python\"\n");
    }

    QString printed() const { return QString::fromUtf8(out.data()); }
    bool waitFor(const QString& text, std::chrono::milliseconds deadline = 20s) {
        return waitUntil([&] { return printed().contains(text); }, deadline);
    }

    // The number of an item of the wizard as last printed, by the start of its text.
    int number(const QString& start) const {
        const QString text = printed();
        // Older printings stay in the buffer with numbers that no longer apply, so the search
        // begins at the last header. From "  [2] Do this later  (close)" the start "Do this later"
        // gives 2. Items count from 1, which leaves 0 for not found.
        const QString block = text.mid(text.lastIndexOf(TerminalWelcome::Texts::header));
        static const QRegularExpression item(QStringLiteral("^  \\[(\\d+)\\] (.*)$"),
                                             QRegularExpression::MultilineOption);
        for (auto it = item.globalMatch(block); it.hasNext();) {
            const auto match = it.next();
            if (match.captured(2).startsWith(start)) return match.captured(1).toInt();
        }
        return 0;
    }
    void type(const QString& start) {
        const int n = number(start);
        ASSERT_GT(n, 0) << "no item " << start.toStdString() << " in\n" << printed().toStdString();
        // Time on the manual clock moves only when told to, so without this the number would be
        // typed at the very instant it was printed.
        read();
        presenter.handleLine(QString::number(n));
    }
    // The owner takes the time to read what was printed before typing.
    void read() { clock.advance(3); }

    TempHome home;
    SimulatorConsole console;
    AppState state;
    QBuffer out;
    ManualClock clock;
    TextPresenter presenter{out, clock};
    std::unique_ptr<TerminalWelcome> welcome;
    QStringList chosen;
    bool serving = false;
    QList<QUrl> opened;
};

} // namespace

TEST_F(TerminalWelcomeTest, SignInModelRuntimeAndServingByTypedNumbers) {
    presenter.handleLine("1");
    ASSERT_TRUE(welcome->isOpen());
    // The line feed at the end of the pattern keeps a half-printed code from matching.
    const QRegularExpression promptLine(
        QStringLiteral("tarnix: sign in: open (\\S+) and enter code ([A-Za-z0-9-]+)\n"));
    ASSERT_TRUE(waitUntil([&] { return promptLine.match(printed()).hasMatch(); }, 20s))
        << printed().toStdString();
    const auto prompt = promptLine.match(printed());
    const QString code = prompt.captured(2);
    EXPECT_EQ(prompt.captured(1), console.baseUrl() + "/devices/new?code=" + code)
        << "the whole link, with its scheme, host and port";
    EXPECT_TRUE(opened.isEmpty()) << "no browser is started from a terminal";

    // Text that is no number picks no item; the answer says what can be chosen, and the pairing
    // goes on.
    presenter.handleLine("x");
    EXPECT_TRUE(printed().endsWith(TerminalWelcome::Texts::chooseNumber().arg(1) + "\n"));

    EXPECT_EQ(
        console.post(QStringLiteral("/control/approve"), {{"code", code}, {"handle", "owner.test"}})
            .status,
        200);
    ASSERT_TRUE(waitFor("tarnix: signed in as owner.test\n")) << printed().toStdString();
    ASSERT_TRUE(waitUntil([&] { return number("Add ") > 0; })) << printed().toStdString();

    const ModelManager::CatalogEntry entry = ModelManager::catalogForDevice().first();
    // The text up to the tilde identifies the item without the memory figure.
    type("Add " + entry.label + " · needs ~");
    ASSERT_TRUE(waitUntil([&] { return chosen == QStringList{entry.nsid}; }));

    // The first model starts the runtime install on its own; its lines come one by one.
    ASSERT_TRUE(waitFor("tarnix: runtime: Creating the environment\n"));
    home.write(QStringLiteral("next"), "");
    ASSERT_TRUE(waitFor("tarnix: runtime: Installing mlx\n"));
    home.write(QStringLiteral("finish"), "");
    ASSERT_TRUE(waitFor("tarnix: runtime installed\n"));
    ASSERT_TRUE(waitUntil([&] { return number("Start serving") > 0; })) << printed().toStdString();

    type("Start serving");
    ASSERT_TRUE(waitFor(WelcomeView::Texts::allSet()));
    type("Done");
    EXPECT_FALSE(welcome->isOpen());
    EXPECT_TRUE(Settings().onboardingSeen());
    // The menu is the one shown in SetUp, which the test does not replace, so it still offers
    // sign-in after the owner has signed in.
    EXPECT_TRUE(
        printed().endsWith("tarnix: welcome closed\ntarnix: menu\n      Welcome to Tarnix\n"
                           "  [1] Sign in with ATProto…  (sign-in)\n  [2] Quit Tarnix  (quit)\n"))
        << "the menu takes the numbers again";
}

TEST_F(TerminalWelcomeTest, OpenedOnItsOwnItWaitsForTheOwnerAndReportsAFailedSignIn) {
    presenter.showWindow(AppWindow::welcome);
    // The condition is never true, so events are handled for the full 100 ms; a sign-in or a
    // second printing started unasked has time to show up.
    waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(printed().count(TerminalWelcome::Texts::header), 1) << printed().toStdString();
    EXPECT_TRUE(
        printed().contains("  [1] Sign in with ATProto  (sign-in)\n  [2] Do this later  (close)\n"))
        << printed().toStdString();
    EXPECT_FALSE(welcome->view().signingIn()) << "the first-run wizard waits to be asked";

    type("Sign in with ATProto");
    const QRegularExpression promptLine(QStringLiteral("enter code ([A-Za-z0-9-]+)\n"));
    ASSERT_TRUE(waitUntil([&] { return promptLine.match(printed()).hasMatch(); }, 20s));
    const QString code = promptLine.match(printed()).captured(1);
    // Left waiting, the sign-in still tells how it ended.
    type("Do this later");
    EXPECT_FALSE(welcome->isOpen());
    // The answer comes after the wizard was closed, so the result line can only come from a
    // sign-in that outlived the window.
    EXPECT_EQ(console.post(QStringLiteral("/control/deny"), {{"code", code}}).status, 200);
    ASSERT_TRUE(waitFor(
        "tarnix: sign-in failed: " +
        WelcomeView::Texts::pairError().arg("The console refused: pairing was denied") + "\n"))
        << printed().toStdString();
}
