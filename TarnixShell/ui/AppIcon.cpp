/*
 * Draws the application icon in code, a rounded square in the accent colour with the white brand
 * mark on it, afresh for each listed size instead of scaling one image.
 */
#include "ui/AppIcon.h"

#include "ui/Brand.h"
#include "ui/BrandMark.h"

#include <QPainter>

namespace {

const int iconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

} // namespace

QImage AppIcon::image(int size) {
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Brand::accent(QPalette(Qt::white)));
    painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
    // Leaves 18 % free on each side: at size 100 the mark starts at 18 and is 64 wide.
    const double inset = size * 0.18;
    painter.translate(inset, inset);
    BrandMark::paint(painter, size - 2 * inset,
                     BrandMark::Style{Qt::white, std::nullopt, 1.0, false});
    painter.end();
    return icon;
}

QIcon AppIcon::icon() {
    QIcon icon;
    for (const int size : iconSizes)
        icon.addPixmap(QPixmap::fromImage(image(size)));
    return icon;
}
