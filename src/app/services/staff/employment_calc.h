#pragma once

// The position-percentage calculator: a working week of five or six days
// (each a time range or a number of hours, with the statutory 45-minute
// break on days of six hours or more) against the full-time week of the
// sector (42 hours private, 40 public). Nothing is read or stored.

#include <QList>
#include <QString>
#include <QTime>

namespace nuvela::employment_calc {

inline constexpr double kWeeksPerMonth = 4.333333333333333;
inline constexpr double kBreakHours = 0.75;
inline constexpr int kBreakMinutes = 45;

struct DayData {
    bool works = true;
    QTime start;
    QTime end;
    double hours = 0; // the "hours" mode
    bool operator==(const DayData &) const = default;
};

struct Settings {
    QString sector = QStringLiteral("private"); // "private" or "public"
    int daysPerWeek = 5; // 5 or 6
    QString inputMode = QStringLiteral("range"); // "range" or "hours"
    bool deductBreak = true;
};

// 42 for "private", 40 for any other sector.
double standardWeekly(const QString &sector);

// The week's days, Sunday first, with the defaults of the sector and day count.
QList<DayData> buildDays(const QString &sector, int daysPerWeek);

// "א׳ ראשון", "ב׳ שני", … by position from 0.
QString dayTitle(int position);

// The day's hours before the break: end less start in the range mode (no
// wrap past midnight), the typed hours otherwise.
double dayGrossHours(const DayData &day, const Settings &settings);
// Less 45 minutes when the break is deducted and the day has 6 hours or more.
double dayNetHours(const DayData &day, const Settings &settings);
// "8:36 נטו (-45ד׳)", "7:00 נטו", or "—" when the day has no hours.
QString netHoursText(const DayData &day, const Settings &settings);

struct Result {
    double weeklyHours = 0;
    double monthlyHours = 0;
    int workingDays = 0;
    int breakMinutes = 0;
    double percent = 0;
};
Result calculate(const QList<DayData> &days, const Settings &settings);

// Fixed point with one decimal, a value halfway going away from zero (46.25 → "46.3").
QString oneDecimal(double value);

struct Band {
    QString text;
    quint32 bar; // ARGB of the bar and the percentage figure
    quint32 box; // of the band box
    quint32 boxText; // of its text
};
// Full (99.5 to 100.5), beyond full time, or partial.
Band bandFor(double percent);

} // namespace nuvela::employment_calc
