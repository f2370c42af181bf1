/*
 * Holds the choices for a vacation calendar, the daycare types and the audiences, as two constant
 * tables. The option functions expose the rows in table order, and the key functions give sets
 * derived from the same rows, so a new row appears in both.
 */
#include "utils/labels/vacation_calendar_options.h"

namespace nuvela {

namespace {

constexpr LabelRow kSectors[] = {
    {u"private_daycare_no_funding", u"מעון יום פרטי (גילאי 0-3) — ללא תקצוב"},
    {u"private_daycare_labor", u"מעון יום פרטי — סמל משרד העבודה"},
    {u"private_daycare_welfare", u"מעון יום פרטי — סמל משרד הרווחה"},
    {u"private_daycare_labor_welfare", u"מעון יום פרטי — סמל משרד העבודה והרווחה"},
    {u"private_kindergarten_recognized", u"גן פרטי (גילאי 3-6) — מוכש״ר"},
    {u"family_daycare_private", u"משפחתון פרטי"},
    {u"family_daycare_certified", u"משפחתון בסמל / מפוקח"},
    {u"other", u"אחר"},
};

constexpr LabelRow kAudiences[] = {
    {u"jewish_general", u"יהודי כללי"}, {u"haredi", u"חרדי"},     {u"druze", u"דרוזי"},
    {u"muslim", u"מוסלמי / ערבי"},      {u"christian", u"נוצרי"}, {u"mixed", u"מעורב (מספר דתות באותו מעון)"},
};

// Copies the keys into owned strings. A set has no order and keeps one copy of a repeated key, so
// display order must come from the tables.
QSet<QString> labelKeySet(std::span<const LabelRow> rows)
{
    QSet<QString> keys;
    for (const LabelRow &row : rows)
        keys.insert(row.key.toString());
    return keys;
}

} // namespace

std::span<const LabelRow> vacationCalendarSectorOptions()
{
    // The span refers to the constant table and copies nothing, so it can be kept for as long as
    // the program runs.
    return kSectors;
}

std::span<const LabelRow> vacationCalendarAudiences()
{
    return kAudiences;
}

const QSet<QString> &vacationCalendarSectorKeys()
{
    // Filled once, on the first call, from the table; later calls return the same set.
    static const QSet<QString> keys = labelKeySet(kSectors);
    return keys;
}

const QSet<QString> &vacationCalendarAudienceKeys()
{
    static const QSet<QString> keys = labelKeySet(kAudiences);
    return keys;
}

} // namespace nuvela
