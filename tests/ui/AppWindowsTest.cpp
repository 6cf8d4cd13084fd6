#include "app/AppWindows.h"

#include "core/account/AppState.h"
#include "core/base/Settings.h"
#include "core/menubar/MenuBarController.h"
#include "core/onboarding/WelcomeView.h"
#include "core/supervision/AgentControl.h"
#include "core/supervision/AgentSupervisor.h"
#include "FakeUpdater.h"
#include "platform/ActivationPolicy.h"
#include "RecordingPresenter.h"
#include "RunTask.h"
#include "TempHome.h"
#include "ui/PreferencesWidget.h"
#include "ui/TrayPresenter.h"

#include <chrono>
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QStackedWidget>

using namespace std::chrono_literals;

namespace {

// Holds the last policy set and does nothing else, so a test can read what the windows asked for.
// It starts as accessory, which makes a switch to regular noticeable.
class StillPolicy final : public ActivationPolicy {
public:
    Policy current() const override { return policy; }
    void set(Policy value) override { policy = value; }
    Policy policy = Policy::accessory;
};

// Its calls finish without suspending, and stops and bug reports leave a count. isServing() stays
// false whatever was called before.
class CountingAgent final : public AgentControl {
public:
    QCoro::Task<> start() override { co_return; }
    QCoro::Task<> stop() override {
        ++stops;
        co_return;
    }
    bool isServing() const override { return false; }
    QCoro::Task<BugReport::Outcome> sendBugReport(std::optional<QString>) override {
        ++bugReports;
        co_return BugReport::Outcome{};
    }
    void setCrashLoopHandler(std::function<void(int)>) override {}

    int stops = 0;
    int bugReports = 0;
};

// Hidden windows are skipped, so null means that no window with this title is showing, even if one
// exists.
QWidget* shownWindow(const QString& title) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->windowTitle() == title && window->isVisible()) return window;
    return nullptr;
}

// Button texts double an ampersand to display a single one, so pairs are folded before comparing.
// The replacement works on the copy that text() returns and leaves the button as it was.
QPushButton* button(const QWidget& root, const QString& title) {
    for (auto* candidate : root.findChildren<QPushButton*>())
        if (candidate->text().replace(QStringLiteral("&&"), QStringLiteral("&")) == title)
            return candidate;
    return nullptr;
}

// The application's windows over the real supervisor in child mode, and a controller whose
// screen is a recorder.
struct Wiring {
    // Runs after the members below are built, so the windows already exist when the menu is made
    // and connected to them.
    Wiring() {
        // Nothing may reach a real console.
        UserDefaults().setText(Settings::Key::consoleBaseUrl, QStringLiteral("http://127.0.0.1:9"));
        MenuBarServices services;
        // The lambda captures nothing, so its coroutine does not depend on how long the closure
        // lives.
        services.runAgentCommand = [](QStringList) -> QCoro::Task<AgentCommandResult> {
            co_return AgentCommandResult{1, QString()};
        };
        services.modelsConfigured = [] { return false; };
        // An hour for each duration is far longer than a test runs, so none of them elapses during
        // one.
        menu = std::make_unique<MenuBarController>(state, agent, updater, presenter, services,
                                                   MenuBarPolicy{1h, 1h, 1h});
        windows.connectMenu(*menu);
    }

    // The order of these members matters: home comes first so that the others are built with the
    // temporary home in place, and menu comes last so that it is destroyed before the objects it
    // was given.
    TempHome home;
    AppState state;
    AgentSupervisor supervisor;
    FakeUpdater updater;
    StillPolicy activation;
    CountingAgent agent;
    RecordingPresenter presenter;
    AppWindows windows = AppWindows(state, supervisor, updater, activation);
    std::unique_ptr<MenuBarController> menu;
};

} // namespace

TEST(AppWindows, TheMainWindowsButtonsReachTheController) {
    Wiring w;
    w.state.setSession(PersistedSession{QStringLiteral("did:plc:a"), QStringLiteral("alice.test"),
                                        std::nullopt, std::nullopt});
    w.windows.showMain();
    QWidget* main = shownWindow(QStringLiteral("Tarnix"));
    ASSERT_NE(main, nullptr);

    button(*main, QStringLiteral("Setup guide\u2026"))->click();
    // The whole recorded list is compared, so a second or different window would fail as well.
    EXPECT_EQ(w.presenter.windows, QList<AppWindow>{AppWindow::welcome});
    button(*main, QStringLiteral("View my profile on console"))->click();
    EXPECT_EQ(w.presenter.urls, QList<QUrl>{QUrl("http://127.0.0.1:9/u/alice.test")});

    button(*main, QStringLiteral("Check for updates\u2026"))->click();
    EXPECT_EQ(w.updater.checks, QList<bool>{true});
    button(*main, QStringLiteral("Send bug report\u2026"))->click();
    ASSERT_TRUE(waitUntil([&] { return w.agent.bugReports == 1; }));
    button(*main, QStringLiteral("Uninstall Tarnix\u2026"))->click();
    // last() needs a non-empty list, so emptiness is tested first.
    ASSERT_TRUE(waitUntil([&] {
        return !w.presenter.alerts.isEmpty() &&
               w.presenter.alerts.last().message == QStringLiteral("Uninstall Tarnix?");
    }));

    button(*main, QStringLiteral("Sign out"))->click();
    ASSERT_TRUE(waitUntil([&] { return !w.state.session(); }));
    // The count covers the whole test, so the clicks before the sign-out may not have added a stop
    // of their own.
    EXPECT_EQ(w.agent.stops, 1);
}

TEST(AppWindows, TheTrayOpensTheWizardAndTheWizardOpensTheModelsTab) {
    Wiring w;
    w.state.setSession(PersistedSession{QStringLiteral("did:plc:a"), QStringLiteral("alice.test"),
                                        std::nullopt, std::nullopt});
    TrayPresenter tray;
    w.windows.registerWith(tray);

    tray.showWindow(AppWindow::welcome);
    QWidget* wizard = shownWindow(WelcomeView::Texts::title());
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(w.activation.policy, ActivationPolicy::Policy::regular);
    // The wizard must open alone; otherwise the main window found below could not be put down to
    // the click on its models button.
    EXPECT_EQ(shownWindow(QStringLiteral("Tarnix")), nullptr);

    QPushButton* manage = button(*wizard, WelcomeView::Texts::manageModels());
    ASSERT_NE(manage, nullptr);
    manage->click();
    QWidget* main = shownWindow(QStringLiteral("Tarnix"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->findChild<QStackedWidget*>()->currentIndex(), 1) << "on the Models tab";

    main->close();
    tray.showWindow(AppWindow::main);
    EXPECT_EQ(shownWindow(QStringLiteral("Tarnix")), main) << "the same window, shown again";
}

// The main window's Settings tab and the Settings window edit the same hours: ticked in one,
// the other shows the edit waiting for its apply instead of the stored hours.
TEST(AppWindows, AnHoursEditIsTheSameInEverySettingsForm) {
    Wiring w;
    w.windows.showMain();
    w.windows.showSettings();
    QWidget* main = shownWindow(QStringLiteral("Tarnix"));
    QWidget* settings = shownWindow(QStringLiteral("Tarnix Settings"));
    ASSERT_NE(main, nullptr);
    ASSERT_NE(settings, nullptr);
    // findChild returns the first check box it meets in the form, so this relies on the hours
    // switch coming before the others.
    const auto limited = [](const QWidget* window) {
        return window->findChild<PreferencesWidget*>()->findChild<QCheckBox*>();
    };
    limited(main)->click();
    ASSERT_TRUE(limited(main)->isChecked());
    EXPECT_TRUE(limited(settings)->isChecked());
    EXPECT_FALSE(Settings().scheduleLimited()) << "stored only by an apply";
}
