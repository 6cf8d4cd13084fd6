/*
 * Feeds chunks to an OutputTail and checks the text it keeps together with its byte counts, which
 * have to add up to everything that was appended.
 */
#include "core/supervision/OutputTail.h"

#include <gtest/gtest.h>
#include <QList>

TEST(OutputTail, KeepsTheLastWholeLinesWithinTheCap) {
    struct Case {
        const char* name;
        qsizetype cap;
        QList<QByteArray> chunks;
        QByteArray kept;
    };
    QList<QByteArray> manyLines;
    for (int i = 0; i < 1000; ++i)
        manyLines.append("line\n");
    // In the last case the cap is 12 and lines have 5 bytes, so the last 12 bytes are "e\n" and
    // two whole lines. The broken piece goes: 10 bytes stay and 5000 - 10 = 4990 count as dropped.
    const Case cases[] = {
        {"under the cap", 10, {"ab\n", "cd\n"}, "ab\ncd\n"},
        {"exactly the cap", 10, {"abcd\n", "efgh\n"}, "abcd\nefgh\n"},
        {"cut at a line's end", 10, {"aaaa\nbbbb\ncccc\n"}, "bbbb\ncccc\n"},
        {"cut inside a line drops the rest of it", 6, {"aaaaaa\nbb\ncc\n"}, "bb\ncc\n"},
        {"a line longer than the cap, over several chunks",
         10,
         {QByteArray(24, 'x'), "xxxx\nok\n"},
         "ok\n"},
        {"an unfinished last line longer than the cap", 10, {"aaaa\n", "bbbbbbbbbbbb"}, ""},
        {"an unfinished last line that fits", 10, {"aaaaaaaa\n", "bbb"}, "bbb"},
        {"many small chunks", 12, manyLines, "line\nline\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputTail tail(c.cap);
        qint64 total = 0;
        for (const QByteArray& chunk : c.chunks) {
            tail.append(chunk);
            total += chunk.size();
        }
        // The counts are read after take(), which must not reset them.
        EXPECT_EQ(tail.take(), c.kept);
        EXPECT_EQ(tail.received(), total);
        EXPECT_EQ(tail.dropped(), total - c.kept.size());
    }
}
