#pragma once

// The nine interface languages offered at first run and the locale each
// language code stands for.

#include <QList>
#include <QLocale>
#include <QString>

namespace nuvela {

struct SupportedLanguage {
    QString code;
    QString englishName;
    QString nativeName;
    QString flag;
};

class LanguageHelper {
public:
    // In the order they are offered: he, en, ar, ru, fr, es, am, hu, ro.
    static const QList<SupportedLanguage> &languages();
    // The locale with country for a code; Hebrew (Israel) for any other.
    static QLocale getLocale(const QString &languageCode);
    // The two-letter language code of a locale ("he", "en", …).
    static QString languageCode(const QLocale &locale);
};

} // namespace nuvela
