#include "ui/ScreenFit.h"

#include <gtest/gtest.h>

// Where the platform reports the panels' area, windows fit what it leaves; where it reports the
// whole screen because it cannot know (Wayland), they leave room for panels they cannot see.
TEST(ScreenFit, WorkAreaLeavesRoomForPanelsThePlatformCannotReport) {
    const ScreenFit::PanelAllowance allowance{QSize(64, 96)};
    struct Case {
        const char* name;
        ScreenFit::Screen screen;
        QSize expected;
    };
    const QRect laptop(0, 0, 1280, 800);
    const Case cases[] = {
        {"a top bar reported", {laptop, QRect(0, 32, 1280, 768), true}, QSize(1280, 768)},
        {"no panel reported, and none there", {laptop, laptop, true}, QSize(1280, 800)},
        {"no work area known",
         {QRect(0, 0, 1280, 600), QRect(0, 0, 1280, 600), false},
         QSize(1216, 504)},
        {"no work area known, a second output",
         {QRect(1280, 0, 1024, 768), QRect(1280, 0, 1024, 768), false},
         QSize(960, 672)},
        {"a work area reported all the same",
         {laptop, QRect(0, 30, 1280, 770), false},
         QSize(1280, 770)},
        {"an output smaller than the panels",
         {QRect(0, 0, 50, 50), QRect(0, 0, 50, 50), false},
         QSize(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScreenFit::workArea(c.screen, allowance), c.expected);
    }
}
