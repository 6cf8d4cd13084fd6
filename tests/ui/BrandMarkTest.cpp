/*
 * Checks the drawn mark by sampling single pixels. The geometry tests draw it at 102 points, where
 * probes can be given in the mark's own units, and at several pixel ratios, so an edge that moves
 * turns a probe from ink to transparent or back. The last tests check which dot and cut each icon
 * state gets, and which brand colours a light and a dark palette select.
 */
#include "ui/BrandMark.h"

#include "ui/Brand.h"

#include <gtest/gtest.h>
#include <QPainter>

namespace {

const QColor ink(0x20, 0x40, 0x60);
const QColor dot(0x00, 0xC0, 0x00);

// At 102 points one unit of the mark's 100-unit square is one point, so unit (x, y) sits at
// point (x + 1, y + 1).
constexpr double size = 102;

// Takes a position in points and truncates to the pixel that holds it: at ratio 4, (98.5, 3.5) is
// pixel (394, 14).
QColor at(const QImage& image, double x, double y) {
    const double ratio = image.devicePixelRatio();
    return image.pixelColor(int(x * ratio), int(y * ratio));
}

// Alpha alone decides, since a fully transparent pixel shows nothing of its colour.
bool clear(const QColor& c) {
    return c.alpha() == 0;
}

} // namespace

TEST(BrandMark, FrameHoleAndBevelledCorner) {
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage image = BrandMark::image(size, ratio, {ink, {}, 1.0, false});
        EXPECT_EQ(image.width(), int(size * ratio));
        EXPECT_EQ(image.devicePixelRatio(), ratio);
        struct Probe {
            const char* name;
            double unitX, unitY;
            bool inked;
        };
        // On the diagonal the four bevel probes bracket two edges. The inner one lies between x +
        // y = 128, which is clear, and 150, which is inked; the outer one between 164, inked, and
        // 190, clear.
        const Probe probes[] = {
            {"left bar", 10, 50, true},
            {"top bar", 50, 10, true},
            {"bottom bar", 50, 90, true},
            {"right bar", 90, 40, true},
            {"top-left corner", 1, 1, true},
            {"hole centre", 50, 50, false},
            {"hole by the inner bevel", 64, 64, false},
            {"frame at the inner bevel", 75, 75, true},
            {"outside the outer bevel", 95, 95, false},
            {"frame inside the outer bevel", 82, 82, true},
        };
        for (const auto& p : probes) {
            SCOPED_TRACE(p.name);
            // One point for the inset and half a point to reach the middle of the unit. Unit (10,
            // 50) becomes point (11.5, 51.5), which is pixel (11, 51) at ratio 1 and (23, 103) at
            // ratio 2.
            const QColor c = at(image, p.unitX + 1.5, p.unitY + 1.5);
            if (p.inked)
                EXPECT_EQ(c, ink);
            else
                EXPECT_TRUE(clear(c));
        }
        EXPECT_TRUE(clear(at(image, 0.5, 50))) << "inset by one point";
        EXPECT_TRUE(clear(at(image, 50, size - 0.5))) << "inset by one point";
    }
}

TEST(BrandMark, CutErasesASlashFromBottomLeftToTopRight) {
    const QImage plain = BrandMark::image(size, 1, {ink, {}, 1.0, false});
    const QImage cut = BrandMark::image(size, 1, {ink, {}, 1.0, true});
    // On the line x + y = size, through the left and the top bar.
    for (const auto& [x, y] : {std::pair{16.5, 85.5}, std::pair{85.5, 16.5}}) {
        // The uncut mark has ink here, so a clear pixel in the other image is the work of the
        // slash.
        EXPECT_EQ(at(plain, x, y), ink);
        EXPECT_TRUE(clear(at(cut, x, y)));
    }
    // The slash is 0.16 * size wide: far enough from the line the frame stays.
    EXPECT_EQ(at(cut, 11.5, 50.5), ink);
    // Both probes lie on x + y = 62, about 28.3 points from the line, well beyond the slash's half
    // width of 8.16.
    EXPECT_EQ(at(cut, 50.5, 11.5), ink);
}

TEST(BrandMark, DotSitsInTheTopRightCornerAtItsScale) {
    // Four pixels a point, so probes can stand just inside and just outside the circle.
    const QImage full = BrandMark::image(size, 4, {ink, dot, 1.0, false});
    // Radius 3, 0.5 points from the top and right edges: centre (98.5, 3.5).
    EXPECT_EQ(at(full, 98.5, 3.5), dot);
    // 2.5 points from the centre, inside the radius of 3; the next probe is 3.4 away and outside.
    EXPECT_EQ(at(full, 96.0, 3.5), dot);
    EXPECT_EQ(at(full, 95.1, 3.5), ink) << "left of the circle the mark shows";
    // About 1.5 points from this centre, but 1.95 from the centre of the reduced dot, whose radius
    // is 1.65. The same point is therefore dot here and ink below.
    EXPECT_EQ(at(full, 97.9, 2.15), dot);
    EXPECT_EQ(at(full, 50.5, 10.5), ink);

    const QImage reduced = BrandMark::image(size, 4, {ink, dot, 0.55, false});
    // Radius 1.65: centre (99.85, 2.15).
    EXPECT_EQ(at(reduced, 99.85, 2.15), dot);
    EXPECT_EQ(at(reduced, 98.6, 2.15), dot);
    EXPECT_EQ(at(reduced, 97.9, 2.15), ink);

    // The dot does not shrink with the mark: with a radius of 3 its centre is 18 - 0.5 - 3 = 14.5
    // across and 3.5 down.
    const QImage small = BrandMark::image(18, 2, {ink, dot, 1.0, false});
    EXPECT_EQ(small.width(), 36);
    EXPECT_EQ(at(small, 14.5, 3.5), dot);
    EXPECT_TRUE(clear(at(small, 16.2, 16.2))) << "bevelled corner";
    EXPECT_EQ(at(small, 2.5, 9.0), ink);
}

TEST(BrandMark, StatusIconsFollowTheStateTable) {
    struct Case {
        IconState state;
        bool phase;
        StatusIcon expected;
        const char* description;
    };
    using Dot = StatusIcon::Dot;
    // Serving is listed in both phases, as its dot changes between scale 1.0 and 0.66. Paused has
    // no dot and is told by the cut.
    const Case cases[] = {
        {IconState::plain, true, {Dot::none, 1.0, false}, "Tarnix"},
        {IconState::serving, true, {Dot::green, 1.0, false}, "Tarnix — status"},
        {IconState::serving, false, {Dot::green, 0.66, false}, "Tarnix — status"},
        {IconState::alert, false, {Dot::red, 0.55, false}, "Tarnix — status"},
        {IconState::attention, false, {Dot::yellow, 0.6, false}, "Tarnix — status"},
        {IconState::paused, false, {Dot::none, 1.0, true}, "Tarnix"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        const StatusIcon icon = StatusIcon::forState(c.state, c.phase);
        EXPECT_EQ(icon, c.expected);
        EXPECT_EQ(icon.accessibilityDescription(), QString::fromUtf8(c.description));
    }
    // Drawn in the other phase than the table's alert row. At scale 0.55 the dot would be centred
    // on (15.85, 2.15) with radius 1.65, and the middle of pixel (14, 3) is 1.9 away.
    const QIcon rendered = BrandMark::statusIcon(StatusIcon::forState(IconState::alert, true), ink);
    const QImage image = rendered.pixmap(QSize(18, 18), 1.0).toImage();
    EXPECT_EQ(image.pixelColor(14, 3), BrandMark::dotColour(Dot::red));
}

// Nothing but the Window colour is set on each palette, so that role decides between the light and
// the dark set.
TEST(Brand, ColoursFollowThePaletteLightness) {
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xEE, 0xEE, 0xEE));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x22, 0x22, 0x22));
    EXPECT_EQ(Brand::surface(light), QColor(0xFC, 0xF9, 0xF6));
    EXPECT_EQ(Brand::surface(dark), QColor(0x1C, 0x19, 0x17));
    EXPECT_EQ(Brand::mark(light), QColor(0xAD, 0x7F, 0x58));
    EXPECT_EQ(Brand::mark(dark), QColor(0xCA, 0xA0, 0x7A));
    EXPECT_EQ(Brand::accent(dark), QColor(0xAE, 0x8C, 0x7E));
    EXPECT_EQ(Brand::accentText(light), QColor(0x7D, 0x5E, 0x54));
    EXPECT_EQ(Brand::success(dark), QColor(0x73, 0xC0, 0x88));
    EXPECT_EQ(Brand::surface(light).alpha(), 255);
}
