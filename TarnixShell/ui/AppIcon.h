#pragma once

#include "platform/DesktopNotifier.h"

#include <QIcon>
#include <QImage>

// The application's icon: the brand mark in white on a rounded tile of the accent colour,
// legible on any menu, title bar or task bar.
namespace AppIcon {

QImage image(int size);

// Drawn at the sizes desktops ask for, so none is scaled from another.
QIcon icon();

// For notices: the icon's name where the desktop's icon theme has it (an installation outside
// the theme's folders, as tools/run makes, has none), and the picture itself.
QString themeName();
NoticeImage noticeImage();

} // namespace AppIcon
