#pragma once

#include <QLocale>
#include <QString>

// The owner's language for this application's texts and for Qt's own (the buttons of its
// dialogs). English is the base: its catalogue holds the plural forms, and a language without
// a catalogue of its own keeps the English texts.
namespace Translations {

// Where the application's compiled catalogues are: embedded in the program.
inline const QString catalogueDirectory = QStringLiteral(":/i18n");

// Installs the catalogues for the locale into the running application; true when the
// application has one for the locale's language (English included).
bool install(const QLocale& locale = QLocale::system(),
             const QString& directory = catalogueDirectory);

// While one lives, every text this thread translates comes out in English, plurals included,
// and hours and numbers as the United States write them: for what scripts read, whatever the
// owner's language. Main thread only: the default locale is the process's.
class EnglishScope {
public:
    EnglishScope();
    ~EnglishScope();
    EnglishScope(const EnglishScope&) = delete;
    EnglishScope& operator=(const EnglishScope&) = delete;

private:
    QLocale m_previous;
};

} // namespace Translations
