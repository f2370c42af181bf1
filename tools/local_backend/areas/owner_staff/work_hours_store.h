#pragma once

// One staff member's month as both sides of the monthly hours see it: the
// day rows that the clock, the marks and the owner's timesheet keep in
// `attendance`, and the month's approval (collection `work_hours_approvals`,
// one document per staff member and month, keyed by `employee_id` and
// `period` "YYYY-MM"). The owner's routes and the staff member's own routes
// read and write the same documents through these functions, so a report
// the owner sends is the one the member signs, and the member's signature
// is what the owner's record shows.
//
// Approval statuses: "none" (no document), "draft", "pending_employee",
// "employee_signed", "manager_signed", "sent_to_accountant", "disputed".

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela::backend {

class Backend;
struct RouteRequest;

namespace work_hours {

inline constexpr char16_t kApprovals[] = u"work_hours_approvals";

struct Period {
    int year = 0;
    int month = 0;
    // "YYYY-MM".
    QString key() const;
    // The period's first and last day.
    QDate first() const;
    QDate last() const;
};

// The period of `year` and `month` in the query (or the body); refused with
// 400 `rest_invalid_param` unless a year from 2000 to 2100 and a month from
// 1 to 12 (numbers or numeric text).
Period periodFromQuery(const RouteRequest &request);
Period periodFromBody(const QJsonObject &body);

// The staff member of the daycare, or 404 `not_found`.
QJsonObject employeeOf(Backend &backend, qint64 daycareId, qint64 employeeId);

// The month's day rows, one for every day of the period in date order, as
// the timesheet serves them: `date`, `day_name`, `is_weekend`, `status`
// ("unmarked" for a day without a row), `total_minutes`, `notes` and
// `check_in_1` … `check_out_3`.
QList<QJsonObject> dayRows(Backend &backend, qint64 daycareId, qint64 employeeId, const Period &period);
// Whether a day row is a day at work: one with an entry time (worked from
// the entry on, also before its exit is clocked) or with worked minutes.
// Every count of work days, on either side, counts these.
bool isWorkedDay(const QJsonObject &day);
// The month's figures from its day rows: `total_hours`, `work_days` and the
// counters of `aggregate` (`late_count`, `sick_count`, `vacation_count`,
// `absent_count`, `holiday_worked_days`, `holiday_total_days`).
QJsonObject monthSummary(const QList<QJsonObject> &days);
QJsonObject aggregateOf(const QList<QJsonObject> &days);
// The report's rows (`date`, `check_in_1`, `check_out_1`, `check_in_2`,
// `check_out_2`, `hours`, `status`) of the days with a mark or a time.
QJsonArray reportRows(const QList<QJsonObject> &days);

// The approval document of the month, if there is one.
std::optional<QJsonObject> approvalOf(Backend &backend, qint64 daycareId, qint64 employeeId, const Period &period);
QString statusOf(const std::optional<QJsonObject> &approval);
// Stores the document (a new one when it has no id) and answers it as stored.
QJsonObject saveApproval(Backend &backend, qint64 daycareId, QJsonObject approval);
// A new approval document of the month, without rows and with status "none".
QJsonObject newApproval(qint64 employeeId, const Period &period);
// Sets the report's rows and its totals (`total_hours`, `total_days`).
void setRows(QJsonObject &approval, const QJsonArray &rows);

// The reply of both sides' GET: `employee` (the terms the record shows),
// `approval` (the document with `year` and `month`, or null) and `aggregate`.
// The staff member's side sees a report only once it was sent.
QJsonObject approvalReply(Backend &backend, const QJsonObject &employee, const Period &period, bool staffSide);

// Writes the owner's timesheet rows into the day rows (every row is checked
// before anything is written: 400 `rest_invalid_param` for a bad date,
// status or time) and brings the reports of the months touched that nobody
// has signed yet up to date. Rows without a date are skipped. The number of
// days written.
int saveTimesheet(Backend &backend, qint64 daycareId, qint64 employeeId, const QJsonArray &rows);

// The staff member's signature: only a report waiting for it
// ("pending_employee") becomes "employee_signed", else 409 `invalid_status`.
// The managers are told. The stored document.
QJsonObject signAsEmployee(Backend &backend, const QJsonObject &employee, const Period &period, const QString &note);

} // namespace work_hours
} // namespace nuvela::backend
