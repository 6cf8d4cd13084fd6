/*
 * Sends one menu through a MirroredPresenter to a recording presenter and to a panel presenter,
 * then reads the panel back as a user would see it. Rows are found by object name, and hidden ones
 * are ignored. A click in the panel comes back through the handler set on the mirror, which may
 * show a new menu while that click is still being handled.
 */
#include "core/menubar/MirroredPresenter.h"
#include "RecordingPresenter.h"
#include "RunTask.h"
#include "TempHome.h"
#include "ui/MenuPanelPresenter.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>

namespace {

using Action = MenuModel::Action;

MenuModel servingMenu() {
    MenuModel menu;
    menu.info("Signed in as owner.test");
    menu.separator();
    menu.info("● Serving");
    menu.item("Pause serving", Action::stopServing);
    menu.item("Check for updates…", Action::checkUpdates);
    menu.separator();
    menu.item("Open Tarnix…", Action::openMainWindow);
    menu.item("Quit Tarnix", Action::quit);
    return menu;
}

// isHidden does not report a hidden ancestor, so the parent is tested too; otherwise a label
// inside a hidden row would still be listed.
QStringList lines(QWidget* panel) {
    QStringList texts;
    for (auto* label : panel->findChildren<QLabel*>(QStringLiteral("menuLine")))
        if (!label->isHidden() && !label->parentWidget()->isHidden()) texts.append(label->text());
    return texts;
}

// Gives null when the action has no button in a visible row, which the test uses to mean that the
// action is not offered.
QPushButton* button(QWidget* panel, Action action) {
    for (auto* b : panel->findChildren<QPushButton*>(MenuPanelPresenter::buttonName(action)))
        if (!b->parentWidget()->isHidden()) return b;
    return nullptr;
}

} // namespace

// Without a tray the window shows the very menu the tray would: its lines, and its actions as
// buttons that choose them; a button whose choice changes the menu is replaced safely.
TEST(MenuPanel, ShowsTheMenusLinesAndChoosesItsActions) {
    TempHome home;
    RecordingPresenter primary;
    MenuPanelPresenter panel;
    MirroredPresenter presenter(primary, panel);
    QList<Action> chosen;
    // Runs inside the clicked button's own signal. Every action is recorded first, but just
    // stopServing goes on to show another menu, so that button's row is replaced while the button
    // is still emitting.
    presenter.setActionHandler([&](Action action) {
        chosen.append(action);
        if (action != Action::stopServing) return;
        MenuModel paused;
        paused.info("Signed in as owner.test");
        paused.info("○ Not serving");
        paused.item("Start serving", Action::startServing);
        presenter.showMenu(paused);
    });
    presenter.showMenu(servingMenu());
    // The panel is created after the menu was shown, so it has to start from the menu already
    // received. Being declared last, the widget is also destroyed before the presenters.
    std::unique_ptr<QWidget> window(panel.createPanel());
    window->show();

    EXPECT_EQ(lines(window.get()), (QStringList{"Signed in as owner.test", "● Serving"}));
    EXPECT_EQ(button(window.get(), Action::openMainWindow), nullptr) << "this is the main window";
    for (const Action action : {Action::stopServing, Action::checkUpdates, Action::quit})
        ASSERT_NE(button(window.get(), action), nullptr)
            << MenuPanelPresenter::buttonName(action).toStdString();
    EXPECT_EQ(button(window.get(), Action::stopServing)->text(), QStringLiteral("Pause serving"));
    // Quit is clicked first because the handler leaves the menu alone for it, so the pause button
    // is still there for the second click.
    button(window.get(), Action::quit)->click();
    button(window.get(), Action::stopServing)->click();
    // The condition stays false, so this waits out the 20 ms and gives work queued by the
    // replacement time to run.
    waitUntil([] { return false; }, std::chrono::milliseconds(20));

    EXPECT_EQ(chosen, (QList<Action>{Action::quit, Action::stopServing}));
    EXPECT_EQ(lines(window.get()), (QStringList{"Signed in as owner.test", "○ Not serving"}));
    EXPECT_NE(button(window.get(), Action::startServing), nullptr);
    // The paused menu has no quit entry, so a quit button found here would be left over from the
    // old menu.
    EXPECT_EQ(button(window.get(), Action::quit), nullptr);
    EXPECT_EQ(primary.lastMenu(),
              (QStringList{"Signed in as owner.test", "○ Not serving", "[Start serving]"}));
}
