#pragma once

#include <QColor>

// Legibility of one colour on another, as the web's accessibility guidelines measure it.
namespace Contrast {

// Relative luminance of an opaque sRGB colour: 0 for black, 1 for white.
double luminance(const QColor& colour);

// From 1 (the same luminance) to 21 (black on white), whichever colour is lighter.
double ratio(const QColor& a, const QColor& b);

// The least ratio at which a graphical mark still reads against its background.
constexpr double legibleMark = 3.0;

} // namespace Contrast
