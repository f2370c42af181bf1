#pragma once

// What the staff home's attendance and children tabs, the quick
// attendance sheet and the child card derive from the backend's records:
// groups and chip labels, the marks and their messages, the order of a
// selection, and how a parent's phone is shown and dialled.

#include "models/child.h"
#include "models/daycare_class.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace nuvela::staff_children {

// ---- Children tab ----

// The group of children without a class.
inline constexpr QStringView kNoClass = u"ללא כיתה";

// The first character of the first name, then of the last name (each only
// when not empty), untrimmed; "?" when both are empty.
QString initials(const QString &firstName, const QString &lastName);

// The children whose full name, lower-cased, contains the search text,
// lower-cased (not trimmed); all of them for an empty text. List order.
QList<Child> filterByName(const QList<Child> &children, const QString &search);

// The children by their trimmed class name (blank or none: "ללא כיתה"),
// groups in code-unit order of their names, children in list order.
QList<QPair<QString, QList<Child>>> groupByClass(const QList<Child> &children);

// "הכל (" + the sum of the classes' children counts (none adds 0) + ")".
QString allClassesChipLabel(const QList<DaycareClass> &classes);
// "name (count/registered)", "name (count)" or "name".
QString classChipLabel(const DaycareClass &cls);

// ---- Attendance marks ----

// The six marks of a child's card: "in", "out", "late", "absent", "sick",
// "vacation".
struct MarkPlan {
    bool absenceReport = false; // through the absence report, else an arrival or departure mark
    QString reportStatus; // the absence report's status ("not_coming" for "absent")
    QString action; // "check_in" or "check_out" for the two marks
    QString statusAfter; // the child's shown status once the mark is saved
};
MarkPlan planMark(const QString &kind);

// "נוכחות נרשמה", "יציאה נרשמה", … "עודכן" for an unknown kind.
QString actionMessage(const QString &kind);

// "gps_required", "gps_out_of_range", "gps_disabled" and "gps_timeout".
bool isGpsFailureCode(const QString &code);

// The shown status of each child in an attendance reply: rows whose
// `person_type` is "child" (or missing) and whose `person_id` is an
// integer or numeric text; a later row of a child replaces an earlier one.
QHash<qint64, QString> childStatuses(const QJsonObject &attendanceReply);

// The staff member's name for the verified route: the `employee` map's
// first and last name joined by a space and trimmed, "עובד/ת" without such
// a map.
QString staffPersonName(const std::optional<QJsonObject> &user);
// The daycare's name, "מעון" when there is none.
QString daycareNameOr(const std::optional<QString> &name);

// An error's text without the "Exception: " words of its kind.
QString errorTextWithoutKind(const QString &errorText);

// The ids chosen in the quick attendance sheet, in the order they were
// chosen.
class OrderedSelection {
public:
    const QList<qint64> &ids() const { return m_ids; }
    int size() const { return int(m_ids.size()); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    bool contains(qint64 id) const { return m_ids.contains(id); }
    // Removes the id when chosen, else adds it at the end.
    void toggle(qint64 id);
    // Every listed child is chosen (also none of none).
    bool coversAll(const QList<qint64> &listed) const;
    // Clears the selection when it covers every listed child; otherwise
    // makes it the listed children in list order.
    void toggleAll(const QList<qint64> &listed);
    void remove(const QList<qint64> &ids);

private:
    QList<qint64> m_ids;
};

// "נוכחות נרשמה ל-3 ילדים".
QString markedCountMessage(int count);

// ---- Child card ----

// What a phone row shows: "—" without the right to see it, else the
// trimmed number, or "-" when there is none.
QString phoneFieldDisplay(bool canView, const std::optional<QString> &phone);
// What a screen reader hears for a phone row.
QString phoneSemanticsLabel(const QString &rowLabel, bool canView, const std::optional<QString> &phone, bool canCall);
// Today's attendance in Hebrew ("נוכח/ת", "אינו/אינה במעון", "לא סומן היום";
// any other value as stored).
QString attendanceStatusHe(const QString &status);
// "זכר", "נקבה", the trimmed text, or "-" for none.
QString genderHe(const std::optional<QString> &gender);

// A number to dial, or the snack bar's text when there is none.
struct DialTarget {
    QString number; // digits and "+" only
    std::optional<QString> error;
};
DialTarget dialTarget(const std::optional<QString> &phone);

} // namespace nuvela::staff_children
