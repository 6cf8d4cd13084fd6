#include "platform/Translations.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTranslator>

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);

// Back to what the test main installed, so no other test reads a language it did not ask for.
void restoreEnglish() {
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    Translations::install(english);
}

QString modelsServed(int count) {
    return QCoreApplication::translate(
        "WelcomeView", "Serving %n model(s). Add more or pick a bigger one any time.", nullptr,
        count);
}

} // namespace

// The catalogues travel inside the program: each shipped language is found, any other keeps
// the English texts.
TEST(Translations, FindsTheShippedCataloguesInsideTheProgram) {
    const struct {
        QLocale locale;
        bool found;
        const char* quit;
    } cases[] = {
        {english, true, "Quit Tarnix"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), true, "Quit Tarnix"},
        {QLocale(QLocale::German, QLocale::Germany), true, "Tarnix beenden"},
        {QLocale(QLocale::German, QLocale::Switzerland), true, "Tarnix beenden"},
        {QLocale(QLocale::French, QLocale::France), true, "Quitter Tarnix"},
        {QLocale(QLocale::Japanese, QLocale::Japan), false, "Quit Tarnix"},
        {QLocale::c(), false, "Quit Tarnix"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(Translations::install(entry.locale), entry.found)
            << qPrintable(entry.locale.name());
        EXPECT_EQ(QCoreApplication::translate("MenuBarController", "Quit Tarnix"), entry.quit)
            << qPrintable(entry.locale.name());
        restoreEnglish();
    }
}

// English is the base under every language: its plural forms answer where the sources write
// "(s)".
TEST(Translations, EnglishPluralsFollowTheCount) {
    restoreEnglish();
    EXPECT_EQ(modelsServed(1), "Serving 1 model. Add more or pick a bigger one any time.");
    EXPECT_EQ(modelsServed(3), "Serving 3 models. Add more or pick a bigger one any time.");
}
