/*
 * Each named colour hands a light and a dark value to one resolver, which chooses by the lightness
 * of the palette's window colour. A widget that passes its own palette therefore gets colours
 * matching its own background.
 */
#include "ui/Brand.h"

#include <QGuiApplication>

QColor Brand::mark(const QPalette& palette) {
    return dyn(0xAD7F58, 0xCAA07A, palette);
}
QColor Brand::accent(const QPalette& palette) {
    return dyn(0xA18072, 0xAE8C7E, palette);
}
QColor Brand::accentText(const QPalette& palette) {
    return dyn(0x7D5E54, 0xD4B3A5, palette);
}
QColor Brand::surface(const QPalette& palette) {
    return dyn(0xFCF9F6, 0x1C1917, palette);
}
QColor Brand::success(const QPalette& palette) {
    return dyn(0x3F8F54, 0x73C088, palette);
}

// A window colour in the darker half counts as a dark appearance; anything else is light.
bool Brand::isDark(const QPalette& palette) {
    // Lightness runs from 0 to 255, so 127 is dark and 128 is light.
    return palette.color(QPalette::Window).lightness() < 128;
}

QPalette Brand::currentPalette() {
    return QGuiApplication::palette();
}

QColor Brand::dyn(QRgb light, QRgb dark, const QPalette& palette) {
    const QRgb value = isDark(palette) ? dark : light;
    return QColor(qRed(value), qGreen(value), qBlue(value));
}
