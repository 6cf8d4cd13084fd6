/*
 * Puts one MirroredPresenter in front of two recording presenters and checks which calls reach
 * both and which reach the first one alone. The menu, the icon and the opened URL are repeated to
 * the tray and the text side, while the alert, the window, the activation and the termination go
 * to the tray. A menu choice made on either side arrives at the one action handler set on the
 * mirror.
 */
#include "core/menubar/MirroredPresenter.h"

#include "RecordingPresenter.h"
#include "RunTask.h"
#include "TempHome.h"

#include <gtest/gtest.h>

TEST(MirroredPresenter, RepeatsWhatCanBeReadAndTakesChoicesFromBoth) {
    TempHome home;
    RecordingPresenter tray;
    RecordingPresenter text;
    MirroredPresenter presenter(tray, text);
    std::optional<MenuModel::Action> chosen;
    presenter.setActionHandler([&](MenuModel::Action action) { chosen = action; });

    MenuModel menu;
    menu.info("● Serving");
    menu.item("Pause serving", MenuModel::Action::stopServing);
    presenter.showMenu(menu);
    presenter.showIcon(IconState::serving, true);
    presenter.openUrl(QUrl("http://127.0.0.1:1/devices/new?code=ABCD-1234"));
    // The tray's answer is queued before the alert runs, since nobody is there to press a button.
    // Index 1 is "Cancel" in the button list, and the same 1 has to come back through the mirror
    // as the result.
    tray.alertAnswers.push_back(1);
    const auto answer = runTask(
        presenter.alert({Alert::Style::warning, "Couldn’t pause serving", {}, {"OK", "Cancel"}}));
    presenter.showWindow(AppWindow::main);
    presenter.activate();
    presenter.terminate();

    for (const RecordingPresenter* shown : {&tray, &text}) {
        EXPECT_EQ(shown->lastMenu(), (QStringList{"● Serving", "[Pause serving]"}));
        EXPECT_EQ(shown->icons, (QList<std::pair<IconState, bool>>{{IconState::serving, true}}));
        EXPECT_EQ(shown->urls, QList<QUrl>{QUrl("http://127.0.0.1:1/devices/new?code=ABCD-1234")});
    }
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(tray.alerts.size(), 1);
    EXPECT_EQ(tray.windows, QList<AppWindow>{AppWindow::main});
    EXPECT_EQ(tray.activations, 1);
    EXPECT_EQ(tray.terminations, 1);
    EXPECT_TRUE(text.alerts.isEmpty());
    EXPECT_TRUE(text.windows.isEmpty());
    EXPECT_EQ(text.activations + text.terminations, 0);

    ASSERT_TRUE(tray.choose("Pause serving"));
    EXPECT_EQ(chosen, MenuModel::Action::stopServing);
    // Cleared so that the second check can't pass on the value left by the tray's choice.
    chosen.reset();
    ASSERT_TRUE(text.choose("Pause serving")) << "a number typed beside the tray chooses too";
    EXPECT_EQ(chosen, MenuModel::Action::stopServing);
}
