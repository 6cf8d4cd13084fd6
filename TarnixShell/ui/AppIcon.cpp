/*
 * Draws the application icon in code and hands it out as an image, a multi-size QIcon or raw
 * pixels for a notice. Each form starts from image(), which scales the tile and the mark with the
 * requested size.
 */
#include "ui/AppIcon.h"

#include "ui/AppIdentity.h"
#include "ui/Brand.h"
#include "ui/BrandMark.h"

#include <QPainter>

namespace {

const int iconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// Notification servers show their images at up to 48 px, twice that on a dense screen.
constexpr int noticeImageSize = 96;

} // namespace

QImage AppIcon::image(int size) {
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A fixed white palette, not the current one, keeps the tile the same under light and dark
    // themes.
    painter.setBrush(Brand::accent(QPalette(Qt::white)));
    painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
    const double inset = size * 0.18;
    painter.translate(inset, inset);
    BrandMark::paint(painter, size - 2 * inset,
                     BrandMark::Style{Qt::white, std::nullopt, 1.0, false, std::nullopt});
    painter.end();
    return icon;
}

QIcon AppIcon::icon() {
    QIcon icon;
    for (const int size : iconSizes)
        icon.addPixmap(QPixmap::fromImage(image(size)));
    return icon;
}

QString AppIcon::themeName() {
    return QIcon::hasThemeIcon(AppIdentity::desktopFileName) ? AppIdentity::desktopFileName
                                                             : QString();
}

NoticeImage AppIcon::noticeImage() {
    const QImage rgba = image(noticeImageSize).convertToFormat(QImage::Format_RGBA8888);
    // The byte array copies the pixels, so they outlive the local image. At 96 px a row takes 96 *
    // 4 = 384 bytes.
    return {rgba.width(), rgba.height(), static_cast<int>(rgba.bytesPerLine()),
            QByteArray(reinterpret_cast<const char*>(rgba.constBits()),
                       static_cast<qsizetype>(rgba.sizeInBytes()))};
}
