#pragma once

// What the staff member's attendance history, monthly report, leave request
// and own monthly hours derive from the backend's replies and the member's
// input, without any screen: month stepping, the history's and the report's
// figures and rows, the report's status and when it may be answered, the
// leave categories, the reason sent and the date rules, and the staff
// member's labels of the monthly hours record. Colours are theme token
// names ("main", "success", …).

#include "services/work_hours/work_hours_record.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela::staff_hours {

using work_hours::Period;

// ---- Months ----

// January steps back to December of the year before, December forward to
// January of the next; no limit either way.
Period previousMonth(const Period &period);
Period nextMonth(const Period &period);
// "מרץ 2025".
QString monthTitle(const Period &period);

// ---- Figures ----

struct Figure {
    QString label;
    QString value; // as the backend sent it, "0" when absent
    QString color; // theme token
};

// ---- Attendance history ----

struct HistoryRow {
    QString date; // a text of 10 characters or more from its sixth on
    QString in; // "—" when absent or empty
    QString out;
    QString hours; // "8.5 ש׳", "— ש׳"
    bool late = false; // `status` is exactly "late"
};
QList<HistoryRow> historyRows(const QJsonObject &history);
// "ימים", "שעות", "איחורים", "היעדרויות"; none without a `summary` object.
std::optional<QList<Figure>> historyFigures(const QJsonObject &history);

// ---- Monthly report ----

// The report's `status`; "pending" without a report or a status.
QString reportStatus(const std::optional<QJsonObject> &report);
struct StatusLook {
    QString label;
    QString color; // theme token
};
// "מאושר", "בערעור", else "ממתין לאישור".
StatusLook reportStatusLook(const QString &status);
QStringList reportIssues(const QJsonObject &report);
// "ימי עבודה", "סה"כ שעות", "שעות נוספות"; none without a `summary` object.
std::optional<QList<Figure>> reportFigures(const QJsonObject &report);
struct ReportRow {
    QString date; // from its sixth character on
    QString in; // "—" only when missing; an empty text stays empty
    QString out;
    QString hours; // "8 ש׳", "— ש׳"
};
QList<ReportRow> reportRows(const QJsonObject &report);

// The report held and the month it was fetched for.
struct HeldReport {
    QJsonObject report;
    Period period;
};
// Approve and dispute are offered only for a report loaded for the month
// shown, whose status is exactly "pending", while nothing is loading.
bool offersAnswer(const std::optional<HeldReport> &held, const Period &shown, bool loading);

// ---- Leave request ----

struct LeaveCategory {
    QString key;
    QString label;
    QString leaveType; // sent as `leave_type`
    QString icon;
};
// "family_event", "travel_abroad", "sick", "medical_checkup", "other", in this order.
const QList<LeaveCategory> &leaveCategories();
// The category of `key`; the first one for an unknown key.
const LeaveCategory &leaveCategory(const QString &key);
// The label, ": " and the trimmed text; the label alone for an empty text.
QString leaveReason(const LeaveCategory &category, const QString &text);
// The message that refuses sending, or none.
std::optional<QString> leaveRefusal(const std::optional<QDate> &start, const std::optional<QDate> &end,
                                    const LeaveCategory &category, const QString &text);
// The last day after a new first day: cleared when it lies before it.
std::optional<QDate> lastDayAfterNewFirst(const QDate &first, const std::optional<QDate> &last);

struct DateRange {
    QDate earliest;
    QDate latest;
    QDate initial;
};
// The first-day picker: today to 365 days on, the first day or today shown.
DateRange firstDayRange(const QDate &today, const std::optional<QDate> &first);
// The last-day picker: from the first day (else today) to 365 days after
// today, the last day, else the first day, else today shown.
DateRange lastDayRange(const QDate &today, const std::optional<QDate> &first, const std::optional<QDate> &last);

// ---- Own monthly hours ----

// "ממתין לחתימתך", "חתמת על הדוח", "המנהל חתם", "נשלח לרואה חשבון", else "אין דוח".
work_hours::StatusChip memberStatusChip(const QString &status);
// Address ("כתובת"), travel (without the distance) and bonus, those that apply.
QList<work_hours::ExtraLine> memberExtraLines(const QJsonValue &employee);
// The first clock-in and clock-out of each day ("-" when absent), the hours "0" when absent.
QList<work_hours::HoursRow> memberHoursRows(const QJsonValue &hoursJson);
// The statuses after the member's signature show "חתמת בתאריך " and the time.
bool isSignedStatus(const QString &status);

} // namespace nuvela::staff_hours
