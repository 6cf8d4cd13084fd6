#include "platform/Translations.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLocale>

// Widget tests need a QApplication; without a display they render offscreen, on a 1280×800
// laptop screen rather than the platform's default 800×600.
int main(int argc, char** argv) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TARNIX_UI_SCREEN);
    QApplication app(argc, argv);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(english);
    Translations::install(english);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
