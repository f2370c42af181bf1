/*
 * Offers the fixed choice of interface languages and translates between a short language code and
 * a QLocale. The two lists are separate but share their codes: a language added to the first also
 * needs a row in the second, or choosing it would yield the Hebrew locale. For the listed
 * languages the two conversions are inverse, so "fr" becomes fr_FR and fr_FR gives "fr" again.
 */
#include "l10n/language_helper.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

const QList<SupportedLanguage> &LanguageHelper::languages()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid and callers share one list. Each row fills the struct by position: code, English
    // name, native name, flag.
    static const QList<SupportedLanguage> list{
        {u"he"_s, u"Hebrew"_s, u"עברית"_s, u"🇮🇱"_s},    {u"en"_s, u"English"_s, u"English"_s, u"🇺🇸"_s},
        {u"ar"_s, u"Arabic"_s, u"العربية"_s, u"🇸🇦"_s},  {u"ru"_s, u"Russian"_s, u"Русский"_s, u"🇷🇺"_s},
        {u"fr"_s, u"French"_s, u"Français"_s, u"🇫🇷"_s}, {u"es"_s, u"Spanish"_s, u"Español"_s, u"🇪🇸"_s},
        {u"am"_s, u"Amharic"_s, u"አማርኛ"_s, u"🇪🇹"_s},    {u"hu"_s, u"Hungarian"_s, u"Magyar"_s, u"🇭🇺"_s},
        {u"ro"_s, u"Romanian"_s, u"Română"_s, u"🇷🇴"_s},
    };
    return list;
}

QLocale LanguageHelper::getLocale(const QString &languageCode)
{
    static const QList<std::pair<QString, QString>> locales{
        {u"he"_s, u"he_IL"_s}, {u"en"_s, u"en_US"_s}, {u"ar"_s, u"ar_SA"_s},
        {u"ru"_s, u"ru_RU"_s}, {u"fr"_s, u"fr_FR"_s}, {u"es"_s, u"es_ES"_s},
        {u"am"_s, u"am_ET"_s}, {u"hu"_s, u"hu_HU"_s}, {u"ro"_s, u"ro_RO"_s},
    };
    // The comparison is exact and case-sensitive: "fr" finds fr_FR, while "FR", "fr_FR" or an
    // empty code match no row and end at the fallback below.
    for (const auto &[code, name] : locales) {
        if (code == languageCode)
            return QLocale(name);
    }
    return QLocale(u"he_IL"_s);
}

QString LanguageHelper::languageCode(const QLocale &locale)
{
    // The country is dropped, so fr_FR and fr_CA both give "fr". Asking for ISO 639 part 1 limits
    // the answer to two-letter codes; a language that has none gives an empty string.
    return QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
}

} // namespace nuvela
