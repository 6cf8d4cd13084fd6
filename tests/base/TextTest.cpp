/*
 * Pins down line splitting, trimming and UTF-8 decoding with inputs where a simpler rule would
 * give another answer.
 */
#include "core/base/Text.h"

#include <gtest/gtest.h>

TEST(Text, SplitLinesBreaksAtEveryLineSeparatorAndDropsEmptyPieces) {
    // The literal is split after \x0c because a hex escape swallows any hex digits that follow it,
    // and the next letter, c, is one.
    const QString text = QStringLiteral("a\nb\x0b\x0c"
                                        "c\r\rd") +
                         QChar(0x85) + "e" + QChar(0x2028) + "f" + QChar(0x2029) + "\n";
    EXPECT_EQ(Text::splitLines(text), QStringList({"a", "b", "c", "d", "e", "f"}));
    EXPECT_TRUE(Text::splitLines(QStringLiteral("\n\r\n")).isEmpty());
}

TEST(Text, TrimSpacesAndTabsKeepsLineBreaks) {
    // Trimming from the end stops at the line break, so the tab and space before it stay.
    EXPECT_EQ(Text::trimSpacesAndTabs(QStringLiteral(" \t a b\t \n")), QStringLiteral("a b\t \n"));
    EXPECT_EQ(Text::trimSpacesAndTabs(QStringLiteral("\n a \t")), QStringLiteral("\n a"));
    EXPECT_EQ(Text::trimWhitespace(QStringLiteral("\r\n\t a b \u2028")), QStringLiteral("a b"));
}

TEST(Text, DecodeUtf8RejectsInvalidAndTruncatedSequences) {
    EXPECT_EQ(Text::decodeUtf8("caf\xc3\xa9"), QStringLiteral("caf\u00e9"));
    EXPECT_FALSE(Text::decodeUtf8("\xff\xfe").has_value());
    // 0xC3 opens a two-byte sequence, so text that ends there is incomplete.
    EXPECT_FALSE(Text::decodeUtf8("caf\xc3").has_value());
    // Empty input is valid: it gives an empty string, not a missing value.
    EXPECT_EQ(Text::decodeUtf8(""), QString());
}
