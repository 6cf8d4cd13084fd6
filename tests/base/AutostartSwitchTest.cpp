/*
 * Checks that the start-at-login choice in the settings and the autostart entry on disk stay in
 * step. The switch is given the path of the running program; set stores the choice and writes or
 * removes the entry, while registerAtLaunch acts on the stored choice. Both return an error, or
 * nothing on success.
 */
#include "core/base/AutostartSwitch.h"

#include "platform/LoginItem.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QFile>

TEST(AutostartSwitch, IsOnUntilTheOwnerTurnsItOffAndAWrongTypeReadsAsOn) {
    TempHome home;
    EXPECT_TRUE(AutostartSwitch("/opt/tarnix/bin/tarnix-shell").isOn());
    // Only a stored boolean false turns the switch off; the text "no" has the wrong type and
    // counts as unset.
    Settings().store().setText(Settings::Key::startAtLogin, QStringLiteral("no"));
    EXPECT_TRUE(AutostartSwitch("/opt/tarnix/bin/tarnix-shell").isOn());
    Settings().store().setBoolean(Settings::Key::startAtLogin, false);
    EXPECT_FALSE(AutostartSwitch("/opt/tarnix/bin/tarnix-shell").isOn());
}

TEST(AutostartSwitch, OffRemovesTheEntryAndLaunchesDoNotWriteItAgain) {
    TempHome home;
    const QString running = home.script("bin/tarnix-shell", "exit 0\n");
    AutostartSwitch autostart(running);
    ASSERT_EQ(autostart.registerAtLaunch(), std::nullopt);
    ASSERT_EQ(LoginItem::program(), running);

    EXPECT_EQ(autostart.set(false), std::nullopt);
    EXPECT_FALSE(LoginItem::isEnabled());
    // A new switch object plays the next launch. Being switched off is not an error, so it returns
    // nothing and writes no entry.
    EXPECT_EQ(AutostartSwitch(running).registerAtLaunch(), std::nullopt);
    EXPECT_FALSE(LoginItem::isEnabled()) << "the next launch leaves it off";

    EXPECT_EQ(AutostartSwitch(running).set(true), std::nullopt);
    EXPECT_EQ(LoginItem::program(), running);
    EXPECT_TRUE(Settings().startAtLogin());
}

TEST(AutostartSwitch, OnPointsTheEntryAtTheCopyThatRunsEvenOverAnOwnersEntry) {
    TempHome home;
    home.write(".config/autostart/tarnix-shell.desktop", "[Desktop Entry]\nExec=/old/tarnix\n");
    const QString running = home.script("new/bin/tarnix-shell", "exit 0\n");
    EXPECT_EQ(AutostartSwitch(running).set(true), std::nullopt);
    EXPECT_EQ(LoginItem::program(), running);
}

TEST(AutostartSwitch, AFailureIsReportedAndTheChoiceIsKept) {
    TempHome home;
    // A file where the autostart folder belongs: the entry cannot be written.
    home.write(".config/autostart", "not a folder");
    // The choice is on, so both calls try to write the entry and report the failure. Switching off
    // afterwards succeeds, since there is nothing to remove, and the blocking file is untouched
    // throughout.
    AutostartSwitch autostart(home.file("bin/tarnix-shell"));
    EXPECT_TRUE(autostart.set(true).has_value());
    EXPECT_TRUE(autostart.registerAtLaunch().has_value());
    EXPECT_EQ(home.read(".config/autostart"), "not a folder");

    EXPECT_EQ(autostart.set(false), std::nullopt) << "no entry to remove";
    EXPECT_FALSE(autostart.isOn());
    EXPECT_EQ(home.read(".config/autostart"), "not a folder");
}
