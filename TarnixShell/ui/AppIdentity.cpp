/*
 * Sets the application name first, then, only under a GUI application, the desktop file name and
 * window icon.
 */
#include "ui/AppIdentity.h"

#include "ui/AppIcon.h"

#include <QApplication>

void AppIdentity::apply() {
    QCoreApplication::setApplicationName(applicationName);
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QGuiApplication::setDesktopFileName(desktopFileName);
    QApplication::setWindowIcon(AppIcon::icon());
}
