#pragma once

#include <QString>

// The names the desktop knows the application by. On X11 the window class is the application
// name, which the desktop entry repeats as StartupWMClass; on Wayland the app id is the
// desktop file name. Every window carries the application's icon.
namespace AppIdentity {

inline const QString applicationName = QStringLiteral("Tarnix");
inline const QString desktopFileName = QStringLiteral("dev.tarnix.Shell");

// Without a QGuiApplication (no display) only the name is set.
void apply();

} // namespace AppIdentity
