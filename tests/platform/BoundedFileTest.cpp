/*
 * Checks that a small file is read under a size cap, and that whatever is not a regular file
 * within the cap gives no value. One table of cases goes through both the one-shot read and the
 * polling reader, so the two must agree. The other tests keep to a single path and change what
 * lies there: one counts the log lines for failed reads, the other compares the contents after
 * each change.
 */
#include "platform/BoundedFile.h"

#include "platform/SystemLog.h"
#include "TempHome.h"

#include <functional>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A failed assertion returns from this helper alone, so the calling test goes on. The file is
// closed as the helper returns, which puts the content on disk before the next read.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The sink holds a pointer to this object, so the destructor takes it out before the list goes.
struct LogCapture {
    QStringList lines;
    LogCapture() {
        SystemLog::setSink([this](const QString& line) { lines << line; });
    }
    ~LogCapture() { SystemLog::setSink({}); }
};

} // namespace

// What an owner or another program may leave where a small file belongs: nothing is waited on
// and nothing past the cap is read.
TEST(BoundedFile, OnlyASmallRegularFileIsRead) {
    TempHome home;
    const QString dir = home.path();
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        // An empty file expects an empty array, which is a value; no value means the read was
        // refused or found nothing.
        std::optional<QByteArray> expected;
    };
    const Case cases[] = {
        {"a small file", [](const QString& p) { writeFile(p, "{}"); }, "{}"},
        {"exactly the cap", [](const QString& p) { writeFile(p, QByteArray(16, 'x')); },
         QByteArray(16, 'x')},
        {"an empty file", [](const QString& p) { writeFile(p, ""); }, QByteArray()},
        {"a link to a small file",
         [dir](const QString& p) {
             writeFile(dir + "/target", "ok");
             QFile::link(dir + "/target", p);
         },
         "ok"},
        {"one byte over the cap", [](const QString& p) { writeFile(p, QByteArray(17, 'x')); },
         std::nullopt},
        {"a FIFO nobody writes to",
         [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         std::nullopt},
        {"a link to /dev/zero", [](const QString& p) { QFile::link("/dev/zero", p); },
         std::nullopt},
        {"a link to /dev/null", [](const QString& p) { QFile::link("/dev/null", p); },
         std::nullopt},
        {"a folder", [](const QString& p) { QDir().mkpath(p); }, std::nullopt},
        {"a dangling link", [dir](const QString& p) { QFile::link(dir + "/nowhere", p); },
         std::nullopt},
        {"nothing", [](const QString&) {}, std::nullopt},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name for each case, file-1 to file-11, so a FIFO or folder left by one is not in
        // the way of the next.
        const QString path = dir + QStringLiteral("/file-%1").arg(++n);
        c.make(path);
        EXPECT_EQ(BoundedFile::read(path, 16), c.expected);
        PolledFile polled(16);
        EXPECT_EQ(polled.read(path), c.expected);
    }
}

TEST(BoundedFile, AnInvalidFileIsLoggedOnceUntilItChanges) {
    TempHome home;
    const QString path = home.path() + "/session.json";
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    LogCapture log;
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_EQ(BoundedFile::read(path, 1024), std::nullopt);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines.first().contains(path)) << log.lines.first().toStdString();
    EXPECT_TRUE(log.lines.first().contains("not a regular file"));

    // The FIFO has to go first: opening it for writing would wait for a reader.
    QFile::remove(path);
    writeFile(path, "{}");
    EXPECT_EQ(BoundedFile::read(path, 1024), QByteArray("{}"));
    ASSERT_EQ(::unlink(QFile::encodeName(path).constData()), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", path));
    EXPECT_EQ(BoundedFile::read(path, 1024), std::nullopt);
    EXPECT_EQ(log.lines.size(), 2) << "a file that became valid and broke again is reported again";
}

TEST(PolledFile, FollowsEveryChangeOfTheFile) {
    TempHome home;
    const QString path = home.path() + "/provision-status.json";
    PolledFile polled(1024);
    EXPECT_EQ(polled.read(path), std::nullopt);
    writeFile(path, "one");
    EXPECT_EQ(polled.read(path), QByteArray("one"));
    EXPECT_EQ(polled.read(path), QByteArray("one"));
    writeFile(path, "two");
    EXPECT_EQ(polled.read(path), QByteArray("two")) << "same size, new contents";
    // Twice the cap of 1024: the reader must give no value rather than the contents it last held.
    writeFile(path, QByteArray(2048, 'x'));
    EXPECT_EQ(polled.read(path), std::nullopt);
    QFile::remove(path);
    EXPECT_EQ(polled.read(path), std::nullopt);
    writeFile(path, "three");
    EXPECT_EQ(polled.read(path), QByteArray("three"));
}
