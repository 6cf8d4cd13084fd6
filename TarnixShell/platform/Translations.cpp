#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

const QString catalogueName = QStringLiteral("tarnix-shell");

bool installCatalogue(const QLocale& locale, const QString& name, const QString& directory) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(locale, name, QStringLiteral("_"), directory) &&
        QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    return false;
}

} // namespace

bool Translations::install(const QLocale& locale, const QString& directory) {
    // Installed first, so asked last: the locale's own catalogue answers before it.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const bool base = installCatalogue(english, catalogueName, directory);
    installCatalogue(locale, QStringLiteral("qtbase"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (locale.language() == QLocale::English) return base;
    return installCatalogue(locale, catalogueName, directory);
}
