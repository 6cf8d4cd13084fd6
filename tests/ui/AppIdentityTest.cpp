/*
 * Holds the running application to its desktop entry: after apply(), the application name, desktop
 * file name and icon must agree with the entry's lines, and new windows must inherit that icon.
 */
#include "ui/AppIdentity.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace {

QString entryValue(const QString& key) {
    QFile entry(QStringLiteral(TARNIX_DESKTOP_ENTRY));
    // A marker instead of an empty string, so an unreadable entry cannot equal a name that was
    // never set.
    if (!entry.open(QIODevice::ReadOnly)) return QStringLiteral("<no desktop entry>");
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(u'\n'))
        if (line.startsWith(key + u'=')) return line.mid(key.size() + 1);
    return {};
}

} // namespace

TEST(AppIdentity, WindowsCarryTheClassAndNameTheDesktopEntryExpects) {
    const QString savedName = QCoreApplication::applicationName();
    AppIdentity::apply();
    // Qt's X11 window class is the application name.
    EXPECT_EQ(QCoreApplication::applicationName(), entryValue(QStringLiteral("StartupWMClass")));
    EXPECT_EQ(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"),
              QFileInfo(QStringLiteral(TARNIX_DESKTOP_ENTRY)).fileName());
    EXPECT_EQ(entryValue(QStringLiteral("Icon")), QGuiApplication::desktopFileName());

    const QIcon icon = QApplication::windowIcon();
    for (const int size : {16, 32, 48, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
    }
    QWidget window;
    QDialog dialog;
    // Copies of one QIcon share a cache key, so equal keys mean the window inherited this icon.
    EXPECT_EQ(window.windowIcon().cacheKey(), icon.cacheKey());
    EXPECT_EQ(dialog.windowIcon().cacheKey(), icon.cacheKey());
    // The name is process-wide; later tests get the old one back.
    QCoreApplication::setApplicationName(savedName);
}
