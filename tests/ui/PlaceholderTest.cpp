#include <gtest/gtest.h>
#include <QApplication>

TEST(UiTestProgram, RunsWithAnOffscreenApplication) {
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}
