#pragma once

// The capacity calculator's model and its check against the daycare
// supervision law's table: group sizes, the approval maximum, children per
// counted staff member and floor area per child. Also the two small
// calculators of the page: how many children fit one room, and how many
// children and adults fit the protected room. Everything is computed on the
// device; nothing here talks to the backend.

#include <QList>
#include <QString>
#include <QTime>

#include <array>
#include <optional>

namespace nuvela::capacity {

// Age-group keys ("mixed" is for a classroom only) and regulation types.
inline const QString kInfants = QStringLiteral("0_15");
inline const QString kToddlers = QStringLiteral("15_24");
inline const QString kSeniors = QStringLiteral("24_plus");
inline const QString kMixed = QStringLiteral("mixed");
inline const QString kStandard = QStringLiteral("standard");
inline const QString kExtended = QStringLiteral("extended");

// A staff member assigned to every classroom.
inline constexpr qint64 kAllClassrooms = -1;

// One row of the law's table.
struct AgeStandard {
    int maxChildren; // group size of column A
    int maxWithApproval; // group size with the supervisor's approval
    int ratio; // children per counted staff member
    double sqmPerChild; // activity room per child
    QString label; // the age group's option text
};

// The three age groups, youngest first.
const QList<QString> &ageGroupsOfTable();
// The row of `ageGroup` under `regType` ("extended", anything else reads as
// "standard"); none for "mixed" or a text outside the table.
const AgeStandard *standardFor(const QString &regType, const QString &ageGroup);
// Whether `regType` is one of the table's two types.
bool isRegulationType(const QString &regType);

struct StaffRole {
    QString key;
    QString label;
    bool countsForRatio; // by default
};
// caregiver, assistant, manager, cook, cleaner, other.
const QList<StaffRole> &staffRoles();
// The role's default; false for a key outside the table.
bool roleCountsByDefault(const QString &role);

struct Classroom {
    qint64 id = 0;
    QString name;
    QString ageGroup = kInfants;
    qint64 children = 0;
    double roomSqm = 0; // 0: not given
    qint64 mixed0_15 = 0;
    qint64 mixed15_24 = 0;
    qint64 mixed24Plus = 0;
    std::optional<qint64> sourceClassId; // the daycare class it was loaded from

    // The name, or "כיתה <id>" when it is empty.
    QString displayName() const;
};

struct StaffMember {
    qint64 id = 0;
    QString name;
    QString role = QStringLiteral("caregiver");
    bool countsForRatio = true;
    // None, kAllClassrooms, or a classroom's id.
    std::optional<qint64> assignedClassId;
};

// One line of a result card; `ok` absent for a line that only informs.
struct Metric {
    QString label;
    QString value;
    std::optional<bool> ok;
    bool operator==(const Metric &) const = default;
};

struct ClassResult {
    QString name;
    QString status; // "pass", "warn" or "fail"
    QList<Metric> metrics;
};

struct ComplianceIssue {
    QString severity; // "error" or "warning"
    QString message;
};

struct CapacityCheck {
    QList<ComplianceIssue> issues;
    QList<ClassResult> results;
};

// The check of every classroom, in list order.
CapacityCheck calculate(const QString &regType, const QList<Classroom> &classrooms, const QList<StaffMember> &staff);

// The calculator's model as the page edits it.
struct CapacityModel {
    QString regType = kStandard;
    QString sector = QStringLiteral("private_42");
    QTime openTime{7, 0};
    QTime closeTime{16, 0};
    std::array<bool, 7> workingDays{true, true, true, true, true, false, false}; // Sunday first
    QList<Classroom> classrooms;
    QList<StaffMember> staff;
    qint64 nextClassroomId = 1;
    qint64 nextStaffId = 1;

    // "כיתה <count before + 1>", infants, empty.
    Classroom &addClassroom();
    // Also clears the assignment of the staff members assigned to it.
    void removeClassroom(qint64 id);
    // "עובד/ת <count before + 1>", a caregiver counted towards the ratio.
    StaffMember &addStaff();
    void removeStaff(qint64 id);
    // Empties both lists and numbers anew from 1.
    void clearLists();

    Classroom *classroom(qint64 id);
    StaffMember *staffMember(qint64 id);

    // Sets the role and the role's default for the ratio switch.
    static void setRole(StaffMember &member, const QString &role);
    // Sets one of a mixed classroom's counts ("0_15", "15_24", "24_plus")
    // and makes the children their sum.
    static void setMixedCount(Classroom &room, const QString &ageGroup, qint64 count);

    CapacityCheck check() const { return calculate(regType, classrooms, staff); }
};

// The number fields of the page read what is typed leniently: a whole
// number (else 0) and a finite decimal (else 0).
qint64 wholeFromText(const QString &text);
double decimalFromText(const QString &text);

// How many children fit one room: the floor of the area over the group's
// area per child, at most the approval maximum. None for an area that is not
// a finite number above 0, or an age group outside the table.
std::optional<qint64> singleClassResult(const QString &regType, const QString &ageGroup, const QString &areaText);
// "לפי שטח: … | לפי תקן: … (… באישור) | צוות נדרש: …" for `result` children.
QString singleClassExplanation(const QString &regType, const QString &ageGroup, const QString &areaText, qint64 result);

// Shelter stays: "short" (0.2 m² a child, 0.4 an adult) or "long" (0.5 and 1.25).
struct ShelterRates {
    double child;
    double adult;
};
ShelterRates shelterRates(const QString &mode);

struct ShelterFigures {
    qint64 childrenOnly = 0;
    qint64 adultsOnly = 0;
    qint64 mixChildren = 0; // with at least two adults, one for every six children
    qint64 mixAdults = 0;
    bool operator==(const ShelterFigures &) const = default;
};
// None unless `sqm` is a finite number above 0.
std::optional<ShelterFigures> shelterFigures(const QString &mode, double sqm);

} // namespace nuvela::capacity
