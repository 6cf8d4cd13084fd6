/*
 * Checks where the state files lie, how the age of one is worked out, when the runtime counts as
 * installed and how the pause marker is set and cleared. Each test makes a TempHome first, because
 * the paths are expected inside it. File times are set by hand and compared with a ManualClock, so
 * the expected ages do not depend on how fast the test runs.
 */
#include "core/base/StateFiles.h"

#include "ManualClock.h"
#include "QtPrinters.h"
#include "SpecialFiles.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>

namespace {

// ReadWrite gives setFileTime the open file it needs without truncating it. A failed ASSERT_TRUE
// leaves only this helper; the calling test goes on.
void setModified(const QString& path, const QDateTime& when) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

TEST(StateFiles, PathsLiveInTheStateFolderOfTheHome) {
    TempHome home;
    EXPECT_EQ(StateFiles::dir(), home.file(".tarnix"));
    EXPECT_EQ(StateFiles::agentStderrLog(), home.file(".tarnix/logs/agent-stderr.log"));
    EXPECT_EQ(StateFiles::runtimeMarker(), home.file(".tarnix/python/bin/python"));
}

TEST(StateFiles, AgeIsNowMinusModificationTime) {
    TempHome home;
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    ManualClock clock(modified);
    // A missing file has no age at all, which differs from an age of 0.
    EXPECT_EQ(StateFiles::ageSeconds(StateFiles::lastServedAt(), clock), std::nullopt);

    home.write(".tarnix/last-served-at", "");
    setModified(StateFiles::lastServedAt(), modified);
    const struct {
        qint64 offset;
        // A file dated 5 seconds after the clock gives -5, not 0: the age is not clamped.
        double age;
    } cases[] = {{0, 0.0}, {15, 15.0}, {3600, 3600.0}, {43199, 43199.0}, {-5, -5.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        clock.set(modified.addSecs(c.offset));
        EXPECT_EQ(StateFiles::ageSeconds(StateFiles::lastServedAt(), clock), c.age);
    }
}

TEST(StateFiles, RuntimeCountsOnlyWhenItsPythonIsAnExecutableFile) {
    TempHome home;
    EXPECT_FALSE(StateFiles::runtimeInstalled());
    home.write(".tarnix/python/bin/python", "#!/bin/sh\n");
    EXPECT_FALSE(StateFiles::runtimeInstalled());
    QFile::setPermissions(StateFiles::runtimeMarker(), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_TRUE(StateFiles::runtimeInstalled());

    // A folder usually carries execute permission as well, so that bit alone must not make it
    // count as the runtime.
    TempHome folderHome;
    folderHome.write(".tarnix/python/bin/python/inner", "");
    EXPECT_FALSE(StateFiles::runtimeInstalled());
}

TEST(StateFiles, PauseMarkerCreatesTheFolderAndIgnoresErrors) {
    TempHome home;
    StateFiles::setPauseMarker(false);
    EXPECT_FALSE(StateFiles::pauseMarkerExists());
    StateFiles::setPauseMarker(true);
    EXPECT_TRUE(StateFiles::pauseMarkerExists());
    EXPECT_EQ(QFileInfo(StateFiles::pauseMarker()).size(), 0);
    // Setting a marker that is there, like clearing one that is absent, changes nothing.
    StateFiles::setPauseMarker(true);
    StateFiles::setPauseMarker(false);
    EXPECT_FALSE(StateFiles::pauseMarkerExists());

    TempHome blocked;
    // The folder cannot be made over a file of that name, so the marker just stays absent.
    blocked.write(".tarnix", "a file where the folder should be");
    StateFiles::setPauseMarker(true);
    EXPECT_FALSE(StateFiles::pauseMarkerExists());
}

// Only the marker's presence counts: whatever already holds the name is left as it is, and a
// FIFO there is never waited on.
TEST(StateFiles, PauseMarkerLeavesASpecialFileAtItsPathAlone) {
    for (const auto& c : SpecialFiles::all) {
        SCOPED_TRACE(c.name);
        TempHome home;
        ASSERT_TRUE(SpecialFiles::make(c.kind, StateFiles::pauseMarker()));
        const QString before = SpecialFiles::describe(StateFiles::pauseMarker());
        // Run in a child, so that a wait on a FIFO shows as an empty outcome instead of hanging
        // the tests.
        const auto outcome = SpecialFiles::inChild([] {
            StateFiles::setPauseMarker(true);
            return 0;
        });
        EXPECT_EQ(outcome, 0) << "empty: blocked";
        EXPECT_EQ(SpecialFiles::describe(StateFiles::pauseMarker()), before);
    }
}
