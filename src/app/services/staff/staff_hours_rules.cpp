/*
 * Reduces the backend's attendance, report and hours JSON to ready display texts, and holds the
 * rules for answering a report and for sending a leave request. Values pass through a few local
 * helpers that turn absent or null JSON into an empty text, after which each row builder picks its
 * own placeholder. The history groups several records into one row per date, while the report and
 * the member's own hours map each record to one row. Apart from the constant category list nothing
 * is kept between calls, so the caller holds the loaded report and the chosen dates and passes
 * them in.
 */
#include "services/staff/staff_hours_rules.h"

#include "utils/json_readers.h"

#include <QHash>
#include <QJsonArray>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::staff_hours {

namespace {

// An absent key reads as undefined and an explicit null as null; both count as missing. An empty
// text does not, and reportRows relies on that difference.
bool missing(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

QString textOf(const QJsonValue &value)
{
    return missing(value) ? QString() : safeString(value).value_or(QString());
}

QString hoursText(const QString &hours)
{
    return hours + u" ש׳"_s;
}

// Labels and keys are paired by position: the first row takes the value of the first key, and so
// on. The key iterator advances once per row without an end test, so `keys` must hold at least as
// many entries as `rows`. A row's empty value is only a slot to be filled here.
std::optional<QList<Figure>> figures(const QJsonObject &reply, std::initializer_list<Figure> rows,
                                     std::initializer_list<const char16_t *> keys)
{
    // Only a `summary` that is not an object gives no figures; an empty object still gives every
    // row, each with what shownValue makes of an absent value.
    const QJsonValue summary = reply.value(u"summary"_s);
    if (!summary.isObject())
        return std::nullopt;
    QList<Figure> out;
    auto key = keys.begin();
    for (Figure figure : rows) {
        figure.value = work_hours::shownValue(summary.toObject().value(QString::fromUtf16(*key++)));
        out.append(figure);
    }
    return out;
}

} // namespace

// ---- Months ----

Period previousMonth(const Period &period)
{
    return period.month == 1 ? Period{period.year - 1, 12} : Period{period.year, period.month - 1};
}

Period nextMonth(const Period &period)
{
    return period.month == 12 ? Period{period.year + 1, 1} : Period{period.year, period.month + 1};
}

QString monthTitle(const Period &period)
{
    return work_hours::monthName(period.month) + u' ' + QString::number(period.year);
}

// ---- Attendance history ----

QList<HistoryRow> historyRows(const QJsonObject &history)
{
    // The backend may list a day's entry and exit as records of their own:
    // the records of one date make one row, with the day's first entry, its
    // last exit and the hours of all its records together.
    struct Day {
        QString date;
        QString in;
        QString out;
        // One text per record that has hours, as sent; they are combined only once all records are
        // read.
        QStringList hours;
        bool late = false;
    };
    // Days keep the order in which their dates first appear. The hash stores positions rather than
    // pointers, because appending to the list may move its elements.
    QList<Day> days;
    QHash<QString, qsizetype> byDate;
    for (const QJsonObject &record : safeObjectList(history.value(u"records"_s))) {
        // `attendance_date` wins, but a null one counts as absent and lets `date` stand in.
        const QJsonValue date = record.contains(u"attendance_date"_s) && !missing(record.value(u"attendance_date"_s))
            ? record.value(u"attendance_date"_s)
            : record.value(u"date"_s);
        const QString dateText = textOf(date);
        // A record without a date cannot be told apart from another day's: it stays a row of its own.
        qsizetype at = dateText.isEmpty() ? -1 : byDate.value(dateText, -1);
        if (at < 0) {
            at = days.size();
            days.append({dateText, {}, {}, {}, false});
            if (!dateText.isEmpty())
                byDate.insert(dateText, at);
        }
        // Taken only after the append above, which could otherwise leave the reference dangling.
        Day &day = days[at];
        // First and last mean the order of the records, as no times are compared: 08:00–12:00
        // followed by 13:00–16:00 gives 08:00 and 16:00. Empty texts never replace a time already
        // found.
        if (const QString in = textOf(record.value(u"clock_in"_s)); !in.isEmpty() && day.in.isEmpty())
            day.in = in;
        if (const QString out = textOf(record.value(u"clock_out"_s)); !out.isEmpty())
            day.out = out;
        QJsonValue hours = record.value(u"worked_hours"_s);
        // The fallback to `hours` applies only to a missing value; an empty `worked_hours` text
        // adds nothing for this record.
        if (missing(hours))
            hours = record.value(u"hours"_s);
        if (const QString text = textOf(hours); !text.isEmpty())
            day.hours.append(text);
        // One late record marks the whole day, and a later record cannot clear it.
        day.late = day.late || textOf(record.value(u"status"_s)) == u"late";
    }
    QList<HistoryRow> rows;
    for (const Day &day : std::as_const(days)) {
        HistoryRow row;
        // "2025-03-14" becomes "03-14"; a text under ten characters is shown whole.
        row.date = day.date.size() >= 10 ? day.date.mid(5) : day.date;
        row.in = day.in.isEmpty() ? u"—"_s : day.in;
        row.out = day.out.isEmpty() ? u"—"_s : day.out;
        QString hours = day.hours.isEmpty() ? u"—"_s : day.hours.constFirst();
        // A single record keeps its text as sent; only several are added up. "3.5" and "4.25" give
        // "7.75", but one text that is not a number, as in "3.5" and "4:15", makes the row list
        // them as "3.5 + 4:15" instead of giving a partial sum.
        if (day.hours.size() > 1) {
            double sum = 0;
            bool numbers = true;
            for (const QString &text : day.hours) {
                bool ok = false;
                sum += text.toDouble(&ok);
                numbers = numbers && ok;
            }
            // Rounding to two decimals hides the remainders of binary fractions, so three records
            // of 2.333 show as "7".
            hours = numbers ? QString::number(std::round(sum * 100) / 100) : day.hours.join(u" + "_s);
        }
        row.hours = hoursText(hours);
        row.late = day.late;
        rows.append(row);
    }
    return rows;
}

std::optional<QList<Figure>> historyFigures(const QJsonObject &history)
{
    return figures(history,
                   {{u"ימים"_s, {}, u"main"_s},
                    {u"שעות"_s, {}, u"success"_s},
                    {u"איחורים"_s, {}, u"staffHoursYellow"_s},
                    {u"היעדרויות"_s, {}, u"error"_s}},
                   {u"work_days", u"total_hours", u"late_count", u"absent_count"});
}

// ---- Monthly report ----

QString reportStatus(const std::optional<QJsonObject> &report)
{
    // The default matters beyond the label: offersAnswer compares with this result, so a held
    // report without a status can still be answered.
    if (!report)
        return u"pending"_s;
    const QString status = textOf(report->value(u"status"_s));
    return status.isEmpty() ? u"pending"_s : status;
}

StatusLook reportStatusLook(const QString &status)
{
    if (status == u"approved")
        return {u"מאושר"_s, u"success"_s};
    if (status == u"disputed")
        return {u"בערעור"_s, u"error"_s};
    // An unknown status looks like a pending one, yet offersAnswer refuses it because it compares
    // the raw status.
    return {u"ממתין לאישור"_s, u"staffHoursYellow"_s};
}

QStringList reportIssues(const QJsonObject &report)
{
    QStringList issues;
    // A value that is not an array gives an empty list. A null issue still takes its place as an
    // empty text.
    for (const QJsonValue &issue : report.value(u"issues"_s).toArray())
        issues.append(textOf(issue));
    return issues;
}

std::optional<QList<Figure>> reportFigures(const QJsonObject &report)
{
    return figures(
        report, {{u"ימי עבודה"_s, {}, u"main"_s}, {u"סה\"כ שעות"_s, {}, u"main"_s}, {u"שעות נוספות"_s, {}, u"main"_s}},
        {u"work_days", u"total_hours", u"overtime_hours"});
}

QList<ReportRow> reportRows(const QJsonObject &report)
{
    QList<ReportRow> rows;
    for (const QJsonObject &day : safeObjectList(report.value(u"days"_s))) {
        // Unlike the history, only a missing value becomes a dash.
        const auto orMissing = [&](const QString &key) {
            const QJsonValue value = day.value(key);
            return missing(value) ? u"—"_s : textOf(value);
        };
        rows.append({textOf(day.value(u"date"_s)).mid(5), orMissing(u"clock_in"_s), orMissing(u"clock_out"_s),
                     hoursText(orMissing(u"hours"_s))});
    }
    return rows;
}

bool offersAnswer(const std::optional<HeldReport> &held, const Period &shown, bool loading)
{
    // The month is compared because the shown month can change while the report of another one is
    // still held; without it an answer could go to the wrong month.
    return !loading && held && held->period == shown && reportStatus(held->report) == u"pending";
}

// ---- Leave request ----

const QList<LeaveCategory> &leaveCategories()
{
    // Built on the first call and kept until the program ends, so the references handed out by
    // leaveCategory stay valid. Different keys may share a leave type: "sick" and
    // "medical_checkup" both send "sick", and the reason text tells them apart.
    static const QList<LeaveCategory> categories{
        {u"family_event"_s, u"אירוע משפחתי"_s, u"personal"_s, u"family"_s},
        {u"travel_abroad"_s, u"נסיעה לחו\"ל"_s, u"vacation"_s, u"global"_s},
        {u"sick"_s, u"מחלה"_s, u"sick"_s, u"health"_s},
        {u"medical_checkup"_s, u"בדיקות רפואיות"_s, u"sick"_s, u"activity"_s},
        {u"other"_s, u"אחר"_s, u"other"_s, u"category"_s},
    };
    return categories;
}

const LeaveCategory &leaveCategory(const QString &key)
{
    for (const LeaveCategory &category : leaveCategories()) {
        if (category.key == key)
            return category;
    }
    return leaveCategories().first();
}

QString leaveReason(const LeaveCategory &category, const QString &text)
{
    const QString trimmed = text.trimmed();
    // The explicit QString gives both branches of the conditional one type even if concatenation
    // yields a builder object.
    return trimmed.isEmpty() ? category.label : QString(category.label + u": "_s + trimmed);
}

std::optional<QString> leaveRefusal(const std::optional<QDate> &start, const std::optional<QDate> &end,
                                    const LeaveCategory &category, const QString &text)
{
    // Missing dates are reported before a missing explanation, so only one message shows at a
    // time.
    if (!start || !end)
        return u"יש לבחור תאריך התחלה וסיום"_s;
    if (category.key == u"other" && text.trimmed().isEmpty())
        return u"יש לפרט את סיבת הבקשה כשנבחר \"אחר\""_s;
    return std::nullopt;
}

std::optional<QDate> lastDayAfterNewFirst(const QDate &first, const std::optional<QDate> &last)
{
    // Equal days are kept, which allows a leave of a single day.
    if (last && *last < first)
        return std::nullopt;
    return last;
}

DateRange firstDayRange(const QDate &today, const std::optional<QDate> &first)
{
    return {today, today.addDays(365), first.value_or(today)};
}

DateRange lastDayRange(const QDate &today, const std::optional<QDate> &first, const std::optional<QDate> &last)
{
    // The latest day counts from today, not from the first day, so both pickers end on the same
    // date.
    return {first.value_or(today), today.addDays(365), last.value_or(first.value_or(today))};
}

// ---- Own monthly hours ----

work_hours::StatusChip memberStatusChip(const QString &status)
{
    if (status == u"pending_employee")
        return {u"ממתין לחתימתך"_s, u"statusAmber"_s};
    if (status == u"employee_signed")
        return {u"חתמת על הדוח"_s, u"statusBlue"_s};
    if (status == u"manager_signed")
        return {u"המנהל חתם"_s, u"statusGreen"_s};
    if (status == u"sent_to_accountant")
        return {u"נשלח לרואה חשבון"_s, u"statusGreen"_s};
    // Any other status, the empty one included, reads as having no report.
    return {u"אין דוח"_s, u"secondaryText"_s};
}

QList<work_hours::ExtraLine> memberExtraLines(const QJsonValue &employee)
{
    QList<work_hours::ExtraLine> lines = work_hours::extraLines(employee);
    // The shared lines are recognised by icon, and only the two that differ for the member are
    // changed. When travelText gives nothing, the line keeps the value it came with.
    for (work_hours::ExtraLine &line : lines) {
        if (line.icon == u"home")
            line.label = u"כתובת"_s;
        else if (line.icon == u"car")
            line.value = work_hours::travelText(employee.toObject(), false).value_or(line.value);
    }
    return lines;
}

QList<work_hours::HoursRow> memberHoursRows(const QJsonValue &hoursJson)
{
    QList<work_hours::HoursRow> rows;
    for (const QJsonObject &row : safeObjectList(hoursJson)) {
        // The dash is put in before tableTime runs, so a missing time and a present one take the
        // same path; an empty text is passed on unchanged.
        const auto time = [&](const QString &key) {
            const QJsonValue value = row.value(key);
            return work_hours::tableTime(missing(value) ? u"-"_s : textOf(value));
        };
        rows.append({work_hours::tableDate(textOf(row.value(u"date"_s))), time(u"check_in_1"_s), time(u"check_out_1"_s),
                     work_hours::shownValue(row.value(u"hours"_s)), QString()});
    }
    return rows;
}

bool isSignedStatus(const QString &status)
{
    return status == u"employee_signed" || status == u"manager_signed" || status == u"sent_to_accountant";
}

} // namespace nuvela::staff_hours
