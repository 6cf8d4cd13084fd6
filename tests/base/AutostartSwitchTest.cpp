/*
 * Checks that the start-at-login setting and the login entry on disk stay in step when
 * AutostartSwitch is registered at launch or set by hand. Tests prepare a TempHome first, act
 * through the switch, then look at the result through isOn(), LoginItem, Settings or the raw entry
 * file. An empty optional from registerAtLaunch(), set() or the LoginItem calls means success, and
 * a held value is a failure. Where a new AutostartSwitch is built between steps it stands for a
 * later launch, so its answer has to come from what was stored and not from the earlier object.
 */
#include "core/base/AutostartSwitch.h"

#include "platform/LoginItem.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QFile>

TEST(AutostartSwitch, IsOnUntilTheOwnerTurnsItOffAndAWrongTypeReadsAsOn) {
    TempHome home;
    EXPECT_TRUE(AutostartSwitch("/opt/tarnix/bin/tarnix-shell").isOn());
    // Text under a key that should hold a boolean does not count as a choice, so even "no" leaves
    // the switch on; the real false stored below turns it off.
    Settings().store().setText(Settings::Key::startAtLogin, QStringLiteral("no"));
    EXPECT_TRUE(AutostartSwitch("/opt/tarnix/bin/tarnix-shell").isOn());
    Settings().store().setBoolean(Settings::Key::startAtLogin, false);
    EXPECT_FALSE(AutostartSwitch("/opt/tarnix/bin/tarnix-shell").isOn());
}

TEST(AutostartSwitch, OffRemovesTheEntryAndLaunchesDoNotWriteItAgain) {
    TempHome home;
    const QString running = home.script("bin/tarnix-shell", "exit 0\n");
    AutostartSwitch autostart(running);
    // These are ASSERTs because the removal checked below would prove nothing if no entry had been
    // there.
    ASSERT_EQ(autostart.registerAtLaunch(), std::nullopt);
    ASSERT_EQ(LoginItem::program(), running);

    EXPECT_EQ(autostart.set(false), std::nullopt);
    EXPECT_FALSE(LoginItem::isEnabled());
    // A registration that is skipped because the switch is off still counts as success, so the
    // return value alone does not tell whether an entry exists.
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
    // An explicit set(true) replaces an entry that names another program, whereas
    // registerAtLaunch() leaves an owner's entry alone.
    EXPECT_EQ(AutostartSwitch(running).set(true), std::nullopt);
    EXPECT_EQ(LoginItem::program(), running);
}

TEST(AutostartSwitch, AFailureIsReportedAndTheChoiceIsKept) {
    TempHome home;
    // A file where the autostart folder belongs: the entry cannot be written.
    home.write(".config/autostart", "not a folder");
    AutostartSwitch autostart(home.file("bin/tarnix-shell"));
    EXPECT_TRUE(autostart.set(true).has_value());
    // The failed set(true) did not turn the switch off: the launch tries to write the entry again
    // and reports the failure too.
    EXPECT_TRUE(autostart.registerAtLaunch().has_value());
    EXPECT_EQ(home.read(".config/autostart"), "not a folder");

    EXPECT_EQ(autostart.set(false), std::nullopt) << "no entry to remove";
    EXPECT_FALSE(autostart.isOn());
    EXPECT_EQ(home.read(".config/autostart"), "not a folder");
}

// What the owner did to the entry outside the application stands at the next launch; only a
// first launch (or a program that is gone) writes it.
TEST(AutostartSwitch, TheOwnersOwnChangesToTheEntryStand) {
    const QByteArray ownersEntry = "[Desktop Entry]\nExec=%1\n";
    struct Case {
        const char* name;
        // Tells apart two cases that look the same on disk. With no entry file, false means a
        // first launch, which writes one, and true means the owner deleted it, which turns the
        // switch off.
        bool writtenBefore;
        std::optional<QByteArray> entry; // none: no file; %1 names the running copy
        bool switchStaysOn;
        // When false, the entry must keep its exact bytes, or stay absent if there was none.
        bool rewritten;
    };
    const Case cases[] = {
        {"first launch", false, std::nullopt, true, true},
        {"deleted by the owner", true, std::nullopt, false, false},
        {"hidden", true, "[Desktop Entry]\nExec=%1\nHidden=true\n", false, false},
        {"hidden, spaced", true, "[Desktop Entry]\nExec=%1\nHidden = true\n", false, false},
        {"turned off in GNOME", true, "[Desktop Entry]\nExec=%1\nX-GNOME-Autostart-enabled=false\n",
         false, false},
        {"hidden in an entry never written here", false, "[Desktop Entry]\nHidden=true\n", false,
         false},
        {"Hidden=false", true, "[Desktop Entry]\nExec=%1\nHidden=false\n", true, false},
        {"Hidden=true of an action only", true,
         "[Desktop Entry]\nExec=%1\n[Desktop Action x]\nHidden=true\n", true, false},
        {"the owner's own entry", true, ownersEntry, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each row keeps the settings and entry of one case out of the next.
        TempHome home;
        const QString running = home.script("bin/tarnix-shell", "exit 0\n");
        const QString entryPath = ".config/autostart/tarnix-shell.desktop";
        if (c.writtenBefore)
            Settings().store().setBoolean(Settings::Key::autostartEntryWritten, true);
        QByteArray before;
        if (c.entry) {
            // A row without %1 passes through arg() with its text unchanged, so its entry names no
            // program.
            before = QString::fromUtf8(*c.entry).arg(running).toUtf8();
            home.write(entryPath, before);
        }
        EXPECT_EQ(AutostartSwitch(running).registerAtLaunch(), std::nullopt);
        EXPECT_EQ(AutostartSwitch(running).isOn(), c.switchStaysOn);
        if (c.rewritten) {
            EXPECT_EQ(LoginItem::program(), running);
            EXPECT_TRUE(LoginItem::isEnabled());
        } else if (c.entry) {
            EXPECT_EQ(home.read(entryPath), before) << "left as the owner made it";
        } else {
            EXPECT_FALSE(LoginItem::exists()) << "not written again";
        }
        // The next launch agrees, and turning the switch on writes a working entry again.
        EXPECT_EQ(AutostartSwitch(running).registerAtLaunch(), std::nullopt);
        EXPECT_EQ(AutostartSwitch(running).isOn(), c.switchStaysOn);
        // Turning the switch on by hand overrides a deletion and the marks that hide or disable an
        // entry.
        EXPECT_EQ(AutostartSwitch(running).set(true), std::nullopt);
        EXPECT_TRUE(LoginItem::isEnabled());
        EXPECT_EQ(LoginItem::program(), running);
    }
}

// An entry already in place when the record began (an earlier version wrote it) is taken as
// written: once the owner deletes it, it stays deleted.
TEST(AutostartSwitch, AnEntryFoundInPlaceIsTheOwnersToDelete) {
    TempHome home;
    const QString running = home.script("bin/tarnix-shell", "exit 0\n");
    // Registering through LoginItem directly leaves an entry in place without the switch's record
    // of having written it.
    ASSERT_EQ(LoginItem::registerItem(running), std::nullopt);
    ASSERT_FALSE(Settings().store().contains(Settings::Key::autostartEntryWritten));
    EXPECT_EQ(AutostartSwitch(running).registerAtLaunch(), std::nullopt);
    ASSERT_EQ(LoginItem::remove(), std::nullopt);
    // Without a record made by the launch before the removal, this state would match the "first
    // launch" row and the entry would be written again.
    EXPECT_EQ(AutostartSwitch(running).registerAtLaunch(), std::nullopt);
    EXPECT_FALSE(LoginItem::exists());
    EXPECT_FALSE(AutostartSwitch(running).isOn());
}
