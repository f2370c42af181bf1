/*
 * Supports the editing of opening hours and of the settings' number fields: it prepares times for
 * a picker, copies Sunday's hours to other weekdays, supplies the Friday choices with their
 * labels, and checks typed numbers. The validators share wholeInRange, which returns an error text
 * or nothing when the input is acceptable.
 */
#include "services/settings/settings_hours.h"

#include "utils/number_text.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_hours {

// Sunday to Saturday, in the same positions as SettingsValues::days.
const QStringList &dayNames()
{
    static const QStringList names{u"ראשון"_s, u"שני"_s, u"שלישי"_s, u"רביעי"_s, u"חמישי"_s, u"שישי"_s, u"שבת"_s};
    return names;
}

// Always gives a valid time: an unreadable hour becomes 7 and missing minutes 0, so "14" gives
// 14:00 and "25:75" gives 23:59.
QTime pickerStart(const QString &text)
{
    const QStringList parts = text.split(u':');
    const qint64 hour = strictWholeNumber(parts.value(0)).value_or(7);
    const qint64 minute = parts.size() > 1 ? strictWholeNumber(parts.at(1)).value_or(0) : 0;
    // Clamping happens in 64 bits, before narrowing to int, so a huge number cannot wrap into
    // range.
    return QTime(int(std::clamp<qint64>(hour, 0, 23)), int(std::clamp<qint64>(minute, 0, 59)));
}

QString timeText(const QTime &time)
{
    return time.toString(u"HH:mm"_s);
}

CopyResult applyWeekdayHoursFromSunday(std::array<SettingsDayHours, 7> &days)
{
    const QString open = days.front().open.trimmed();
    const QString close = days.front().close.trimmed();
    // Returns before anything is changed when either Sunday time is blank.
    if (open.isEmpty() || close.isEmpty())
        return {false, u"הזן שעות פתיחה וסגירה ביום ראשון תחילה"_s};
    // Indexes 1 to 4 are Monday to Thursday, which are also reopened; Friday and Saturday keep
    // their hours.
    for (size_t day = 1; day <= 4; ++day) {
        days.at(day).open = open;
        days.at(day).close = close;
        days.at(day).closed = false;
    }
    return {true, u"הוחל "_s + open + u'–' + close + u" על שני׳–חמישי"_s};
}

// The first text is the stored value, which buildSettingsPayload compares with; the second is the
// label.
const QList<QPair<QString, QString>> &fridayModes()
{
    static const QList<QPair<QString, QString>> modes{
        {u"normal"_s, u"רגיל"_s},
        {u"alternate"_s, u"לסירוגין"_s},
        {u"monthly"_s, u"פעם בחודש"_s},
        {u"closed"_s, u"תמיד סגור"_s},
    };
    return modes;
}

const QList<QPair<QString, QString>> &fridayMonthlyWeeks()
{
    static const QList<QPair<QString, QString>> weeks{
        {u"first"_s, u"שישי ראשון בחודש"_s},
        {u"last"_s, u"שישי אחרון בחודש"_s},
    };
    return weeks;
}

QString fridayModeSubtitle(const QString &mode)
{
    if (mode == u"alternate")
        return u"פתוח שבוע כן, שבוע לא"_s;
    if (mode == u"monthly")
        return u"פתוח רק בשישי הראשון/אחרון של כל חודש"_s;
    if (mode == u"closed")
        return u"שישי סגור בכל השבועות"_s;
    return u"לפי הגדרת שעות יום שישי למעלה"_s;
}

QDate fridayStartFirst()
{
    return QDate(2000, 1, 1);
}

QDate fridayStartLast()
{
    return QDate(2100, 1, 1);
}

// Blank is accepted, since saving leaves such a field out. Both limits are inclusive, and
// rangeText must state the same numbers.
std::optional<QString> wholeInRange(const QString &text, qint64 low, qint64 high, const QString &rangeText)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::optional<qint64> number = strictWholeNumber(trimmed);
    if (!number)
        return u"מספר שלם בלבד"_s;
    if (*number < low || *number > high)
        return rangeText;
    return std::nullopt;
}

std::optional<QString> validateLeaveDays(const QString &text)
{
    return wholeInRange(text, 0, 50, u"בין 0 ל־50"_s);
}

std::optional<QString> validateMinVacNotice(const QString &text)
{
    return wholeInRange(text, 0, 365, u"בין 0 ל־365"_s);
}

// Starts at 1, so "0" is refused here although validateLeaveDays accepts it.
std::optional<QString> validateStaffCount(const QString &text)
{
    return wholeInRange(text, 1, 10, u"בין 1 ל־10"_s);
}

std::optional<QString> validateReminderDelay(const QString &text)
{
    return wholeInRange(text, 1, 60, u"בין 1 ל־60"_s);
}

} // namespace nuvela::settings_hours
