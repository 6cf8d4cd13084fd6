/*
 * Tests the main window and its tabs by changing the state behind them and reading labels, buttons
 * and fields back. Changes made to AppState and FakeUpdater must reach widgets that are already
 * built. PreferencesWidget edits through a PreferencesView, and the tests read the stored result
 * through a fresh Settings object to tell a saved value from one still waiting in the form.
 * TempHome is created first in each test, because the settings and the autostart entry live under
 * the home folder.
 */
#include "core/account/AppState.h"
#include "core/maintenance/UpdateSource.h"
#include "core/windows/PreferencesView.h"
#include "TempHome.h"
#include "ui/AboutTabWidget.h"
#include "ui/MainWindowController.h"
#include "ui/PreferencesWidget.h"
#include "ui/StatusTabWidget.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>

namespace {

// Reports whatever status and notice a test last gave it. check() and apply() finish at once and
// change nothing, so a new status comes from set() alone.
class FakeUpdater : public UpdateSource {
public:
    UpdateStatus status() const override { return m_status; }
    std::optional<QString> notice() const override { return m_notice; }
    QCoro::Task<UpdateCheck> check(bool) override { co_return UpdateCheck::answered; }
    QCoro::Task<> apply() override { co_return; }

    // Both fields are stored before either signal goes out, so a listener that reads both does not
    // find a new status beside an old notice. Leaving out the notice clears the previous one.
    void set(UpdateStatus status, std::optional<QString> notice = std::nullopt) {
        m_status = std::move(status);
        m_notice = std::move(notice);
        emit statusChanged();
        emit noticeChanged();
    }

private:
    UpdateStatus m_status;
    std::optional<QString> m_notice;
};

QStringList buttonTitles(const QWidget& root) {
    QStringList titles;
    for (const auto* button : root.findChildren<QPushButton*>())
        titles << button->text();
    return titles;
}

// Folds the doubled ampersand that Qt displays as one, so a button stored as "Rename && restart
// agent" is found under "Rename & restart agent". The result is null when nothing matches, so
// callers that click it directly rely on the button being there.
QPushButton* button(const QWidget& root, const QString& title) {
    for (auto* candidate : root.findChildren<QPushButton*>())
        if (candidate->text().replace(QStringLiteral("&&"), QStringLiteral("&")) == title)
            return candidate;
    return nullptr;
}

// isVisibleTo() asks whether the label would show if root were shown. isVisible() would be false
// for the tabs that these tests build but do not show. The whole text has to match, not a part of
// it.
bool showsText(const QWidget& root, const QString& text) {
    for (const auto* label : root.findChildren<QLabel*>())
        if (label->text() == text && label->isVisibleTo(&root)) return true;
    return false;
}

// Screenshots land next to the test binary for a person to look at.
void saveScreenshot(QWidget& widget, const QString& name) {
    // mkpath also succeeds when the folder is already there, so repeated calls are fine.
    QDir().mkpath(QStringLiteral("screenshots"));
    widget.grab().save(QStringLiteral("screenshots/%1.png").arg(name));
}

PreferencesView::Reconnect noReconnect() {
    return {};
}

} // namespace

TEST(MainWindow, BuildsOneWindowWithFourTabsTitledTarnix) {
    TempHome home;
    AppState state;
    FakeUpdater updater;
    PreferencesView preferences(noReconnect());
    MainWindowController controller(state, updater, preferences, {}, {}, "0.1.0");
    // Construction makes no window. The first show() builds it, and later calls must reuse it.
    EXPECT_EQ(controller.window(), nullptr);
    controller.show();
    QWidget* first = controller.window();
    ASSERT_NE(first, nullptr);
    controller.show();
    EXPECT_EQ(controller.window(), first);
    EXPECT_EQ(first->windowTitle(), "Tarnix");

    QStringList labels;
    for (const QAction* action : first->findChild<QToolBar*>()->actions())
        labels << action->text();
    EXPECT_EQ(labels, QStringList({"Status", "Models", "Settings", "About"}));

    // The tab is chosen before closing, so finding it again after the next show() proves that the
    // window kept its state and was not built anew.
    controller.selectTab(2);
    first->close();
    controller.show();
    EXPECT_EQ(controller.currentTab(), 2);
    EXPECT_EQ(first->windowTitle(), "Tarnix");
}

TEST(MainWindow, StatusButtonsFollowTheSessionLive) {
    TempHome home;
    AppState state;
    int signOuts = 0;
    // Only the third action is filled in, since signing out is the one this test triggers.
    StatusTabWidget tab(state, "0.1.0", {{}, {}, [&] { ++signOuts; }});
    EXPECT_FALSE(button(tab, "View my profile on console")->isEnabled());
    EXPECT_TRUE(button(tab, "Setup guide\u2026")->isEnabled());
    EXPECT_FALSE(button(tab, "Sign out")->isEnabled());
    EXPECT_TRUE(showsText(tab, "Not signed in."));

    state.setSession(
        PersistedSession{"did:plc:x", "owner.test", QStringLiteral("k"), std::nullopt});
    // The button is looked up again after the change, so the test does not depend on the old
    // widget having survived it.
    EXPECT_TRUE(button(tab, "View my profile on console")->isEnabled());
    EXPECT_TRUE(button(tab, "Sign out")->isEnabled());
    EXPECT_TRUE(showsText(tab, "owner.test"));
    // The third session field must not turn up as a label of its own.
    EXPECT_FALSE(showsText(tab, "k"));
    button(tab, "Sign out")->click();
    EXPECT_EQ(signOuts, 1);
}

// The poll re-assigns an equal session every few seconds: an open window keeps its rows.
TEST(MainWindow, StatusRowsThatReadTheSameAreKept) {
    TempHome home;
    AppState state;
    const PersistedSession session{"did:plc:x", "owner.test", std::nullopt, std::nullopt};
    state.setSession(session);
    StatusTabWidget tab(state, "0.1.0", {});
    // Guarded, so a rebuilt box cannot pass for the old one at a reused address.
    QList<QPointer<QGroupBox>> shown;
    for (QGroupBox* box : tab.findChildren<QGroupBox*>())
        shown.append(box);
    ASSERT_FALSE(shown.isEmpty());
    // A QPointer turns null when its widget is destroyed, so this becomes false as soon as one box
    // has gone.
    const auto allKept = [&] {
        return std::all_of(shown.begin(), shown.end(),
                           [](const auto& box) { return !box.isNull(); });
    };

    // Neither call changes what the rows say, so every box must survive both.
    state.setSession(session);
    state.setServing(false);
    EXPECT_TRUE(allKept());

    state.setSession(PersistedSession{"did:plc:y", "other.test", std::nullopt, std::nullopt});
    EXPECT_TRUE(showsText(tab, "other.test"));
    EXPECT_TRUE(allKept()) << "a new value in the same row changes its text in place";

    state.setSession(std::nullopt);
    EXPECT_TRUE(showsText(tab, "Not signed in."));
    // The test does not return to the event loop before this check, so boxes merely queued with
    // deleteLater() would still count as kept.
    EXPECT_FALSE(allKept()) << "rows that come or go rebuild the sections";
}

TEST(MainWindow, AboutOffersNoUpdateButtonWhileAnUpdateIsRequiredOrRunning) {
    TempHome home;
    FakeUpdater updater;
    int installs = 0;
    int checks = 0;
    // The second action counts checks and the third counts installs. The other two stay empty
    // because nothing here triggers them.
    AboutTabWidget about(updater, "0.1.0", {{}, [&] { ++checks; }, [&] { ++installs; }, {}});
    button(about, "Check for updates\u2026")->click();
    EXPECT_EQ(checks, 1);

    // The text beside the kind changes its meaning with it: a version here, but the reason for the
    // failure under failed.
    updater.set({UpdateStatus::Kind::required, "2.0.0"});
    EXPECT_TRUE(showsText(about, "Update required (2.0.0) \u2014 installing\u2026"));
    // The full list of buttons is compared, so an update button under any wording would fail the
    // test.
    EXPECT_EQ(buttonTitles(about),
              QStringList({"Send bug report\u2026", "Uninstall Tarnix\u2026"}));
    updater.set({UpdateStatus::Kind::updating, "2.0.0"});
    EXPECT_EQ(buttonTitles(about),
              QStringList({"Send bug report\u2026", "Uninstall Tarnix\u2026"}));

    // QString() gives a notice that is present but empty, which differs from the default of no
    // notice at all.
    updater.set({UpdateStatus::Kind::failed, "the update is not signed"}, QString());
    EXPECT_TRUE(showsText(about, "the update is not signed"));
    button(about, "Retry update")->click();
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(about.findChildren<QGroupBox*>().size(), 3) << "an empty notice shows no section";

    updater.set({UpdateStatus::Kind::available, "1.2.0"}, QStringLiteral("Maintenance tonight"));
    EXPECT_TRUE(showsText(about, "Maintenance tonight"));
    EXPECT_NE(button(about, "Update to 1.2.0\u2026"), nullptr);
}

// The owner's conditions store as they are switched; a stop level typed past the resume level
// moves the resume level up with it.
TEST(MainWindow, PauseConditionsStoreAndKeepTheResumeAboveTheStop) {
    TempHome home;
    PreferencesView view({});
    PreferencesWidget form(view);
    QCheckBox* battery = nullptr;
    // The form holds several check boxes, so this one is picked by its text and the two level
    // pickers below by their accessible names.
    for (QCheckBox* box : form.findChildren<QCheckBox*>())
        if (box->text() == "Pause while on battery") battery = box;
    ASSERT_TRUE(battery);
    QSpinBox* stop = nullptr;
    QSpinBox* resume = nullptr;
    for (QSpinBox* picker : form.findChildren<QSpinBox*>()) {
        if (picker->accessibleName() == "Pause at charge") stop = picker;
        if (picker->accessibleName() == "Resume at charge") resume = picker;
    }
    ASSERT_TRUE(stop && resume);
    // The levels can be edited only once the battery condition is switched on.
    EXPECT_FALSE(stop->isEnabled());
    battery->click();
    EXPECT_TRUE(Settings().pauseOnBattery());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_EQ(stop->value(), 20);
    EXPECT_EQ(resume->value(), 40);
    // 60 passes the resume level of 40, which then moves to 80. That is again 20 points above the
    // stop, as with the defaults of 20 and 40.
    stop->setValue(60);
    EXPECT_EQ(Settings().batteryStopLevel(), 60);
    EXPECT_EQ(resume->value(), 80);
}

TEST(MainWindow, PreferencesShowDefaultsAndTheHoursOnlyWhenLimited) {
    TempHome home;
    int applied = 0;
    // The coroutine reaches its end without suspending, so the count is already right when click()
    // returns.
    PreferencesView view({{}, {}, [&]() -> QCoro::Task<> {
                              ++applied;
                              co_return;
                          }});
    PreferencesWidget form(view);
    // The indexes below follow the order of the form's children: machine label, console URL,
    // advisor URL. A field added between them would shift the checks.
    auto fields = form.findChildren<QLineEdit*>();
    // The number pickers' own editors are not fields of their own.
    fields.removeIf(
        [](QLineEdit* field) { return qobject_cast<QAbstractSpinBox*>(field->parent()); });
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0]->placeholderText(), "My computer");
    EXPECT_EQ(fields[1]->text(), Settings::defaultConsoleBaseUrl);
    EXPECT_EQ(fields[2]->text(), Settings::defaultAdvisorUrl);
    EXPECT_TRUE(showsText(form,
                          "Serving 24/7 \u2014 the agent stays connected whenever this computer "
                          "is awake."));
    EXPECT_FALSE(showsText(form, "Serving 10:00 PM \u2192 8:00 AM \u00b7 10 hours/day"));

    // The hours switch is the first check box found in the form. Ticking it changes what the form
    // shows but stores nothing yet.
    form.findChild<QCheckBox*>()->setChecked(true);
    EXPECT_FALSE(Settings().scheduleLimited()) << "the hours wait for their apply";
    const auto pickers = form.findChildren<QComboBox*>();
    ASSERT_EQ(pickers.size(), 2);
    EXPECT_EQ(pickers[0]->currentText(), "10:00 PM");
    EXPECT_EQ(pickers[1]->currentText(), "8:00 AM");
    // The span crosses midnight: 2 hours from 10 PM to 12 AM and 8 more to 8 AM make the 10 shown.
    EXPECT_TRUE(showsText(form, "Serving 10:00 PM \u2192 8:00 AM \u00b7 10 hours/day"));

    // The text goes in as key events, as typing would, and unlike the hours the label is stored
    // without pressing a button.
    QTest::keyClicks(fields[0], QStringLiteral("studio"));
    EXPECT_EQ(Settings().machineLabel(), "studio");
    button(form, "Rename & restart agent")->click();
    EXPECT_EQ(applied, 0) << "the schedule apply is a different button";
    EXPECT_TRUE(showsText(form, "Renamed \u2014 agent restarted"));

    // The apply for the hours is taken to be the last button in the form, so a button added after
    // it would break this step.
    const auto applies = form.findChildren<QPushButton*>();
    applies.last()->click();
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(Settings().scheduleLimited());
}

TEST(MainWindow, StartAtLoginSwitchWritesAndRemovesTheAutostartEntry) {
    TempHome home;
    PreferencesView view(noReconnect());
    PreferencesWidget form(view);
    QCheckBox* startAtLogin = nullptr;
    for (auto* box : form.findChildren<QCheckBox*>())
        if (box->text() == "Start Tarnix when I log in") startAtLogin = box;
    ASSERT_NE(startAtLogin, nullptr);
    EXPECT_TRUE(startAtLogin->isChecked()) << "on by default";

    const QString entry = home.file(".config/autostart/tarnix-shell.desktop");
    // The switch starts out on, so the first click turns it off and the second turns it on and
    // writes the entry.
    startAtLogin->click();
    EXPECT_FALSE(Settings().startAtLogin());
    EXPECT_FALSE(QFile::exists(entry));

    startAtLogin->click();
    EXPECT_TRUE(Settings().startAtLogin());
    // The entry is read as raw bytes, so the program's path is encoded the way file names are
    // before it is searched for.
    EXPECT_TRUE(home.read(".config/autostart/tarnix-shell.desktop")
                    .contains(QFile::encodeName(QCoreApplication::applicationFilePath())));

    // Writes to the store without going through the form, then emits the signal by hand, as if the
    // value had been changed elsewhere.
    Settings().store().setBoolean(Settings::Key::startAtLogin, false);
    emit view.changed();
    EXPECT_FALSE(startAtLogin->isChecked()) << "follows the stored value";
}

TEST(MainWindow, EveryTabRendersAtItsFixedSizeInLightAndDarkPalettes) {
    TempHome home;
    // Stored before any window exists, so the Settings tab is drawn with limited hours. The
    // session, credits and notice set below likewise give the other tabs something to show.
    home.write(".config/tarnix/TarnixShell.json", R"({"scheduleLimited": true})");
    AppState state;
    state.setSession(PersistedSession{"did:plc:7xq", "owner.test", QStringLiteral("k"),
                                      QStringLiteral("https://console.tarnix.dev")});
    state.setCreditsLast24h(1234);
    state.setBalanceCredits(56789);
    state.setAgentVersion(QStringLiteral("0.9.3"));
    FakeUpdater updater;
    updater.set({UpdateStatus::Kind::available, "0.2.0"}, QStringLiteral("Scheduled maintenance"));
    PreferencesView preferences(noReconnect());
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x33, 0x33, 0x33));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    for (const auto& [name, palette] : {std::pair{"light", light}, std::pair{"dark", dark}}) {
        // Set before the controller is made, so the window is built under this palette. Each round
        // makes a new controller and so starts with fresh widgets.
        QApplication::setPalette(palette);
        MainWindowController controller(state, updater, preferences, {}, {}, "0.1.0");
        controller.show();
        for (int index = 0; index < 4; ++index) {
            controller.selectTab(index);
            QWidget* page = controller.window()->findChild<QStackedWidget*>()->currentWidget();
            // The page size is the same for all four tabs, so switching between them does not
            // resize the window's content.
            EXPECT_EQ(page->size(), QSize(540, 600));
            saveScreenshot(*controller.window(),
                           QStringLiteral("main-window-%1-%2").arg(index).arg(name));
        }
    }
    // The palette belongs to the whole process, so without this later tests would draw in the dark
    // one.
    QApplication::setPalette(light);
}

// Without a tray the window carries the menu above its tabs; closing it hides the same window.
TEST(MainWindow, CarriesTheControlPanelAboveItsTabs) {
    TempHome home;
    AppState state;
    FakeUpdater updater;
    PreferencesView preferences(noReconnect());
    MainWindowController controller(state, updater, preferences, {}, {}, "0.1.0");
    QWidget* panel = nullptr;
    // Given before the first show(), when the window is built. The callback keeps the pointer so
    // that the checks below can find the panel.
    controller.setControlPanel([&] {
        panel = new QLabel(QStringLiteral("● Serving"));
        return panel;
    });
    controller.show();
    QWidget* window = controller.window();
    ASSERT_NE(panel, nullptr);
    // The panel now sits in the window's widget tree, so it is deleted along with the window and
    // the test must not delete it.
    EXPECT_EQ(panel->window(), window);
    EXPECT_TRUE(panel->isVisible());
    // Vertical positions grow downwards, so the smaller top is the higher widget.
    EXPECT_LT(panel->geometry().top(), window->findChild<QToolBar*>()->geometry().top());
    window->close();
    controller.show();
    EXPECT_EQ(controller.window(), window);
    EXPECT_TRUE(panel->isVisible());
}
