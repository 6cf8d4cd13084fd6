#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {

const QString catalogueName = QStringLiteral("tarnix-shell");

thread_local int englishScopes = 0;

// Asked first: silent unless an English scope is open, then answers every text with the
// English catalogue's form or the source itself.
class EnglishOverride : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        if (englishScopes == 0) return {};
        const QString english = QTranslator::translate(context, source, disambiguation, n);
        return english.isNull() ? QString::fromUtf8(source) : english;
    }

    bool isEmpty() const override { return false; }
};

QPointer<EnglishOverride> englishOverride;

// Installed last, so asked before every catalogue.
void installOverride(const QLocale& english, const QString& directory) {
    if (englishOverride) {
        QCoreApplication::removeTranslator(englishOverride);
    } else {
        englishOverride = new EnglishOverride(QCoreApplication::instance());
        // Without its catalogue the sources answer, plurals in their "(s)" form.
        [[maybe_unused]] const bool loaded =
            englishOverride->load(english, catalogueName, QStringLiteral("_"), directory);
    }
    QCoreApplication::installTranslator(englishOverride);
}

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
    const bool own =
        locale.language() == QLocale::English || installCatalogue(locale, catalogueName, directory);
    installOverride(english, directory);
    return locale.language() == QLocale::English ? base : own;
}

Translations::EnglishScope::EnglishScope() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ++englishScopes;
}

Translations::EnglishScope::~EnglishScope() {
    --englishScopes;
    QLocale::setDefault(m_previous);
}
