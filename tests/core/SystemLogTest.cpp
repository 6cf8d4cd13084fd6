/*
 * Checks how log lines are built from printf-like placeholders and how they reach a replaceable
 * sink.
 */
#include "platform/SystemLog.h"

#include <gtest/gtest.h>

TEST(SystemLog, FormatsThePlaceholdersInOrder) {
    // %.0f prints no decimals, so 16.0 becomes 16.
    EXPECT_EQ(SystemLog::formatLine("tarnix agent: unexpected exit (#%d); respawning in %.0fs",
                                    {3, 16.0}),
              QStringLiteral("tarnix agent: unexpected exit (#3); respawning in 16s"));
    EXPECT_EQ(SystemLog::formatLine("tarnix: reaping %d stray agent process(es) before spawn: %@",
                                    {2, QStringLiteral("12,13")}),
              QStringLiteral("tarnix: reaping 2 stray agent process(es) before spawn: 12,13"));
    // An inserted argument is not scanned again: the %d it brings stays as it is, and %% gives a
    // single percent sign.
    EXPECT_EQ(SystemLog::formatLine("100%% of %@", {QStringLiteral("%d")}),
              QStringLiteral("100% of %d"));
    // Placeholders left without an argument become empty text.
    EXPECT_EQ(SystemLog::formatLine("missing %@ and %d", {}), QStringLiteral("missing  and "));
}

TEST(SystemLog, SendsLinesToTheSinkWithArgumentsOfAnyKind) {
    QStringList lines;
    SystemLog::setSink([&](const QString& line) { lines << line; });
    SystemLog::log("tarnix: launchctl %@ failed: %@", QStringLiteral("print gui/501"), "no tool");
    SystemLog::log("tarnix agent exited with %d", qint64(-9));
    // The sink refers to the local list, so it is removed before the test ends.
    SystemLog::setSink({});
    EXPECT_EQ(lines, QStringList({"tarnix: launchctl print gui/501 failed: no tool",
                                  "tarnix agent exited with -9"}));
}
