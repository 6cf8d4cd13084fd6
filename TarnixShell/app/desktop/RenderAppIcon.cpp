// Build-time tool: renders the brand mark as the application icon for the desktop's menus.
#include "ui/Brand.h"
#include "ui/BrandMark.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SIZE OUTPUT.png\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int size = QByteArray(argv[1]).toInt();
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    // A rounded tile in the accent colour with the mark in white, legible on any menu.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Brand::accent(QPalette(Qt::white)));
    painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
    const double inset = size * 0.18;
    painter.translate(inset, inset);
    BrandMark::paint(painter, size - 2 * inset, BrandMark::Style{Qt::white, std::nullopt, 1.0, false});
    painter.end();
    return icon.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
