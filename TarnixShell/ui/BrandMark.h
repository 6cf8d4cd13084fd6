#pragma once

#include "core/menubar/StatusIcon.h"

#include <optional>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainterPath>
#include <QPalette>
#include <QRectF>

class QPainter;

// The brand mark: a square frame with a bevelled corner, optionally slashed through (paused)
// and with a status dot in its top-right corner. Vector-drawn, so it is sharp at any size and
// device pixel ratio.
namespace BrandMark {

struct Style {
    QColor ink;                // the mark itself
    std::optional<QColor> dot; // the status dot, drawn over the mark
    double pulse = 1.0;        // dot scale: radius 3 points at 1.0
    bool cut = false;          // erase a slash through the mark
    // Drawn around the mark and the dot, so they read on a panel of any colour.
    std::optional<QColor> outline;
};

// The mark's outline in a square of `size` points, slashed through when `cut`.
QPainterPath shape(double size, bool cut);
// Where the status dot sits, if the style has one.
std::optional<QRectF> dotRect(double size, const Style& style);

// Draws into a square of `size` points whose top-left corner is the painter's origin.
void paint(QPainter& painter, double size, const Style& style);

QImage image(double pointSize, double devicePixelRatio, const Style& style);

// The menu-bar icon for one status: template images (no dot) use `ink`, the panel's text
// colour; the dotted ones draw the mark in the same label colour next to the coloured dot.
QIcon statusIcon(const StatusIcon& icon, const QColor& ink,
                 std::optional<QColor> outline = std::nullopt);
Style statusStyle(const StatusIcon& icon, const QColor& ink, std::optional<QColor> outline);

QColor dotColour(StatusIcon::Dot dot);

// The ink of the tray mark on a panel painted in the theme's window colour: the theme's text
// colour where it reads there, else black or white, whichever reads better.
QColor panelInk(const QPalette& palette);

} // namespace BrandMark
