#pragma once

#include <QColor>
#include <QIcon>

// The icons of the main window's tabs: the desktop theme's closest icon, or a small drawn one
// where the theme has none.
namespace TabIcon {

enum class Symbol { gauge, cpu, gear, info };

QIcon icon(Symbol symbol, const QColor& ink);
QIcon drawn(Symbol symbol, const QColor& ink);

} // namespace TabIcon
