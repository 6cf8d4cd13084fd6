#include "platform/Translations.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLocale>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Hours, dates, numbers and plurals as the expectations write them, whatever the runner's
    // locale.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(english);
    Translations::install(english);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
