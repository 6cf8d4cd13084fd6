/*
 * Checks that one presenter can stand in for another and be pointed at a new one while in use. The
 * first test sets a handler and shows icons and a menu, switches, then reads two recording
 * presenters to see what the new one was handed and that later calls pass the old one by. The
 * second switches before anything was shown.
 */
#include "core/menubar/SwitchingPresenter.h"

#include "RecordingPresenter.h"
#include "RunTask.h"

#include <gtest/gtest.h>

TEST(SwitchingPresenter, HandsTheStateAndTheActionsToTheNextPresenter) {
    RecordingPresenter first;
    RecordingPresenter second;
    SwitchingPresenter shown(first);
    QList<MenuModel::Action> chosen;
    shown.setActionHandler([&](MenuModel::Action a) { chosen.append(a); });
    MenuModel menu;
    menu.info("Welcome to Tarnix");
    menu.item("Quit Tarnix", MenuModel::Action::quit);
    shown.showIcon(IconState::serving, true);
    shown.showMenu(menu);
    shown.showIcon(IconState::serving, false);

    shown.switchTo(second);
    // Two icons were shown, but only the last state is handed over, so the size is 1, not 2.
    ASSERT_EQ(second.icons.size(), 1);
    EXPECT_EQ(second.icons.first(), std::pair(IconState::serving, false));
    ASSERT_EQ(second.menus.size(), 1);
    EXPECT_EQ(second.menus.first(), menu);
    ASSERT_TRUE(second.choose("Quit Tarnix"));
    EXPECT_EQ(chosen, QList<MenuModel::Action>{MenuModel::Action::quit});

    shown.showWindow(AppWindow::main);
    shown.openUrl(QUrl("https://example.org/"));
    shown.terminate();
    EXPECT_EQ(second.windows, QList<AppWindow>{AppWindow::main});
    EXPECT_EQ(second.urls.size(), 1);
    EXPECT_EQ(second.terminations, 1);
    EXPECT_TRUE(first.windows.isEmpty());
    EXPECT_EQ(first.terminations, 0);
    // This queued 0 is the answer the alert brings back through the wrapper.
    second.alertAnswers.push_back(0);
    EXPECT_EQ(runTask(shown.alert(Alert{})), 0);
    EXPECT_EQ(second.alerts.size(), 1);
    EXPECT_TRUE(first.alerts.isEmpty());
}

TEST(SwitchingPresenter, BeforeAnythingWasShownTheNextGetsOnlyTheHandler) {
    RecordingPresenter first;
    RecordingPresenter second;
    SwitchingPresenter shown(first);
    shown.switchTo(second);
    EXPECT_TRUE(second.icons.isEmpty());
    EXPECT_TRUE(second.menus.isEmpty());
}
