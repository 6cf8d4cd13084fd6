#pragma once

#include <QColor>
#include <QPalette>

// The application's warm palette. Each colour has a light and a dark value and is resolved
// when it is drawn, from the lightness of the palette's window colour at that moment.
class Brand {
public:
    static QColor mark(const QPalette& palette = currentPalette());
    static QColor accent(const QPalette& palette = currentPalette());
    static QColor accentText(const QPalette& palette = currentPalette());
    static QColor surface(const QPalette& palette = currentPalette());
    static QColor success(const QPalette& palette = currentPalette());

    static bool isDark(const QPalette& palette);

private:
    static QPalette currentPalette();
    static QColor dyn(QRgb light, QRgb dark, const QPalette& palette);
};
