/*
 * Checks over a real D-Bus session which signals a tray icon sends when it is given new content. A
 * presenter in this process registers with the panel, which counts the signals it receives and
 * reports the counts when asked. The test sends one change at a time and compares the counts after
 * each. The steps build on each other, since each is measured against the menu and icon the one
 * before it left.
 */
#include "core/menubar/IconState.h"
#include "core/menubar/MenuModel.h"
#include "DesktopHost.h"
#include "TrayBus.h"
#include "ui/TrayPresenter.h"

#include <functional>
#include <gtest/gtest.h>
#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>

using TrayBus::panel;

namespace {

// Builds five entries: 0 the account, 1 `earned`, 2 a separator, 3 "Stop serving", 4 "Quit
// Tarnix". The test below edits entries by these positions, so a change of order here must be
// carried over there.
MenuModel servingMenu(const QString& earned, const QString& status = QStringLiteral("Serving")) {
    MenuModel menu;
    menu.status = status;
    menu.info(QStringLiteral("Signed in as alice.test"));
    menu.info(earned);
    menu.separator();
    menu.item(QStringLiteral("Stop serving"), MenuModel::Action::stopServing);
    menu.item(QStringLiteral("Quit Tarnix"), MenuModel::Action::quit);
    return menu;
}

// Each signal the item and its menu sent since last asked, by name.
QJsonObject signalsSent() {
    const auto answer = panel().ask(QStringLiteral("signals"), QStringLiteral("signals"));
    // A missing or different answer becomes an object that equals no expected count, not even an
    // empty one, so the comparison fails and prints what came back.
    if (!answer || answer->value("event") != QStringLiteral("signals"))
        return {{"no answer", QJsonDocument(answer.value_or(QJsonObject())).toJson().data()}};
    return answer->value("counts").toObject();
}

std::string shown(const QJsonObject& counts) {
    return QJsonDocument(counts).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

// Each signal makes the panel read the item or the menu again and redraw it: one goes out for
// each change the owner can see, none for a refresh that leaves everything as it was.
TEST(TrayPresenterOnTheBus, SignalsOnlyWhatTheOwnerCanSee) {
    TrayPresenter presenter(nullptr, {}, TrayPresenter::Protocol::statusNotifier,
                            TrayPresenter::IconTheme{});
    presenter.showIcon(IconState::serving, true);
    presenter.showMenu(servingMenu(QStringLiteral("Earned today: 12 credits")));
    ASSERT_TRUE(panel().next(QStringLiteral("registered")));
    // Throws away what the set-up itself sent, so the first step starts from zero.
    signalsSent();

    const struct {
        const char* what;
        std::function<void()> change;
        QJsonObject sent;
    } steps[] = {
        {"the same icon, menu and tooltip again",
         [&] {
             for (int refresh = 0; refresh < 3; ++refresh) {
                 presenter.showIcon(IconState::serving, true);
                 presenter.showMenu(servingMenu(QStringLiteral("Earned today: 12 credits")));
             }
         },
         {}},
        {"one text changed in place",
         [&] { presenter.showMenu(servingMenu(QStringLiteral("Earned today: 13 credits"))); },
         {{"ItemsPropertiesUpdated", 1}}},
        {"a new status line for the tooltip",
         [&] {
             // The earned text stays at 13, as the step before left it, so the status is the one
             // difference.
             presenter.showMenu(
                 servingMenu(QStringLiteral("Earned today: 13 credits"), QStringLiteral("Paused")));
         },
         {{"NewToolTip", 1}}},
        {"a new state of the icon",
         [&] {
             presenter.showIcon(IconState::paused, true);
             // The repeat must add nothing: the expected count for both calls is one.
             presenter.showIcon(IconState::paused, true);
         },
         {{"NewIcon", 1}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(shown(signalsSent()), shown(step.sent));
    }

    // Rows that come or go are added or removed one by one, each a new layout; the others stay.
    MenuModel longer =
        servingMenu(QStringLiteral("Earned today: 13 credits"), QStringLiteral("Paused"));
    // Inserted at 1, the new row moves "Stop serving" from position 3 to 4, which is the entry
    // replaced next.
    longer.entries.insert(
        1, {MenuModel::Entry::Kind::info, QStringLiteral("Update available"), std::nullopt});
    presenter.showMenu(longer);
    EXPECT_EQ(shown(signalsSent()), shown({{"LayoutUpdated", 1}})) << "a row more";
    MenuModel resumable = longer;
    resumable.entries[4] = {MenuModel::Entry::Kind::action, QStringLiteral("Start serving"),
                            MenuModel::Action::startServing};
    presenter.showMenu(resumable);
    // Two layouts, as one row is taken out and another put in.
    EXPECT_EQ(shown(signalsSent()), shown({{"LayoutUpdated", 2}})) << "one action for another";
    const QList<QAction*> rows = presenter.menu()->actions();
    // Stops here on a wrong count, before the rows are read by position.
    ASSERT_EQ(rows.size(), resumable.entries.size());
    EXPECT_EQ(rows[1]->text(), "Update available");
    EXPECT_EQ(rows[4]->text(), "Start serving");
    EXPECT_TRUE(rows[4]->isEnabled());
    EXPECT_FALSE(rows[1]->isEnabled());
}
