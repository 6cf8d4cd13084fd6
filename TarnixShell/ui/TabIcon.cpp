/*
 * Supplies a tab's icon from the desktop theme, with a line drawing as the fallback. icon() maps
 * the symbol to a theme name and passes the result of drawn() along with it. The draw helpers use
 * a 32 by 32 grid and rely on the pen and scale that drawn() sets first.
 */
#include "ui/TabIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace {

QString themeName(TabIcon::Symbol symbol) {
    switch (symbol) {
    case TabIcon::Symbol::gauge:
        return QStringLiteral("utilities-system-monitor");
    case TabIcon::Symbol::cpu:
        return QStringLiteral("cpu");
    case TabIcon::Symbol::gear:
        return QStringLiteral("preferences-system");
    case TabIcon::Symbol::info:
        return QStringLiteral("help-about");
    }
    return {};
}

void drawGauge(QPainter& p) {
    // Arc angles are in sixteenths of a degree, so 180 * 16 is a half turn, here the upper half.
    // The circle's centre, (16, 18), is also where the needle starts.
    p.drawArc(QRectF(4, 6, 24, 24), 0, 180 * 16);
    p.drawLine(QPointF(16, 18), QPointF(23, 11));
    p.drawEllipse(QPointF(16, 18), 1.5, 1.5);
}

void drawCpu(QPainter& p) {
    p.drawRoundedRect(QRectF(8, 8, 16, 16), 2, 2);
    p.drawRect(QRectF(12.5, 12.5, 7, 7));
    for (int i = 0; i < 3; ++i) {
        // Gives 11.5, 16 and 20.5, evenly spaced about the centre line.
        const double at = 11.5 + i * 4.5;
        p.drawLine(QPointF(at, 4), QPointF(at, 8));
        p.drawLine(QPointF(at, 24), QPointF(at, 28));
        p.drawLine(QPointF(4, at), QPointF(8, at));
        p.drawLine(QPointF(24, at), QPointF(28, at));
    }
}

void drawGear(QPainter& p) {
    for (int i = 0; i < 8; ++i) {
        // Eight teeth 45 degrees apart, each from radius 8 to 12; the first runs from (24, 16) to
        // (28, 16).
        const double angle = i * M_PI / 4;
        p.drawLine(QPointF(16 + 8 * qCos(angle), 16 + 8 * qSin(angle)),
                   QPointF(16 + 12 * qCos(angle), 16 + 12 * qSin(angle)));
    }
    p.drawEllipse(QPointF(16, 16), 8, 8);
    p.drawEllipse(QPointF(16, 16), 3, 3);
}

void drawInfo(QPainter& p) {
    p.drawEllipse(QPointF(16, 16), 12, 12);
    p.drawLine(QPointF(16, 14), QPointF(16, 23));
    // The round pen cap turns this single point into a visible dot.
    p.drawPoint(QPointF(16, 10));
}

} // namespace

QIcon TabIcon::drawn(Symbol symbol, const QColor& ink) {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 32-unit grid onto 64 pixels, so the 2.2 pen draws 4.4 pixels wide.
    painter.scale(2, 2);
    QPen pen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    switch (symbol) {
    case Symbol::gauge:
        drawGauge(painter);
        break;
    case Symbol::cpu:
        drawCpu(painter);
        break;
    case Symbol::gear:
        drawGear(painter);
        break;
    case Symbol::info:
        drawInfo(painter);
        break;
    }
    return QIcon(pixmap);
}

QIcon TabIcon::icon(Symbol symbol, const QColor& ink) {
    // The fallback is an ordinary argument, so it is drawn even when the theme has the icon.
    return QIcon::fromTheme(themeName(symbol), drawn(symbol, ink));
}
