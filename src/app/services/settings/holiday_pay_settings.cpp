/*
 * Reads the holiday-pay document into a settings struct and checks the text typed into its number
 * fields. The table in numberFields drives both: fromJson walks it to fill the members through
 * their member pointers, and accepted takes one of its entries for the permitted range.
 */
#include "services/settings/holiday_pay_settings.h"

#include "utils/json_readers.h"
#include "utils/number_text.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

bool switchOf(const QJsonObject &document, const QString &key, bool fallback)
{
    const QJsonValue value = document.value(key);
    // Only an absent key falls back; an explicit null is present and reads as off.
    if (value.isUndefined())
        return fallback;
    return value.isDouble() && value.toDouble() == 1.0;
}

qint64 numberOf(const QJsonObject &document, const QString &key, qint64 fallback)
{
    const std::optional<QString> text = safeString(document.value(key));
    return text ? strictWholeNumber(*text).value_or(fallback) : fallback;
}

} // namespace

HolidayPaySettings HolidayPaySettings::fromJson(const QJsonObject &document)
{
    HolidayPaySettings s;
    s.payHolidayPremium = switchOf(document, u"pay_holiday_premium"_s, true);
    s.cholHamoedShortDay = switchOf(document, u"chol_hamoed_short_day"_s, true);
    s.concentratedLeaveAutoDeduct = switchOf(document, u"concentrated_leave_auto_deduct"_s, false);
    // The fallback is the member's own initial value, so the struct's initialisers are the
    // defaults. The range is not applied here: a stored lookback of 500 is kept although the
    // field's high is 365.
    for (const NumberField &field : numberFields())
        s.*field.member = numberOf(document, field.key, s.*field.member);
    return s;
}

const QList<HolidayPaySettings::NumberField> &HolidayPaySettings::numberFields()
{
    static const QList<NumberField> fields{
        {u"holiday_pay_lookback_days"_s, u"Lookback לחישוב שכר יומי"_s, u"ימים"_s, 7, 365,
         &HolidayPaySettings::lookbackDays},
        {u"presumption_of_workday_min_days_per_week"_s, u"מינימום ימים בשבוע (חזקת יום עבודה)"_s, QString(), 1, 7,
         &HolidayPaySettings::minDaysPerWeek},
        {u"holiday_pay_min_tenure_days"_s, u"ותק מינימלי לדמי חגים (צו הרחבה)"_s, u"ימים"_s, 0, 365,
         &HolidayPaySettings::minTenureDays},
    };
    return fields;
}

std::optional<qint64> HolidayPaySettings::accepted(const NumberField &field, const QString &text)
{
    const std::optional<qint64> number = strictWholeNumber(text);
    // Both ends belong to the range: for the lookback field 7 and 365 are accepted, 6 and 366 give
    // none.
    if (!number || *number < field.low || *number > field.high)
        return std::nullopt;
    return number;
}

} // namespace nuvela
