#pragma once

// What the owner's attendance, children and employees tabs, today's
// attendance card and the pending marks screen decide without a screen:
// labels, searches, sorting and grouping, the state keys of the attendance
// buttons and the bodies they send, the week of the staffing load, and the
// readings of a held-back mark.

#include "models/child.h"
#include "models/employee.h"
#include "utils/ordered_json.h"

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>

namespace nuvela::owner_people {

// ---- Attendance state buttons ----

struct MarkButton {
    QString key;
    QString label;
    QString colorToken; // a theme colour name
    QString iconKey;
};
// The six buttons of a staff member, and of a child (whose late and left
// buttons differ in colour), in their order.
const QList<MarkButton> &employeeMarkButtons();
const QList<MarkButton> &childMarkButtons();

// ---- Staff ----

// "manager" "מנהל/ת", "teacher" "גננת", "caregiver" and "educator"
// "מטפל/ת / מחנך/ת", "assistant" "סייעת"; any other code as it is.
QString roleLabel(const QString &role);
// The theme colour of a role's avatar.
QString roleColorToken(const QString &role);
// Today's label of a staff member's status ("לא מסומן" for none).
QString todayAttendanceLabel(const std::optional<QString> &todayStatus);
// The button a status highlights; empty for none.
QString employeeButtonKey(const std::optional<QString> &todayStatus);
// Trimmed, lower-case search over the full name, phone, role code and role label.
QList<Employee> filterEmployees(const QList<Employee> &employees, const QString &query);
// The record as it looks after a tap on `key` at `now` ("HH:MM:SS").
Employee patchEmployee(const Employee &record, const QString &key, const QString &now);
// The body of a staff member's mark: `date`, the time the key takes
// (`clock_in` or `clock_out`) and `status`; none for an unknown key.
std::optional<QJsonObject> employeeMarkBody(const QString &key, const QString &date, const QString &now);

// The employment-status chips of the employees tab, in order.
struct EmploymentChip {
    QString key;
    QString label;
    QString mark; // empty for "all"
};
const QList<EmploymentChip> &employmentChips();
// "🟢 פעילים (5)": the chip's count from `counts`; "all" counts everyone.
QString employmentChipText(const EmploymentChip &chip, const QMap<QString, qint64> &counts);
// The card's label of an employment status (any other value as it came).
QString employmentStatusLabel(const QString &status);

// ---- Children ----

// "present" reads as "arrived"; any other status as it is.
QString childUiKey(const QString &status);
// The label of a child's status ("לא מסומן" for anything unknown).
QString statusLabel(const QString &status);
// "present" "הגיעו", "absent" "חסרים", "sick" "חולים", "vacation" "חופשה".
QString attendanceFilterLabel(const QString &filter);
// Trimmed, lower-case search over the names and class; phones and the
// personal id as they are.
QList<Child> filterChildren(const QList<Child> &children, const QString &query);
// The search, then, with a filter, the children whose status is the filter.
QList<Child> listedChildren(const QList<Child> &children, const QString &query, const std::optional<QString> &filter);
// By "last_name", "class" (none as empty) or else first name, by plain
// comparison of the texts.
QList<Child> sortChildren(const QList<Child> &children, const QString &sortBy);
inline constexpr QStringView kNoClassTitle = u"לא משויך לכיתה";
// The children under their class names (kNoClassTitle for none), groups in
// the plain order of their titles, children in the given order.
QList<QPair<QString, QList<Child>>> groupChildrenByClass(const QList<Child> &sorted);

// Whom a parent invitation for the child goes to: the father's name and
// phone, each else the mother's; the father's e-mail.
struct InviteTarget {
    QString name;
    QString phone;
    QString email;
};
InviteTarget inviteTarget(const Child &child);
// The body of the invitation: `entity_type`, `name`, `phone`, [`email`],
// `child_id` in that order; `email` only when not empty.
OrderedJson invitationBody(const Child &child, const InviteTarget &target);
// An invitation's fields in the order they go out: `entity_type`, `name`,
// `phone`, `email`, `child_id`, then any others as given.
OrderedJson invitationRequest(const QJsonObject &fields);

// ---- Staffing ----

// The Sunday of the week of `day`, counted in calendar days.
QDate weekSunday(const QDate &day);
// "sunday" … "friday"; none on Saturday.
std::optional<QString> dayKey(const QDate &day);

struct StaffingEntry {
    QJsonValue classId;
    QString className;
    qint64 required = 0;
    qint64 plannedOpen = 0;
    qint64 plannedClose = 0;
    qint64 staffPresent = 0;
    qint64 childrenPresent = 0;
    bool met() const { return staffPresent >= required; }
};
// An integer, a text of an integer, or a real number's integer part; else 0.
qint64 lenientInt(const QJsonValue &value);
// Today's staffing from the reply; none when `classes` is not a list or
// `today` is a Saturday (the old entries stay then).
std::optional<QList<StaffingEntry>> staffingFromReply(const QJsonObject &reply, const QDate &today);

// ---- Pending marks ----

// The days the pending list asks for: 30 calendar days back to the day itself.
QPair<QDate, QDate> pendingRange(const QDate &opened);
// The objects of the reply's "pending" list; anything else is skipped.
QList<QJsonObject> pendingItems(const QJsonObject &reply);
QString humanReason(const QString &code);
// The first entry time (check_in_1 … 4) and the latest exit (check_out_4 …
// 1); "—" when none.
QString firstCheckIn(const QJsonObject &mark);
QString lastCheckOut(const QJsonObject &mark);

} // namespace nuvela::owner_people
