/*
 * Turns an item's type, and for vacation-calendar items its event kind, into a label, an icon key
 * and a colour. Both lookups are chains of exact comparisons that return at the first match and
 * end in a fallback, so an unknown value still gets a complete style.
 */
#include "utils/calendar_types.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

CalendarTypeStyle vacationStyle(const QString &kind)
{
    using namespace calendar_icons;
    const quint32 violet = calendar_colors::vacationCalendar;
    if (kind == u"holiday")
        return {u"חג — מעון סגור"_s, QString::fromUtf16(closure), violet};
    if (kind == u"erev_chag")
        return {u"ערב חג — שעות מקוצרות"_s, QString::fromUtf16(shortHours), violet};
    if (kind == u"staff_training")
        return {u"הדרכת צוות"_s, QString::fromUtf16(staffTraining), violet};
    if (kind == u"school_year_marker")
        return {u"ציון לוח שנה"_s, QString::fromUtf16(yearMarker), violet};
    if (kind == u"employee_personal_holiday")
        return {u"חג אישי לעובד"_s, QString::fromUtf16(personalHoliday), violet};
    // Also reached with an empty kind, which calendarTypeStyle passes when the item carries none.
    return {u"לוח חופשות מעון"_s, QString::fromUtf16(vacationCalendar), violet};
}

} // namespace

CalendarTypeStyle calendarTypeStyle(const QString &type, const std::optional<QString> &vacationEventKind)
{
    using namespace calendar_icons;
    if (type == u"birthday")
        return {u"יום הולדת"_s, QString::fromUtf16(birthday), calendar_colors::birthday};
    if (type == u"shabbat_parent")
        return {u"הורי שבת"_s, QString::fromUtf16(weekendParents), calendar_colors::weekendParents};
    if (type == u"event")
        return {u"אירוע"_s, QString::fromUtf16(daycareEvent), calendar_colors::daycareEvent};
    // As an item type "holiday" is red; the same word as a vacation event kind gives another label
    // in violet, so the two branches can't be merged.
    if (type == u"holiday")
        return {u"חופשה/סגירה"_s, QString::fromUtf16(closure), calendar_colors::holiday};
    if (type == u"vacation_calendar")
        return vacationStyle(vacationEventKind.value_or(QString()));
    return {type, QString::fromUtf16(otherType), calendar_colors::other};
}

} // namespace nuvela
