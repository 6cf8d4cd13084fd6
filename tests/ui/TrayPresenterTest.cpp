#include "ui/TrayPresenter.h"

#include "RunTask.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

struct Tray {
    TempHome home;
    TrayPresenter presenter;
};

QStringList texts(const QMenu& menu) {
    QStringList out;
    for (const QAction* action : menu.actions())
        out.append(action->isSeparator()
                       ? QStringLiteral("---")
                       : (action->isEnabled() ? "[" + action->text() + "]" : action->text()));
    return out;
}

} // namespace

TEST(TrayPresenter, RendersTheMenuModelAndRoutesActions) {
    Tray tray;
    QList<MenuModel::Action> chosen;
    tray.presenter.setActionHandler([&](MenuModel::Action a) { chosen.append(a); });
    MenuModel model;
    model.info("Welcome to Tarnix");
    model.separator();
    model.item("Sign in with ATProto…", MenuModel::Action::signIn);
    model.item("Quit Tarnix", MenuModel::Action::quit);
    tray.presenter.showMenu(model);
    QMenu* menu = tray.presenter.menu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(tray.presenter.trayIcon().contextMenu(), menu);
    EXPECT_EQ(texts(*menu), model.lines());
    for (QAction* action : menu->actions())
        EXPECT_TRUE(action->shortcut().isEmpty());
    menu->actions().at(3)->trigger();
    menu->actions().at(2)->trigger();
    EXPECT_EQ(chosen,
              (QList<MenuModel::Action>{MenuModel::Action::quit, MenuModel::Action::signIn}));

    tray.presenter.showMenu(model);
    EXPECT_EQ(tray.presenter.menu(), menu) << "an unchanged menu is kept";
    model.info("more");
    tray.presenter.showMenu(model);
    EXPECT_NE(tray.presenter.menu(), menu);
    EXPECT_EQ(tray.presenter.trayIcon().toolTip(), "Tarnix");
}

TEST(TrayPresenter, IconFollowsTheState) {
    Tray tray;
    tray.presenter.showIcon(IconState::serving, true);
    const QImage image = tray.presenter.trayIcon().icon().pixmap(QSize(18, 18), 1.0).toImage();
    EXPECT_EQ(image.pixelColor(14, 3), QColor(0x34, 0xC7, 0x59));
    tray.presenter.showIcon(IconState::plain, false);
    const QImage plain = tray.presenter.trayIcon().icon().pixmap(QSize(18, 18), 1.0).toImage();
    EXPECT_EQ(plain.pixelColor(14, 3), QGuiApplication::palette().color(QPalette::WindowText));
}

TEST(TrayPresenter, TooltipCarriesTheStatus) {
    Tray tray;
    const std::pair<IconState, const char*> cases[] = {
        {IconState::plain, "Tarnix"},
        {IconState::serving, "Tarnix — serving"},
        {IconState::alert, "Tarnix — not receiving jobs"},
        {IconState::attention, "Tarnix — needs attention"},
        {IconState::paused, "Tarnix — stopped from the console"},
    };
    for (const auto& [state, text] : cases) {
        tray.presenter.showIcon(state, true);
        EXPECT_EQ(tray.presenter.trayIcon().toolTip(), QString::fromUtf8(text));
    }
}

TEST(TrayPresenter, AlertsAreModalMessageBoxesWithTheirButtons) {
    Tray tray;
    struct Case {
        Alert alert;
        int click;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {{Alert::Style::warning, "Couldn’t pause serving", "The change didn’t go through.", {"OK"}},
         0,
         QMessageBox::Warning},
        {{Alert::Style::critical,
          "Uninstall Tarnix?",
          "This cannot be undone.",
          {"Uninstall", "Cancel"},
          1},
         1,
         QMessageBox::Critical},
        {{Alert::Style::critical, "Uninstall Tarnix?", "x", {"Uninstall", "Cancel"}},
         0,
         QMessageBox::Critical},
        {{Alert::Style::informational, "Bug report sent", "Reference: T-1", {"OK"}},
         0,
         QMessageBox::Information},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alert.message.toStdString());
        QString seenText, seenInformative, seenDefault;
        QStringList seenButtons;
        bool modal = false;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QTimer::singleShot(0, [&] {
            QMessageBox* box = tray.presenter.currentAlert();
            ASSERT_TRUE(box);
            seenText = box->text();
            seenInformative = box->informativeText();
            icon = box->icon();
            if (box->defaultButton()) seenDefault = box->defaultButton()->text();
            modal = box->windowModality() == Qt::ApplicationModal && box->isVisible();
            for (QAbstractButton* button : box->buttons())
                seenButtons.append(button->text());
            for (QAbstractButton* button : box->buttons())
                if (button->text() == c.alert.buttons.at(c.click)) button->click();
        });
        const auto answer = runTask(tray.presenter.alert(c.alert));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.click);
        EXPECT_EQ(seenText, c.alert.message);
        EXPECT_EQ(seenInformative, c.alert.informative);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(seenDefault, c.alert.buttons.at(c.alert.defaultButton));
        EXPECT_TRUE(modal);
        seenButtons.sort();
        QStringList expected = c.alert.buttons;
        expected.sort();
        EXPECT_EQ(seenButtons, expected);
    }
}

TEST(TrayPresenter, ReturnTakesTheDefaultAndEscapeTheLastButton) {
    Tray tray;
    const Alert confirm{
        Alert::Style::critical, "Uninstall Tarnix?", "x", {"Uninstall", "Later", "Cancel"}, 1};
    for (const auto& [key, expected] : {std::pair{Qt::Key_Return, 1}, {Qt::Key_Escape, 2}}) {
        QTimer::singleShot(0, [&, key = key] {
            QMessageBox* box = tray.presenter.currentAlert();
            ASSERT_TRUE(box);
            QTest::keyClick(box, key);
        });
        EXPECT_EQ(runTask(tray.presenter.alert(confirm)), expected);
    }
}

TEST(TrayPresenter, WindowsOpenThroughTheirOpeners) {
    Tray tray;
    QList<AppWindow> opened;
    tray.presenter.setWindowOpener(AppWindow::main, [&] { opened.append(AppWindow::main); });
    tray.presenter.showWindow(AppWindow::main);
    tray.presenter.showWindow(AppWindow::welcome);
    EXPECT_EQ(opened, QList<AppWindow>{AppWindow::main}) << "no welcome opener registered";
}
