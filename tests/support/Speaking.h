#pragma once

#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

// The owner's language and locale for one test's lifetime: its catalogues, its hours, dates and
// numbers. Back to the test main's English afterwards, so no other test reads a language it did
// not ask for.
class Speaking {
public:
    explicit Speaking(const QLocale& locale) {
        QLocale::setDefault(locale);
        found = Translations::install(locale);
    }
    ~Speaking() {
        for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QLocale::setDefault(english);
        Translations::install(english);
    }
    Speaking(const Speaking&) = delete;
    Speaking& operator=(const Speaking&) = delete;

    // Whether the application ships a catalogue for the locale's language.
    bool found = false;
};
