/*
 * Confirms that the UI tests run on Qt's offscreen platform, needing no display.
 */
#include <QApplication>

#include <gtest/gtest.h>

TEST(UiTestProgram, RunsWithAnOffscreenApplication) {
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}
