#pragma once

// What the screens of a staff member's monthly hours derive from the
// backend's approval reply without any widget: the period pickers, the
// status chip, the counter chips, the extras (address, travel, bonus), the
// hours table and the signature lines. Both sides of the month show these
// blocks: the owner's approval screen and the staff member's own. Colours
// are theme token names ("statusAmber", …).

#include "models/employee.h"

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::work_hours {

// ---- Period ----

// "ינואר" … "דצמבר" for 1 … 12; empty for anything else.
QString monthName(int month);
// The six years of a year picker: two before `currentYear` to three after.
QList<int> pickerYears(int currentYear);

struct Period {
    int year = 0;
    int month = 0;
    bool operator==(const Period &) const = default;
};
// The month before the one of `today` (December of the year before in January).
Period previousMonth(const QDate &today);
// The given year and month when both are there, else the previous month.
Period initialPeriod(std::optional<int> year, std::optional<int> month, const QDate &today);

// ---- Staff picker ----

struct StaffEntry {
    qint64 id = 0;
    QString name; // first name, a space and last name
};
// The active staff members whose name holds the search text (trimmed,
// without case; all of them for an empty text), in the list's order; when
// the search hides the chosen staff member, the active ones with that id
// come first.
QList<StaffEntry> staffEntries(const QList<Employee> &staff, const QString &search, std::optional<qint64> selectedId);

// ---- The reply ----

// The reply's `approval` when it is an object.
std::optional<QJsonObject> approvalOf(const QJsonObject &reply);
// The approval's `status` text, "none" without an approval or a status.
QString approvalStatus(const std::optional<QJsonObject> &approval);

struct StatusChip {
    QString label;
    QString color; // theme token
};
// The owner's labels: "לא נשלח" for none and any unknown status, "טיוטה",
// "ממתין לחתימת עובד", "העובד חתם", "המנהל חתם", "נשלח לרואה חשבון", "מוכחש".
StatusChip ownerStatusChip(const QString &status);

// The staff member's payroll number: `external_employee_number`, or
// `employee_number` when that is absent or null; trimmed, empty for none.
QString employeeNumber(const QJsonValue &employee);
// A value shown as the backend sent it ("0" when absent or null).
QString shownValue(const QJsonValue &value);

// ---- Counters ----

// A counter's count: the whole part of a number, a text of a whole number,
// 0 for anything else (so "3.5" counts 0 while 2.9 counts 2).
int counterValue(const QJsonValue &value);

struct CounterChip {
    QString key;
    QString label;
    int count = 0;
    QString color; // theme token
};
// The counters above 0, in their fixed order; a key absent or null in
// `aggregate` is taken from `summary` (the timesheet's) when given.
QList<CounterChip> counterChips(const QJsonValue &aggregate, const std::optional<QJsonObject> &summary = std::nullopt);

// ---- Extras ----

// The one-line home address: street and number (else the older `address`),
// city, and entrance, floor and apartment in brackets; none without either.
std::optional<QString> composedAddress(const QJsonObject &employee);
// "חישוב יומי • 4200 מ׳ • ₪18.00 ליום" and so on (the distance only `withDistance`);
// none without a mode or for "none".
std::optional<QString> travelText(const QJsonObject &employee, bool withDistance = true);

struct ExtraLine {
    QString icon; // bundled glyph name
    QString label;
    QString value;
};
// Address, travel and bonus, those that apply; empty when `employee` is no object.
QList<ExtraLine> extraLines(const QJsonValue &employee);

// ---- Hours table ----

// "dd/MM (weekday)" in Hebrew; text that is not a date as it is.
QString tableDate(const QString &text);
// "08:30:00" → "08:30"; "-" and empty → "-"; anything else unchanged.
QString tableTime(const QString &text);
// "נוכח", "חיסור", "מחלה", "חופשה", another status as it is.
QString hoursStatusLabel(const QString &status);

struct HoursRow {
    QString date;
    QString in;
    QString out;
    QString hours;
    QString status;
};
// One per day row of `hours_json` (elements that are not objects skipped).
QList<HoursRow> hoursRows(const QJsonValue &hoursJson);

// ---- Signatures ----

struct SignatureLine {
    QString label;
    QString time; // empty while pending
    QString note; // empty for none
    bool done() const { return !time.isEmpty(); }
};
// "נשלח לעובד", "חתימת עובד", "חתימת מנהל", "נשלח לרו"ח", in this order.
QList<SignatureLine> signatureLines(const QJsonObject &approval);

} // namespace nuvela::work_hours
