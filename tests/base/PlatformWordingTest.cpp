/*
 * Checks the two tables of texts shown to the user, one worded for macOS and one for other
 * desktops. A list of member pointers lets one loop read the same field from either table, so
 * rules that hold for each listed text are written once. Chosen texts are also compared word for
 * word after their values are filled in. The last test checks which table the build in hand uses.
 */
#include "core/base/PlatformWording.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

namespace {

using Field = QString PlatformWording::*;

// A member pointer cannot print itself, so the name travels with it and tells in the trace which
// text failed.
struct Entry {
    const char* name;
    Field field;
};

// Extended by hand: a field left out here skips both the search for macOS words and the
// placeholder comparison.
const Entry entries[] = {
    {"signInPitch", &PlatformWording::signInPitch},
    {"welcomeSubtitle", &PlatformWording::welcomeSubtitle},
    {"nameHelp", &PlatformWording::nameHelp},
    {"machineNamePlaceholder", &PlatformWording::machineNamePlaceholder},
    {"approveInBrowser", &PlatformWording::approveInBrowser},
    {"allSet", &PlatformWording::allSet},
    {"pickModel", &PlatformWording::pickModel},
    {"modelTooLarge", &PlatformWording::modelTooLarge},
    {"fitsMemory", &PlatformWording::fitsMemory},
    {"exceedsMemory", &PlatformWording::exceedsMemory},
    {"overprovision", &PlatformWording::overprovision},
    {"setupFailed", &PlatformWording::setupFailed},
    {"uninstallInformative", &PlatformWording::uninstallInformative},
    {"networkFootnote", &PlatformWording::networkFootnote},
    {"servingAlways", &PlatformWording::servingAlways},
    {"updateUntrusted", &PlatformWording::updateUntrusted},
    {"thisMachine", &PlatformWording::thisMachine},
    {"uninstallKeeps", &PlatformWording::uninstallKeeps},
};

// Sorted, so two texts that use the same markers in a different order compare equal. Repeats are
// kept: "%2 of %1, %1" gives %1, %1, %2.
QStringList placeholders(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    QStringList found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    found.sort();
    return found;
}

} // namespace

TEST(PlatformWording, TheMacOSTableKeepsTheOriginalTexts) {
    const PlatformWording& mac = PlatformWording::macOS();
    EXPECT_EQ(mac.signInPitch, "Sign in to turn this Mac into a provider.");
    EXPECT_EQ(mac.approveInBrowser, "Approve this Mac in your browser to finish.");
    EXPECT_EQ(mac.machineNamePlaceholder, "My Mac");
    // arg() fills the lowest-numbered marker left, so the order of the calls is checked too: the
    // needed size goes in first, the machine's size second.
    EXPECT_EQ(mac.fitsMemory.arg(8).arg(16), "needs ~8GB · fits this Mac (16GB)");
    EXPECT_EQ(mac.exceedsMemory.arg(32).arg(16), "needs ~32GB — more than this Mac's 16GB");
    EXPECT_EQ(mac.modelTooLarge.arg("Big").arg(32), "Big · needs ~32GB (more than this Mac)");
    EXPECT_EQ(mac.nameHelp, "How this rig shows up to people who send it work. Defaults to your "
                            "Mac's name — change it so you're not sharing a “.local” hostname.");
    EXPECT_EQ(mac.setupFailed.arg(3), "Setup failed (exit 3). See Console.app logs.");
    EXPECT_EQ(mac.updateUntrusted, "the update isn't notarized — refusing");
    EXPECT_TRUE(mac.uninstallInformative.contains("the Tarnix agent, its LaunchAgent, the"));
    EXPECT_TRUE(mac.networkFootnote.contains("Applying writes these into the LaunchAgent and"));
    EXPECT_EQ(mac.servingAlways,
              "Serving 24/7 — the agent stays connected whenever this Mac is awake.");
}

TEST(PlatformWording, TheLinuxTableNamesNoMacOSThing) {
    const PlatformWording& linuxWords = PlatformWording::freedesktop();
    // The word boundaries keep "machine" from matching "Mac" in this case-insensitive search;
    // "macOS" then needs an alternative of its own.
    static const QRegularExpression macOS(
        QStringLiteral("\\bMac\\b|macOS|Console\\.app|LaunchAgent|notari[sz]|\\.local"),
        QRegularExpression::CaseInsensitiveOption);
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.name);
        EXPECT_FALSE(macOS.match(linuxWords.*entry.field).hasMatch())
            << (linuxWords.*entry.field).toStdString();
    }
    EXPECT_EQ(linuxWords.signInPitch, "Sign in to turn this computer into a provider.");
    EXPECT_EQ(linuxWords.approveInBrowser, "Approve this computer in your browser to finish.");
    EXPECT_EQ(linuxWords.machineNamePlaceholder, "My computer");
    EXPECT_EQ(linuxWords.fitsMemory.arg(8).arg(16), "needs ~8GB · fits this computer (16GB)");
    EXPECT_EQ(linuxWords.exceedsMemory.arg(32).arg(16),
              "needs ~32GB — more than this computer's 16GB");
    EXPECT_EQ(linuxWords.modelTooLarge.arg("Big").arg(32),
              "Big · needs ~32GB (more than this computer)");
    EXPECT_TRUE(linuxWords.nameHelp.contains("Defaults to your computer's name"));
    EXPECT_TRUE(linuxWords.nameHelp.contains("host name"));
    EXPECT_EQ(linuxWords.setupFailed.arg(3),
              "Setup failed (exit 3). See the log: journalctl --user -t tarnix-shell");
    EXPECT_TRUE(
        linuxWords.uninstallInformative.contains("the Tarnix agent, its user service, the"));
    EXPECT_EQ(linuxWords.updateUntrusted, "the update isn't from a trusted publisher — refusing");
}

// The same arg() calls must fit either table: were %2 missing from one, the second value would be
// dropped there. Emptiness is tested apart, since two empty texts have equal placeholder lists.
TEST(PlatformWording, BothTablesFillEveryTextWithTheSamePlaceholders) {
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.name);
        const QString mac = PlatformWording::macOS().*entry.field;
        const QString other = PlatformWording::freedesktop().*entry.field;
        EXPECT_FALSE(mac.isEmpty());
        EXPECT_FALSE(other.isEmpty());
        EXPECT_EQ(placeholders(mac), placeholders(other));
    }
}

// Compares addresses, not texts: current() has to return the table itself, and a copy with equal
// wording would fail.
TEST(PlatformWording, EachBuildUsesItsPlatformsTable) {
#ifdef Q_OS_MACOS
    EXPECT_EQ(&PlatformWording::current(), &PlatformWording::macOS());
#else
    // Any platform other than macOS gets this table, not just Linux.
    EXPECT_EQ(&PlatformWording::current(), &PlatformWording::freedesktop());
#endif
}
