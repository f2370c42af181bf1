/*
 * Turns a list of day records and a settings record into weekly and monthly hours and a share of
 * the sector's full-time week. dayGrossHours is the common base: the net hours, their text and the
 * totals in calculate all start from it, so the input mode is decided in one place. Nothing is
 * kept between calls; the functions work on what they are given, and bandFor needs just a
 * percentage such as the one calculate returns.
 */
#include "services/staff/employment_calc.h"

#include <array>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::employment_calc {

namespace {

// The two arrays run in parallel by position, and dayTitle checks its bounds against kLetters
// alone, so both must keep the same length.
constexpr std::array<QStringView, 6> kLetters{u"א׳", u"ב׳", u"ג׳", u"ד׳", u"ה׳", u"ו׳"};
constexpr std::array<QStringView, 6> kNames{u"ראשון", u"שני", u"שלישי", u"רביעי", u"חמישי", u"שישי"};

double clockHours(const QTime &time)
{
    return time.hour() + time.minute() / 60.0;
}

// The default end and hours of the day at `position`.
std::pair<QTime, double> dayDefaults(const QString &sector, int daysPerWeek, int position)
{
    if (sector == u"private") {
        // The last day of the week is the short one. The five hours add up to the private full
        // week, 4 × 8.6 + 7.6 = 42, and the end times include the break: 8:00 to 17:21 is 9.35
        // hours, less 0.75 leaves 8.6.
        if (daysPerWeek == 5)
            return position == 4 ? std::pair{QTime(16, 21), 7.6} : std::pair{QTime(17, 21), 8.6};
        return position == 5 ? std::pair{QTime(15, 0), 4.5} : std::pair{QTime(16, 45), 7.5};
    }
    if (daysPerWeek == 5)
        return {QTime(16, 45), 8.0};
    return position == 5 ? std::pair{QTime(13, 45), 5.0} : std::pair{QTime(15, 45), 7.0};
}

} // namespace

double standardWeekly(const QString &sector)
{
    return sector == u"private" ? 42.0 : 40.0;
}

QList<DayData> buildDays(const QString &sector, int daysPerWeek)
{
    QList<DayData> days;
    for (int position = 0; position < daysPerWeek; ++position) {
        const auto [end, hours] = dayDefaults(sector, daysPerWeek, position);
        days.append(DayData{true, QTime(8, 0), end, hours});
    }
    return days;
}

QString dayTitle(int position)
{
    if (position < 0 || position >= int(kLetters.size()))
        return {};
    return kLetters[std::size_t(position)].toString() + u' ' + kNames[std::size_t(position)].toString();
}

double dayGrossHours(const DayData &day, const Settings &settings)
{
    if (settings.inputMode == u"hours")
        return day.hours;
    // An end before the start gives a negative number, which calculate and netHoursText treat as a
    // day without hours.
    return clockHours(day.end) - clockHours(day.start);
}

double dayNetHours(const DayData &day, const Settings &settings)
{
    const double gross = dayGrossHours(day, settings);
    // The limit is tested on the gross hours, so 6 hours become 5.25 while 5.9 stay 5.9.
    return settings.deductBreak && gross >= 6 ? gross - kBreakHours : gross;
}

QString netHoursText(const DayData &day, const Settings &settings)
{
    const double net = dayNetHours(day, settings);
    // Written as a negation so that NaN also ends here.
    if (!(net > 0))
        return u"—"_s;
    // Whole minutes first, so 7.9999 hours reads 8:00 rather than 7:60.
    const qint64 minutes = std::llround(net * 60);
    QString out = u"%1:%2 נטו"_s.arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    // Tests the gross hours again, since 6.5 hours net to 5.75 and would miss the limit.
    if (settings.deductBreak && dayGrossHours(day, settings) >= 6)
        out += u" (-%1ד׳)"_s.arg(kBreakMinutes);
    return out;
}

Result calculate(const QList<DayData> &days, const Settings &settings)
{
    Result result;
    double total = 0;
    for (const DayData &day : days) {
        if (!day.works)
            continue;
        double hours = dayGrossHours(day, settings);
        // A day marked as worked but without positive hours adds nothing to the day count, the
        // break minutes or the total.
        if (!(hours > 0))
            continue;
        ++result.workingDays;
        if (settings.deductBreak && hours >= 6) {
            result.breakMinutes += kBreakMinutes;
            hours -= kBreakHours;
        }
        total += hours;
    }
    result.weeklyHours = total;
    result.monthlyHours = kWeeksPerMonth * total;
    result.percent = total / standardWeekly(settings.sector) * 100;
    return result;
}

QString oneDecimal(double value)
{
    // Rounded on the tenths first (std::round goes away from zero at halves),
    // with a small allowance for sums such as 41.99999999999999.
    const double tenths = std::round(value * 10 + (value >= 0 ? 1e-9 : -1e-9));
    return QString::number(tenths / 10, 'f', 1);
}

Band bandFor(double percent)
{
    // The band is chosen on the unrounded value: 100.54 counts as beyond full time though it is
    // shown as 100.5.
    if (percent >= 99.5 && percent <= 100.5)
        return {u"משרה מלאה (100%)"_s, 0xFF10B981u, 0xFFD1FAE5u, 0xFF065F46u};
    if (percent > 100.5)
        return {oneDecimal(percent) + u"% — מעבר למשרה מלאה (שעות נוספות)"_s, 0xFFEF4444u, 0xFFFEE2E2u, 0xFF991B1Bu};
    return {oneDecimal(percent) + u"% משרה"_s, 0xFFF59E0Bu, 0xFFFEF3C7u, 0xFF92400Eu};
}

} // namespace nuvela::employment_calc
