/*
 * Cuts UTF-8 samples at arbitrary byte positions and feeds the pieces to the decoder in order. A
 * character split between reads has to wait in the decoder until its last byte arrives, so the
 * order of calls on one decoder matters.
 */
#include "core/base/Utf8ChunkDecoder.h"
#include "SplitText.h"

#include <gtest/gtest.h>

// Every way of cutting the text into three reads, down to single bytes: the decoded text and
// the kept bytes come out whole, nothing dropped, nothing doubled.
TEST(Utf8ChunkSplit, CharactersCutAfterAnyOfTheirBytesComeOutOnce) {
    for (const SplitText& row : splitTexts()) {
        SCOPED_TRACE(row.name);
        const qsizetype size = row.utf8.size();
        // The cuts may coincide or lie at the ends, so empty chunks occur as well. Three bytes
        // give 4 + 3 + 2 + 1 = 10 ways.
        for (qsizetype first = 0; first <= size; ++first) {
            for (qsizetype second = first; second <= size; ++second) {
                SCOPED_TRACE(testing::Message() << "cuts at " << first << " and " << second);
                const QByteArray chunks[] = {row.utf8.left(first),
                                             row.utf8.mid(first, second - first),
                                             row.utf8.mid(second)};
                // Two decoders, because a call takes in its chunk and may hold back the tail; one
                // decoder given both calls would take in the bytes twice.
                Utf8ChunkDecoder texts;
                Utf8ChunkDecoder bytes;
                QString text;
                QByteArray kept;
                for (const QByteArray& chunk : chunks) {
                    const auto decoded = texts.decode(chunk);
                    const auto complete = bytes.complete(chunk);
                    // An unfinished character is not an error: the result must be present even
                    // when it is empty.
                    ASSERT_TRUE(decoded.has_value());
                    ASSERT_TRUE(complete.has_value());
                    text += *decoded;
                    kept += *complete;
                }
                EXPECT_EQ(text, row.text());
                EXPECT_EQ(kept, row.utf8);
            }
        }
        Utf8ChunkDecoder oneByOne;
        QString text;
        // A refused byte leaves a visible marker, so the comparison below fails instead of hiding
        // it.
        for (const char byte : row.utf8)
            text += oneByOne.decode(QByteArray(1, byte)).value_or(QStringLiteral("<dropped>"));
        EXPECT_EQ(text, row.text());
    }
}
