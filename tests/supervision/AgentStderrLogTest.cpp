/*
 * Drives the capped log of the agent's error output through real files in a temporary home and
 * reads back what each append left there. The ordinary cases run in the test process: rotation, an
 * owner who moves files about, and a change of home. The cases where an append could block or
 * needs a file-size limit run in a child, which hands back the number of lines logged as its
 * result.
 */
#include "core/supervision/AgentStderrLog.h"

#include "platform/SystemLog.h"
#include "QtPrinters.h"
#include "SpecialFiles.h"
#include "TempHome.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace {

const QString current = QStringLiteral(".tarnix/logs/agent-stderr.log");
const QString previous = QStringLiteral(".tarnix/logs/agent-stderr.log.1");

} // namespace

TEST(AgentStderrLog, RotatesToOnePreviousGenerationWithoutSplittingAChunk) {
    TempHome home;
    home.write(previous, "oldest\n");
    home.write(current, "earlier\n");
    // 8 bytes are in the file before this object exists, and they count: 8 + 10 = 18 stays, 18 + 3
    // = 21 rotates.
    AgentStderrLog log(20);
    log.append("0123456789"); // 18 bytes: under the cap
    EXPECT_EQ(home.read(current), "earlier\n0123456789");
    log.append("abc"); // would make 21: the file moves aside first
    EXPECT_EQ(home.read(previous), "earlier\n0123456789");
    EXPECT_EQ(home.read(current), "abc");
    log.append(QByteArray(17, 'x')); // exactly the cap
    EXPECT_EQ(home.read(current), "abc" + QByteArray(17, 'x'));
    const QByteArray large(50, 'L');
    log.append(large); // larger than the cap: whole, in a file of its own
    EXPECT_EQ(home.read(previous), "abc" + QByteArray(17, 'x'));
    EXPECT_EQ(home.read(current), large);
    log.append("z");
    EXPECT_EQ(home.read(previous), large);
    EXPECT_EQ(home.read(current), "z");
    EXPECT_FALSE(QFile::exists(home.file(current + ".2")));
}

TEST(AgentStderrLog, ALogTheOwnerMovedRemovedOrTruncatedIsFollowed) {
    TempHome home;
    AgentStderrLog log(100);
    log.append("first\n");
    // A descriptor kept open would follow the file to its new name, so the next append has to go
    // by the path.
    ASSERT_TRUE(QFile::rename(home.file(current), home.file("kept.log")));
    log.append("second\n");
    EXPECT_EQ(home.read("kept.log"), "first\n") << "the moved file is left as it was";
    EXPECT_EQ(home.read(current), "second\n");

    ASSERT_TRUE(QFile::remove(home.file(current)));
    log.append("third\n");
    EXPECT_EQ(home.read(current), "third\n");

    ASSERT_TRUE(QDir(home.file(".tarnix")).removeRecursively());
    log.append("fourth\n");
    EXPECT_EQ(home.read(current), "fourth\n") << "the folder is made again";

    home.write(current, "replaced\n"); // a new file at the path
    log.append("fifth\n");
    EXPECT_EQ(home.read(current), "replaced\nfifth\n");

    QFile truncated(home.file(current));
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly | QIODevice::Truncate));
    truncated.close();
    // The file held 15 bytes before it was emptied. A remembered size would give 15 + 90 = 105 and
    // rotate; the real one gives 90, under 100.
    log.append(QByteArray(90, 'y'));
    EXPECT_EQ(home.read(current), QByteArray(90, 'y')) << "the cap counts what the file holds";
    EXPECT_FALSE(QFile::exists(home.file(previous)));
}

TEST(AgentStderrLog, FollowsTheHomeOfTheMoment) {
    AgentStderrLog log(100);
    TempHome first;
    log.append("one\n");
    {
        TempHome second;
        log.append("two\n");
        EXPECT_EQ(second.read(current), "two\n");
    }
    // The path is worked out at each append: with the inner home gone, the same object writes to
    // the first one again.
    log.append("three\n");
    EXPECT_EQ(first.read(current), "one\nthree\n");
}

// Anything but a regular file at the path is never waited on nor written, a FIFO with a
// reader included, and the refusal is logged once however many chunks come.
TEST(AgentStderrLog, ASpecialFileAtThePathIsLeftAloneWithoutBlocking) {
    for (const auto& c : SpecialFiles::all) {
        for (const bool withReader : {false, true}) {
            if (withReader && c.kind != SpecialFiles::Kind::fifo) continue;
            SCOPED_TRACE(std::string(c.name) + (withReader ? " with a reader" : ""));
            TempHome home;
            const QString path = home.file(current);
            ASSERT_TRUE(SpecialFiles::make(c.kind, path));
            const QString before = SpecialFiles::describe(path);
            // Without O_NONBLOCK this open would wait for a writer. Once a reader is present, a
            // non-blocking open for writing succeeds on a FIFO instead of failing with ENXIO, so
            // that error alone cannot keep the log out.
            const int reader =
                withReader ? ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK)
                           : -1;
            const auto outcome = SpecialFiles::inChild([] {
                QStringList lines;
                SystemLog::setSink([&](const QString& line) { lines.append(line); });
                AgentStderrLog log(100);
                for (int i = 0; i < 3; ++i)
                    log.append("chunk\n");
                return int(lines.size());
            });
            EXPECT_EQ(outcome, 1) << "empty: blocked";
            if (reader >= 0) {
                char byte = 0;
                // 0 is end of file with no writer, -1 an empty pipe that still has one; 1 would be
                // a byte of the chunk.
                EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing reached the FIFO";
                ::close(reader);
            }
            EXPECT_EQ(SpecialFiles::describe(path), before);
        }
    }
}

// A chunk that does not fit (a file-size limit standing in for a full disk) is taken back
// whole; the next one that fits follows the old content directly.
TEST(AgentStderrLog, AChunkThatDoesNotFitIsTakenBack) {
    TempHome home;
    home.write(current, "earlier\n");
    const auto outcome = SpecialFiles::inChild([] {
        QStringList lines;
        SystemLog::setSink([&](const QString& line) { lines.append(line); });
        AgentStderrLog log(100);
        // From 8 bytes, a limit of 11 leaves room for 3 of the 10. Left in place, those 3 would
        // fill the file and keep "ab" out; taken back, 8 + 2 = 10 fits. A limit that could not be
        // set returns 9, which the expected 1 rules out.
        if (!SpecialFiles::limitFileSize(11)) return 9;
        log.append("0123456789");
        log.append("0123456789");
        log.append("ab");
        return int(lines.size());
    });
    EXPECT_EQ(outcome, 1) << "the failure is logged once";
    EXPECT_EQ(home.read(current), "earlier\nab");
}
