/*
 * Finds a readable category name for a finance entry. Dedicated label fields are tried first, then
 * the general category fields, and a test for key-like text decides at both stages whether a text
 * can be shown or is really a key. Keys from the general fields go through the fixed table.
 */
#include "utils/labels/finance_labels.h"

#include "utils/json_readers.h"
#include "utils/labels/label_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr LabelRow kLabels[] = {
    {u"children_fees", u"תשלומי הורים"},
    {u"subsidies", u"סבסוד משרד הכלכלה"},
    {u"other_income", u"הכנסות אחרות"},
    {u"customer_orders", u"הזמנות לקוחות"},
    {u"rent_business", u"שכר דירה עסקי"},
    {u"electricity", u"חשמל"},
    {u"water", u"מים"},
    {u"gas", u"גז"},
    {u"internet", u"אינטרנט וטלפון"},
    {u"salaries", u"משכורות עובדים"},
    {u"pension", u"פנסיה לעובדים"},
    {u"bituach_leumi", u"ביטוח לאומי"},
    {u"taxes", u"מיסים (מע\"מ, מס הכנסה)"},
    {u"insurance", u"ביטוח עסק"},
    {u"accountant", u"רואה חשבון"},
    {u"quorvel", u"Quorvel"},
    {u"food_supplies", u"מזון וציוד"},
    {u"maintenance", u"תחזוקה ותיקונים"},
    {u"rent_home", u"שכר דירה (בית)"},
    {u"mortgage", u"משכנתא"},
    {u"food_home", u"מזון (בית)"},
    {u"utilities_home", u"חשבונות בית"},
    {u"health", u"בריאות"},
    {u"education", u"חינוך ילדים"},
    {u"clothing", u"ביגוד"},
    {u"transport", u"תחבורה ורכב"},
    {u"entertainment", u"בידור ופנאי"},
};

// The value's text form, trimmed; absent and null give nothing.
std::optional<QString> trimmedText(const QJsonObject &entry, QStringView key)
{
    std::optional<QString> text = safeString(entry.value(key));
    if (text)
        *text = text->trimmed();
    return text;
}

} // namespace

bool looksLikeSlug(const QString &text)
{
    // Without this check an empty text would pass the loop and count as a key.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
        if (!ok)
            return false;
    }
    return true;
}

std::optional<QString> financeCategoryHeFromSlug(const QString &key)
{
    // Normalising here lets " Rent_Home " find "rent_home", although looksLikeSlug() would refuse
    // that spelling because of its blanks and capitals.
    const QString k = key.trimmed().toLower();
    if (k.isEmpty())
        return std::nullopt;
    return lookupLabel(kLabels, k);
}

QString financeEntryCategoryLabel(const QJsonObject &entry, const QString &fallback)
{
    // The first usable field wins. One that holds a bare key such as "water" is skipped, not
    // translated, so that a later field can still supply a real label.
    for (QStringView key : {u"category_name_he", u"cat_name_he", u"category_he", u"category_label"}) {
        const std::optional<QString> text = trimmedText(entry, key);
        if (text && !text->isEmpty() && !looksLikeSlug(*text))
            return *text;
    }
    std::optional<QString> name = trimmedText(entry, u"category_name");
    // Only an absent or null category_name leads to category. A blank one counts as present, so
    // the result is then the fallback.
    if (!name)
        name = trimmedText(entry, u"category");
    const QString text = name.value_or(QString());
    if (text.isEmpty())
        return fallback;
    if (!looksLikeSlug(text))
        return text;
    // "rent_home" becomes its Hebrew label, while a key without a row, such as "pets", is shown
    // unchanged.
    return financeCategoryHeFromSlug(text).value_or(text);
}

} // namespace nuvela
