/*
 * Checks how ReducedMotion derives its answer from two desktop settings, KDE's animation speed and
 * GNOME's enable-animations. One test feeds kdeglobals text straight to the parser; the other two
 * keep an object alive, change the setting beneath it and wait for reduced() to follow in both
 * directions. The setting is in place before each object is built, because the first check expects
 * its starting value.
 */
#include "platform/ReducedMotion.h"

#include "RunTask.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QStandardPaths>

using namespace std::chrono_literals;

TEST(ReducedMotion, ReadsKdesAnimationSpeed) {
    struct Case {
        const char* name;
        QByteArray kdeglobals;
        // Empty means the text gives no usable speed, which is kept apart from false, a speed that
        // was read and is not zero. Only zero reduces motion: 0.25 still gives false.
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {"instant", "[KDE]\nAnimationDurationFactor=0\n", true},
        {"instant, spaced", "[General]\nx=1\n[KDE]\n AnimationDurationFactor = 0.0 \n", true},
        {"normal speed", "[KDE]\nAnimationDurationFactor=1\n", false},
        {"slower", "[KDE]\nAnimationDurationFactor=0.25\n", false},
        {"in another group", "[General]\nAnimationDurationFactor=0\n", std::nullopt},
        {"not a number", "[KDE]\nAnimationDurationFactor=off\n", std::nullopt},
        {"the last line wins", "[KDE]\nAnimationDurationFactor=0\nAnimationDurationFactor=1\n",
         false},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReducedMotion::kdeReduced(c.kdeglobals), c.expected);
    }
}

TEST(ReducedMotion, FollowsKdeglobalsWhileRunning) {
    TempHome home;
    // Written as KDE writes it: a new file renamed over the old.
    const auto write = [&](const QByteArray& text) {
        home.write(".config/kdeglobals.new", text);
        // QFile::rename refuses to replace an existing file, so the old one goes first. For a
        // moment there is no kdeglobals at all, and the running object must still pick up the new
        // file.
        QFile::remove(home.file(".config/kdeglobals"));
        QFile::rename(home.file(".config/kdeglobals.new"), home.file(".config/kdeglobals"));
    };
    write("[KDE]\nAnimationDurationFactor=1\n");
    ReducedMotion motion(ReducedMotionPolicy{});
    EXPECT_FALSE(motion.reduced());
    write("[KDE]\nAnimationDurationFactor=0\n");
    EXPECT_TRUE(waitUntil([&] { return motion.reduced(); }));
    write("[KDE]\nAnimationDurationFactor=0.5\n");
    EXPECT_TRUE(waitUntil([&] { return !motion.reduced(); }));
}

// The real gsettings, on its key-file backend in the test's own home.
TEST(ReducedMotion, FollowsGnomesEnableAnimations) {
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty()) GTEST_SKIP() << "needs gsettings";
    TempHome home;
    const QByteArray saved = qgetenv("GSETTINGS_BACKEND");
    // Set before any gsettings process starts, since child processes inherit it.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    const auto set = [&](const char* value) {
        return QProcess::execute(gsettings, {"set", "org.gnome.desktop.interface",
                                             "enable-animations", value}) == 0;
    };
    // This also probes for the schema: gsettings exits with an error when it is not installed.
    if (!set("true")) {
        qputenv("GSETTINGS_BACKEND", saved);
        GTEST_SKIP() << "needs the org.gnome.desktop.interface schema";
    }
    {
        ReducedMotion motion(ReducedMotionPolicy{gsettings});
        // The condition is never true, so this waits the full 300 ms, and the check after it sees
        // a settled value.
        waitUntil([] { return false; }, 300ms);
        EXPECT_FALSE(motion.reduced());
        ASSERT_TRUE(set("false"));
        EXPECT_TRUE(waitUntil([&] { return motion.reduced(); }));
        ASSERT_TRUE(set("true"));
        EXPECT_TRUE(waitUntil([&] { return !motion.reduced(); }));
    }
    // A null value means the variable was unset, which differs from set but empty, so each state
    // is put back as it was.
    if (saved.isNull())
        qunsetenv("GSETTINGS_BACKEND");
    else
        qputenv("GSETTINGS_BACKEND", saved);
}
