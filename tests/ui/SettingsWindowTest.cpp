/*
 * Drives the settings form and its window as an owner would, with keys and clicks, then reads the
 * outcome back from the stored settings and from a second form. An edit goes from a widget through
 * its PreferencesView into the settings; another model picks it up a little later, which is why
 * checks across forms wait and checks of the stored value right after a key or click do not. Edits
 * that are not applied yet travel between models through a shared PreferencesEdits. Each test
 * creates its TempHome first, so it outlives the models and widgets.
 */
#include "core/base/Settings.h"
#include "core/windows/PreferencesView.h"
#include "RunTask.h"
#include "TempHome.h"
#include "ui/PreferencesWidget.h"
#include "ui/SettingsWindowController.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

TEST(SettingsWindow, IsOneReusedWindowSharingTheFormsModel) {
    TempHome home;
    PreferencesView preferences({});
    QWidget* presented = nullptr;
    SettingsWindowController settings(preferences, [&](QWidget* window) { presented = window; });
    EXPECT_EQ(settings.window(), nullptr) << "nothing is built before it is asked for";

    settings.show();
    QWidget* window = settings.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(presented, window);
    EXPECT_EQ(window->windowTitle(), "Tarnix Settings");
    // Closing must only hide the window: were it deleted or rebuilt, the pointer kept from the
    // first show would no longer match.
    window->close();
    settings.show();
    EXPECT_EQ(settings.window(), window);

    // An edit in the window reaches the settings and any other form over the same model.
    PreferencesWidget tab(preferences);
    const auto fields = window->findChildren<QLineEdit*>();
    ASSERT_FALSE(fields.isEmpty());
    // The keys go in at the cursor, so the exact match on "studio" also relies on the field
    // starting out empty.
    QTest::keyClicks(fields[0], QStringLiteral("studio"));
    EXPECT_EQ(Settings().machineLabel(), "studio");
    EXPECT_EQ(tab.findChildren<QLineEdit*>().at(0)->text(), "studio");

    // Shown, the window gives the form its column where the screen has room.
    window->show();
    // The layout gets its final geometry from events, so they have to run before the width is
    // measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->findChild<PreferencesWidget*>()->width(),
              SettingsWindowController::contentWidth);
    QDir().mkpath(QStringLiteral("screenshots"));
    window->grab().save(QStringLiteral("screenshots/settings-window.png"));
}

namespace {

// Passed to the models so that a change made elsewhere shows up within a waitUntil rather than at
// the default pace.
constexpr UserDefaultsWatchPolicy quickPoll{std::chrono::milliseconds(20)};

// Relies on the machine name being the first line edit in the form; a field put ahead of it would
// redirect every test that uses this helper.
QLineEdit* nameField(const QWidget& form) {
    return form.findChildren<QLineEdit*>().at(0);
}

// Tests isHidden() and not isVisible(), because several forms here are never shown: a child of an
// unshown parent is not visible, yet counts as hidden only when it was hidden explicitly.
bool confirms(const QWidget& form, const QString& text) {
    for (const auto* label : form.findChildren<QLabel*>())
        if (label->text() == text && !label->isHidden()) return true;
    return false;
}

// Matches on the start of the text, so the rest of a label may change freely. The result is null
// when no button matches.
QPushButton* buttonStarting(const QWidget& form, const QString& start) {
    for (auto* button : form.findChildren<QPushButton*>())
        if (button->text().startsWith(start)) return button;
    return nullptr;
}

} // namespace

TEST(SettingsWindow, EveryFormShowsTheLiveSettingsAndKeepsWhatTheOwnerTypes) {
    TempHome home;
    // Two models with separate Settings and no shared PreferencesEdits: whatever one form learns
    // of the other has to come through the stored settings.
    PreferencesView windowModel({}, Settings(), nullptr, quickPoll);
    PreferencesView tabModel({}, Settings(), nullptr, quickPoll);
    SettingsWindowController settings(windowModel);
    settings.show();
    QWidget& window = *settings.window();
    PreferencesWidget tab(tabModel);

    // The wizard names the machine: both forms show it, so a rename applies what is shown.
    UserDefaults().setText(Settings::Key::machineLabel, QStringLiteral("Studio"));
    ASSERT_TRUE(waitUntil([&] {
        return nameField(window)->text() == "Studio" && nameField(tab)->text() == "Studio";
    }));

    // A hand edit of the file reaches them too.
    QFile file(UserDefaults::standardPath());
    // Truncating replaces the whole file, so the name is the only key left, and the write goes
    // round UserDefaults just as a text editor would.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"machineLabel": "Lab"})");
    file.close();
    ASSERT_TRUE(waitUntil(
        [&] { return nameField(window)->text() == "Lab" && nameField(tab)->text() == "Lab"; }));

    // Mid-typing, another writer's change leaves the owner's text alone; the other form
    // follows the settings.
    QTest::keyClicks(nameField(tab), QStringLiteral("-2"));
    ASSERT_TRUE(waitUntil([&] { return nameField(window)->text() == "Lab-2"; }));
    UserDefaults().setText(Settings::Key::machineLabel, QStringLiteral("Other"));
    // Waiting for the window to show "Other" gives the tab's model, polling at the same pace, its
    // chance to overwrite the field before the next check.
    ASSERT_TRUE(waitUntil([&] { return nameField(window)->text() == "Other"; }));
    EXPECT_EQ(nameField(tab)->text(), "Lab-2");
    // Done typing: the owner's text is the newest edit.
    QTest::keyClick(nameField(tab), Qt::Key_Return);
    // Return writes the kept text over "Other" at once; no wait is needed for the stored value,
    // only for the other form.
    EXPECT_EQ(Settings().machineLabel(), "Lab-2");
    ASSERT_TRUE(waitUntil([&] { return nameField(window)->text() == "Lab-2"; }));
}

TEST(SettingsWindow, ConfirmationsShowWhereTheOwnerPressedAndHoursWaitForApply) {
    TempHome home;
    int scheduleApplies = 0;
    // The third callable is the one a schedule apply runs. The first two stay empty, and the
    // rename below must still reach its confirmation without one.
    PreferencesView::Reconnect reconnect{{}, {}, [&]() -> QCoro::Task<> {
                                             ++scheduleApplies;
                                             co_return;
                                         }};
    // Both models hold a pointer to this object, so it is declared ahead of them and destroyed
    // after them.
    PreferencesEdits edits;
    PreferencesView windowModel(reconnect, Settings(), nullptr, quickPoll, &edits);
    PreferencesView tabModel(reconnect, Settings(), nullptr, quickPoll, &edits);
    SettingsWindowController settings(windowModel);
    settings.show();
    QWidget& window = *settings.window();
    PreferencesWidget tab(tabModel);

    buttonStarting(window, "Rename")->click();
    ASSERT_TRUE(waitUntil([&] { return confirms(window, "Renamed \u2014 agent restarted"); }));
    EXPECT_FALSE(confirms(tab, "Renamed \u2014 agent restarted"));

    // Ticking the box alone changes nothing the menu reads; the other form shows the same
    // edit waiting, and its apply is the one that stores it.
    QCheckBox* limited = tab.findChild<QCheckBox*>();
    limited->click();
    ASSERT_TRUE(limited->isChecked());
    // The predicate is never true, so this simply runs the event loop for 100 ms, about five
    // polls, and its result is ignored. Without the pause the checks below could pass merely
    // because nothing had happened yet.
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(Settings().scheduleLimited());
    EXPECT_TRUE(window.findChild<QCheckBox*>()->isChecked());
    EXPECT_TRUE(windowModel.schedulePending());

    // The schedule's apply is taken to be the last button in the form. It is pressed in the window
    // although the box was ticked in the tab, so the waiting edit must be shared and not kept by
    // one form.
    window.findChildren<QPushButton*>().last()->click();
    EXPECT_TRUE(Settings().scheduleLimited());
    EXPECT_FALSE(tabModel.schedulePending());
    ASSERT_TRUE(waitUntil([&] { return confirms(window, "Applied \u2014 agent restarted"); }));
    EXPECT_EQ(scheduleApplies, 1);
    EXPECT_FALSE(confirms(tab, "Applied \u2014 agent restarted"));
}

// An apply restarts the agent: until it is done no form offers another, and the section says
// it is applying.
TEST(SettingsWindow, WhileAnApplyRunsEveryFormWaitsAndSaysApplying) {
    TempHome home;
    bool release = false;
    int applies = 0;
    // Stands in for a restart that lasts as long as the test wants. It reads its flag and counter
    // by reference, so the test releases it and waits for the end before those locals go away.
    const auto held = [&]() -> QCoro::Task<> {
        ++applies;
        while (!release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    };
    // The same callable serves all three applies, so the counter catches a second restart
    // whichever section starts it.
    PreferencesView::Reconnect reconnect{held, held, held};
    PreferencesEdits edits;
    PreferencesView windowModel(reconnect, Settings(), nullptr, quickPoll, &edits);
    PreferencesView tabModel(reconnect, Settings(), nullptr, quickPoll, &edits);
    PreferencesWidget window(windowModel);
    PreferencesWidget tab(tabModel);
    const auto applyButtons = [](const QWidget& form) {
        QList<QPushButton*> buttons;
        for (QPushButton* button : form.findChildren<QPushButton*>())
            if (button->text().contains("restart agent")) buttons.append(button);
        return buttons;
    };
    // Adds one for each label that carries the text and is not hidden, so the result is the number
    // of sections that say they are applying.
    const auto applyingShown = [](const QWidget& form) {
        int shown = 0;
        for (const QLabel* label : form.findChildren<QLabel*>())
            shown += label->text() == "Applying\u2026" && !label->isHidden();
        return shown;
    };
    // Pins the count first: with an empty list the loops over the buttons below would pass without
    // checking anything.
    ASSERT_EQ(applyButtons(tab).size(), 3);
    EXPECT_EQ(applyingShown(tab), 0);

    applyButtons(tab).first()->click();
    // No event loop has run since the click. A QCoro task starts at once and runs up to its first
    // wait, so the count is already 1.
    EXPECT_EQ(applies, 1);
    for (const QWidget* form : {static_cast<QWidget*>(&window), static_cast<QWidget*>(&tab)}) {
        for (const QPushButton* button : applyButtons(*form))
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        EXPECT_EQ(applyingShown(*form), 1);
    }
    // Calling the models directly goes round the disabled buttons. Both have to refuse, including
    // the one that did not start the running apply.
    windowModel.applySchedule();
    tabModel.applyNetwork();
    EXPECT_EQ(applies, 1) << "no second restart races the first";

    release = true;
    ASSERT_TRUE(waitUntil([&] { return tabModel.nameApplied(); }));
    for (const QPushButton* button : applyButtons(window))
        EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(applyingShown(tab), 0);
    EXPECT_FALSE(windowModel.nameApplied()) << "the confirmation is where the owner pressed";
}

// Off by default; the owner's tick is stored as a JSON Boolean, and another writer's change
// reaches the box.
TEST(SettingsWindow, TheTrayAnimationIsTheOwnersChoiceAndOffByDefault) {
    TempHome home;
    PreferencesView view({}, Settings(), nullptr, quickPoll);
    PreferencesWidget form(view);
    QCheckBox* animate = nullptr;
    for (QCheckBox* box : form.findChildren<QCheckBox*>())
        if (box->text() == "Animate the tray icon") animate = box;
    ASSERT_TRUE(animate);
    EXPECT_FALSE(animate->isChecked());
    EXPECT_FALSE(Settings().animateTrayIcon());

    animate->click();
    // Compares the JSON value itself, so a stored "true" text or a number 1 would fail here.
    EXPECT_EQ(UserDefaults().snapshot().value("animateTrayIcon"), QJsonValue(true));
    EXPECT_TRUE(Settings().animateTrayIcon());

    UserDefaults().setBoolean(Settings::Key::animateTrayIcon, false);
    EXPECT_TRUE(waitUntil([&] { return !animate->isChecked(); }));
    UserDefaults().setText(Settings::Key::animateTrayIcon, QStringLiteral("yes"));
    EXPECT_FALSE(Settings().animateTrayIcon()) << "a text is no Boolean: the default";
}
