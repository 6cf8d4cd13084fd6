#pragma once

#include <QIcon>
#include <QImage>

// The application's icon: the brand mark in white on a rounded tile of the accent colour,
// legible on any menu, title bar or task bar.
namespace AppIcon {

QImage image(int size);

// Drawn at the sizes desktops ask for, so none is scaled from another.
QIcon icon();

} // namespace AppIcon
