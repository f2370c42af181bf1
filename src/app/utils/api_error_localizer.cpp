/*
 * Reduces a server error text to a bare key and swaps it for Hebrew from one fixed table. Matching
 * goes from strict to loose: the exact text, its lower-case form, then a key found anywhere inside
 * it. The first success returns, so a looser step cannot override a stricter one.
 */
#include "utils/api_error_localizer.h"

#include <QList>
#include <QPair>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kExceptionPrefix = u"Exception: "_s;

// Server texts and their Hebrew, in the order the contained-key search
// tries them.
const QList<QPair<QString, QString>> &exactTable()
{
    static const QList<QPair<QString, QString>> table = {
        {u"Excel import module not loaded"_s, u"מודול ייבוא אקסל לא נטען בשרת"_s},
        {u"import_unavailable"_s, u"ייבוא לא זמין"_s},
        {u"Phone number not available"_s, u"מספר טלפון לא זמין"_s},
        {u"invitation ID and resolution required"_s, u"חסרים פרטי הזמנה"_s},
        {u"Failed to save receipt image"_s, u"שמירת תמונת קבלה נכשלה"_s},
        {u"missing_params"_s, u"חסרים פרמטרים בבקשה"_s},
        {u"no_file"_s, u"לא נבחר קובץ"_s},
        {u"invalid_file"_s, u"קובץ לא תקין"_s},
        {u"missing_store"_s, u"מזהה מעון חסר"_s},
    };
    return table;
}

// The result points into the static table, so it stays valid after the return; null means no key
// equals the text, case included.
const QString *lookUp(const QString &key)
{
    for (const auto &[server, hebrew] : exactTable()) {
        if (server == key)
            return &hebrew;
    }
    return nullptr;
}

} // namespace

bool ApiErrorLocalizer::hasHebrew(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x0590 && c.unicode() <= 0x05FF)
            return true;
    }
    return false;
}

bool ApiErrorLocalizer::looksLikeExceptionWrapper(const QString &text)
{
    return text.startsWith(kExceptionPrefix);
}

QString ApiErrorLocalizer::localize(const QString &text)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return s;
    // Dropped before the lookups, which compare whole texts: "Exception: no_file" must become
    // "no_file" to match.
    if (looksLikeExceptionWrapper(s))
        s = s.mid(kExceptionPrefix.size()).trimmed();
    if (hasHebrew(s))
        return s;
    if (const QString *hit = lookUp(s))
        return *hit;
    const QString lower = s.toLower();
    if (const QString *hit = lookUp(lower))
        return *hit;
    // The earliest row wins when a text holds several keys; "Upload failed: NO_FILE" in lower case
    // contains "no_file" and gets that row's Hebrew.
    for (const auto &[server, hebrew] : exactTable()) {
        if (lower.contains(server.toLower()))
            return hebrew;
    }
    return u"שגיאה: "_s + s;
}

} // namespace nuvela
