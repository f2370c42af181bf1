/*
 * Finds the compiled-in table for a locale and reads single texts out of it. A locale is first
 * reduced to a two-letter language code, which is matched against one fixed list of code and table
 * pairs; support check, lookup and the list of codes all rest on that list. The resulting object
 * holds just the code and a pointer to the table, and each text is fetched by using its key as an
 * array index.
 */
#include "l10n/app_localizations.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Pairs a code with the address of its table. The table is not owned: it has static storage, so
// the pointer stays good in every AppLocalizations made from it.
struct Language {
    QString code;
    const AppLocalizations::Table *table;
};

// The single source for which languages exist. A new language needs its entry here, and the order
// here is the order supportedLanguages() reports. The list is built on the first call and then
// shared by reference.
const QList<Language> &languages()
{
    static const QList<Language> list{
        {u"am"_s, &l10n::kAmharic},   {u"ar"_s, &l10n::kArabic},   {u"en"_s, &l10n::kEnglish},
        {u"es"_s, &l10n::kSpanish},   {u"fr"_s, &l10n::kFrench},   {u"he"_s, &l10n::kHebrew},
        {u"hu"_s, &l10n::kHungarian}, {u"ro"_s, &l10n::kRomanian}, {u"ru"_s, &l10n::kRussian},
    };
    return list;
}

// Asking for ISO 639 part 1 alone keeps the result to two-letter codes, the form used in
// languages(). A language without such a code gives an empty string, which matches no entry and so
// counts as unsupported.
QString languageCodeOf(const QLocale &locale)
{
    return QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
}

} // namespace

const QStringList &AppLocalizations::supportedLanguages()
{
    // Filled once from languages(), so the codes offered cannot drift from the tables that
    // lookup() can find.
    static const QStringList codes = [] {
        QStringList out;
        for (const Language &language : languages())
            out << language.code;
        return out;
    }();
    return codes;
}

// Reduces the locale with the same helper as lookup(), so a true result here means lookup() will
// not throw for that locale.
bool AppLocalizations::isSupported(const QLocale &locale)
{
    return supportedLanguages().contains(languageCodeOf(locale));
}

// The match is on the language code only: fr_CA becomes "fr" and gets the French table. Callers
// holding an arbitrary locale should ask isSupported() first or be ready for the exception.
AppLocalizations AppLocalizations::lookup(const QLocale &locale)
{
    const QString code = languageCodeOf(locale);
    for (const Language &language : languages()) {
        if (language.code == code)
            return AppLocalizations(language.code, language.table);
    }
    // Reached when no entry matched. The message carries the full locale name, not just the code,
    // to show which locale was asked for.
    throw UnsupportedLocale("AppLocalizations.lookup() was called with an unsupported locale \""
                            + locale.name().toStdString() + "\": the localisation table could not be loaded for it.");
}

AppLocalizations AppLocalizations::current()
{
    // A default-constructed QLocale takes the default set at that moment. Nothing is cached, so a
    // later call follows a changed default, while an object obtained earlier keeps its old table.
    const QLocale locale;
    if (isSupported(locale))
        return lookup(locale);
    // Checking before lookup() keeps this method from throwing for an unsupported language; Hebrew
    // is used instead, and languageCode() then reports "he", not the locale's own code.
    return AppLocalizations(u"he"_s, &l10n::kHebrew);
}

// Uses the key's position in the enum as the index into the table, so the enum and all the tables
// must keep the same order.
QString AppLocalizations::text(Key key) const
{
    const int index = static_cast<int>(key);
    // Key::count itself converts to kKeyCount, one past the last text, and gives an empty string
    // here instead of a read outside the array.
    if (index < 0 || index >= kKeyCount)
        return {};
    // Each table entry is a zero-terminated UTF-16 literal, so no length is passed; every call
    // builds a new QString from it.
    return QString::fromUtf16((*m_table)[static_cast<size_t>(index)]);
}

} // namespace nuvela
