/*
 * Checks that the watcher emits changed when the content of the settings differs, whether the news
 * comes from a write in this process, from a poll or from the system's file watches. The poll
 * interval selects what is tested: with one hour no poll can help, with 20 ms polls run during the
 * test. Signals arrive through the event loop, so a test has to turn it with waitUntil or settle
 * before it counts.
 */
#include "core/base/UserDefaultsWatcher.h"

#include "RunTask.h"
#include "TempHome.h"

#include <chrono>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace std::chrono_literals;

namespace {

constexpr UserDefaultsWatchPolicy quickPoll{20ms};

// Written as another process would: straight to the file, no notice in this process.
void handEdit(const QByteArray& content) {
    const QString path = UserDefaults::standardPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    // Truncating keeps the same file, so this is an edit in place and not a replacement.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(content);
}

// Turns the event loop long enough for a queued notice or a few polls.
void settle() {
    // The condition is never true, so this runs its full 150 ms, room for about seven polls of 20
    // ms.
    waitUntil([] { return false; }, 150ms);
}

} // namespace

TEST(UserDefaultsWatcher, SeesThisProcessAtOnceAndOthersAtThePoll) {
    TempHome home;
    // Written before the watcher exists, so "old" is its starting point and not a change.
    UserDefaults().setText(QStringLiteral("machineLabel"), QStringLiteral("old"));
    // A poll far beyond the test: only the write notice can deliver the in-process change.
    UserDefaultsWatcher watcher(UserDefaults(), {std::chrono::hours(1)});
    int changes = 0;
    QObject::connect(&watcher, &UserDefaultsWatcher::changed, [&] { ++changes; });

    UserDefaults().setText(QStringLiteral("machineLabel"), QStringLiteral("Studio"));
    EXPECT_EQ(changes, 0) << "announced on the next event-loop turn, not inside the write";
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }));

    // The first write repeats the current text and the second goes to another path, so neither may
    // be counted.
    UserDefaults().setText(QStringLiteral("machineLabel"), QStringLiteral("Studio"));
    UserDefaults(home.file("elsewhere.json")).setText(QStringLiteral("machineLabel"), "x");
    settle();
    EXPECT_EQ(changes, 1) << "the same content, or another file, is no change";
}

TEST(UserDefaultsWatcher, SeesAnotherWriterAndAHandEdit) {
    TempHome home;
    UserDefaultsWatcher watcher(UserDefaults(), quickPoll);
    int changes = 0;
    QObject::connect(&watcher, &UserDefaultsWatcher::changed, [&] { ++changes; });
    settle();
    EXPECT_EQ(changes, 0) << "polls of an absent file change nothing";

    handEdit(R"({"machineLabel": "by hand"})");
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }));

    // Made after the first change has been counted: two edits close together could be seen as one,
    // and the count would never reach 2.
    handEdit(R"({"machineLabel": "by hand again"})");
    ASSERT_TRUE(waitUntil([&] { return changes == 2; }));

    QFile::remove(UserDefaults::standardPath());
    ASSERT_TRUE(waitUntil([&] { return changes == 3; })) << "a removed file reads as empty";
    settle();
    EXPECT_EQ(changes, 3);
}

TEST(UserDefaultsWatcher, ANoticeFromTheKernelNeedsNoPoll) {
    TempHome home;
    handEdit(R"({"machineLabel": "first"})");
    // A poll far beyond the test: only the folder's and the file's watches can tell.
    UserDefaultsWatcher watcher(UserDefaults(), {std::chrono::hours(1)});
    int changes = 0;
    QObject::connect(&watcher, &UserDefaultsWatcher::changed, [&] { ++changes; });

    handEdit(R"({"machineLabel": "edited in place"})");
    ASSERT_TRUE(waitUntil([&] { return changes == 1; })) << "an edit in place";

    const QString path = UserDefaults::standardPath();
    QFile replacement(path + QStringLiteral(".new"));
    ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
    replacement.write(R"({"machineLabel": "replaced"})");
    replacement.close();
    // QFile::rename does not overwrite, so the old file goes first. The path is empty for a
    // moment, and the watcher may report that as a change of its own; hence at least 2 below, not
    // exactly 2.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(replacement.fileName(), path));
    ASSERT_TRUE(waitUntil([&] { return changes >= 2; })) << "a file renamed over it";

    const int beforeEdit = changes;
    // A watch tied to the removed file would stay silent here, and the hourly poll would not make
    // up for it.
    handEdit(R"({"machineLabel": "the new file edited"})");
    ASSERT_TRUE(waitUntil([&] { return changes == beforeEdit + 1; }))
        << "the replacement is watched in its turn";
}
