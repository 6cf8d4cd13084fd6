/*
 * Checks that the application and its desktop entry agree on window class, entry file name and
 * icon name, and that a theme icon is named only when the theme can supply it. The first test
 * compares Qt's application-wide values, set by AppIdentity::apply(), with lines read from the
 * entry file. The second builds a small icon theme on disk and switches Qt's search path between
 * an empty folder and that theme. Both change process-wide Qt state, so they put back the values
 * they saved as their last step.
 */
#include "ui/AppIdentity.h"

#include "ui/AppIcon.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// Returns the text after the first line that starts with the key and an equals sign: for Icon=abc
// the key has 4 characters, so mid(5) gives abc. An unreadable file yields a marker text, while a
// missing key yields a null string, which compares equal to an empty one.
QString entryValue(const QString& key) {
    QFile entry(QStringLiteral(TARNIX_DESKTOP_ENTRY));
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
    // A widget with no icon of its own reports the application's, so equal cache keys show that
    // neither window has to set one.
    EXPECT_EQ(window.windowIcon().cacheKey(), icon.cacheKey());
    EXPECT_EQ(dialog.windowIcon().cacheKey(), icon.cacheKey());
    QCoreApplication::setApplicationName(savedName);
}

// A notice names the icon only where the desktop's icon theme has it (an install outside the
// theme's folders, as tools/run makes, has none), and always carries the picture itself.
TEST(AppIdentity, NoticesNameTheIconOnlyWhereTheThemeHasIt) {
    const QStringList savedPaths = QIcon::themeSearchPaths();
    const QString savedTheme = QIcon::themeName();
    QTemporaryDir installed, elsewhere;
    const QString apps = installed.filePath("hicolor/48x48/apps");
    ASSERT_TRUE(QDir().mkpath(apps));
    QFile index(installed.filePath("hicolor/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // Qt searches the folders the index lists, so the path here must match the one created above.
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                "[48x48/apps]\nSize=48\nType=Fixed\n");
    index.close();
    ASSERT_TRUE(AppIcon::image(48).save(apps + "/dev.tarnix.Shell.png"));
    QIcon::setThemeName(QStringLiteral("hicolor"));

    QIcon::setThemeSearchPaths({elsewhere.path()});
    EXPECT_EQ(AppIcon::themeName(), "") << "not in the theme's folders";
    QIcon::setThemeSearchPaths({installed.path()});
    EXPECT_EQ(AppIcon::themeName(), "dev.tarnix.Shell");

    const NoticeImage image = AppIcon::noticeImage();
    EXPECT_GE(image.width, 48);
    EXPECT_EQ(image.height, image.width);
    EXPECT_EQ(image.rowStride, image.width * 4);
    EXPECT_EQ(image.rgba.size(), image.rowStride * image.height);
    // The tile's middle is opaque: the picture is drawn, not blank.
    const qsizetype middle = (image.height / 2) * image.rowStride + (image.width / 2) * 4;
    // Four bytes a pixel with alpha last: at 48 pixels a side the middle pixel starts at 24 * 192
    // + 24 * 4 = 4704, and its alpha is byte 4707.
    EXPECT_EQ(static_cast<uchar>(image.rgba.at(middle + 3)), 255);

    QIcon::setThemeSearchPaths(savedPaths);
    QIcon::setThemeName(savedTheme);
}
