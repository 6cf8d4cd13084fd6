/*
 * Builds the mark as a vector path and paints it, with an optional outline, slash and status dot,
 * into any painter, image or tray icon. statusIcon() turns a status into a Style, image() sets up
 * a pixel buffer for it, and paint() draws it using shape() and dotRect(). Sizes are in points
 * until image() applies the device pixel ratio.
 */
#include "ui/BrandMark.h"

#include "ui/Contrast.h"

#include <algorithm>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>
#include <QPolygonF>
#include <QTransform>

namespace {

// The mark's geometry in a 100-unit square, y pointing down.
QPainterPath markPath() {
    // The second polygon lies inside the first, so the odd-even rule leaves it as a hole whichever
    // way the points run.
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(QPolygonF({{0, 0}, {100, 0}, {100, 70}, {70, 100}, {0, 100}, {0, 0}}));
    path.addPolygon(QPolygonF({{22, 22}, {22, 78}, {55.6, 78}, {78, 55.6}, {78, 22}, {22, 22}}));
    return path;
}

// The display's own status colours.
constexpr QRgb systemGreen = 0x34C759;
constexpr QRgb systemRed = 0xFF3B30;
constexpr QRgb systemYellow = 0xFFCC00;

constexpr double dotRadius = 3;
constexpr double dotMargin = 0.5;
constexpr double markInset = 1;
// In points at the tray's size.
constexpr double outlineWidth = 1;

} // namespace

namespace BrandMark {

QPainterPath shape(double size, bool cut) {
    // Points are scaled first and then shifted, leaving a margin of 1 on each side: at size 20, k
    // is 0.18 and unit 100 lands on 19.
    const double k = (size - 2 * markInset) / 100.0;
    QPainterPath mark = QTransform::fromTranslate(markInset, markInset).scale(k, k).map(markPath());
    if (!cut) return mark;
    // Bottom-left to top-right, with round ends.
    QPainterPath slash;
    slash.moveTo(0.14 * size, 0.86 * size);
    slash.lineTo(0.86 * size, 0.14 * size);
    QPainterPathStroker stroker;
    // At size 20 the slash is 3.2 wide; below about 9.4 the floor of 1.5 takes over. It is
    // subtracted from the path, so the background shows through the gap.
    stroker.setWidth(std::max(0.16 * size, 1.5));
    stroker.setCapStyle(Qt::RoundCap);
    return mark.subtracted(stroker.createStroke(slash)).simplified();
}

std::optional<QRectF> dotRect(double size, const Style& style) {
    if (!style.dot) return std::nullopt;
    const double r = dotRadius * style.pulse;
    // The top and right edges stay put while the pulse changes the radius, so the dot grows
    // towards the lower left. At size 20 and pulse 1 it spans 13.5 to 19.5 across.
    return QRectF(size - 2 * r - dotMargin, dotMargin, 2 * r, 2 * r);
}

void paint(QPainter& painter, double size, const Style& style) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath mark = shape(size, style.cut);
    const std::optional<QRectF> dot = dotRect(size, style);
    if (style.outline) {
        // A stroke twice the width under the fill leaves its outer half as the outline.
        painter.setPen(QPen(*style.outline, 2 * outlineWidth * size / StatusIcon::pointSize,
                            Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(mark);
        if (dot) painter.drawEllipse(*dot);
    }
    painter.fillPath(mark, style.ink);
    if (dot) {
        // Drops the outline's pen, which would otherwise ring the dot again on top of its fill.
        painter.setPen(Qt::NoPen);
        painter.setBrush(*style.dot);
        painter.drawEllipse(*dot);
    }
    painter.restore();
}

QImage image(double pointSize, double devicePixelRatio, const Style& style) {
    // At least one pixel, since a painter cannot open an empty image. 20 points at ratio 1.5 give
    // 30 pixels.
    const int pixels = std::max(1, qRound(pointSize * devicePixelRatio));
    QImage result(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that paint() can work in points.
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    paint(painter, pointSize, style);
    return result;
}

QColor dotColour(StatusIcon::Dot dot) {
    switch (dot) {
    case StatusIcon::Dot::green:
        // The constants carry no alpha byte; fromRgb() ignores it and returns an opaque colour.
        return QColor::fromRgb(systemGreen);
    case StatusIcon::Dot::red:
        return QColor::fromRgb(systemRed);
    case StatusIcon::Dot::yellow:
        return QColor::fromRgb(systemYellow);
    case StatusIcon::Dot::none:
        break;
    }
    return {};
}

QColor panelInk(const QPalette& palette) {
    const QColor panel = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    if (Contrast::ratio(text, panel) >= Contrast::legibleMark) return text;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return Contrast::ratio(black, panel) >= Contrast::ratio(white, panel) ? black : white;
}

Style statusStyle(const StatusIcon& icon, const QColor& ink, std::optional<QColor> outline) {
    Style style;
    style.ink = ink;
    style.outline = outline;
    style.pulse = icon.dotScale;
    style.cut = icon.cut;
    // A template icon leaves the dot unset, and dotRect() then returns nothing.
    if (!icon.isTemplate()) style.dot = dotColour(icon.dot);
    return style;
}

QIcon statusIcon(const StatusIcon& icon, const QColor& ink, std::optional<QColor> outline) {
    const Style style = statusStyle(icon, ink, outline);
    QIcon result;
    for (const double ratio : {1.0, 2.0})
        result.addPixmap(QPixmap::fromImage(image(StatusIcon::pointSize, ratio, style)));
    return result;
}

} // namespace BrandMark
