/*
 * Checks classrooms against a fixed table of child limits, staff ratios and floor area per child,
 * and works out how many people a single room or a shelter can hold. CapacityModel edits classroom
 * and staff lists that are linked by classroom id; calculate reads such lists and returns metrics,
 * a status and issues for each room without changing them. The single-class and shelter figures
 * work from typed text or a plain number and share the rounding helpers. Staff counts use exact
 * integer arithmetic, while areas are compared with a small tolerance so that typed decimals
 * landing on a limit still pass.
 */
#include "services/children/capacity_calculation.h"

#include "utils/json_readers.h"
#include "utils/number_text.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::capacity {

namespace {

// Areas are typed decimals: 6.6 m² for three children of 2.2 m² must fit,
// although 3 × 2.2 is a hair above 6.6 in binary.
constexpr double kAreaTolerance = 1e-9;

struct TableRow {
    QString regType;
    QString ageGroup;
    AgeStandard standard;
};

// Built once on first use and never changed, so the pointers standardFor hands out into it stay
// valid.
const QList<TableRow> &table()
{
    static const QList<TableRow> rows{
        {kStandard, kInfants, {20, 22, 6, 2.8, u"תינוקות (0-15 חודש)"_s}},
        {kStandard, kToddlers, {24, 28, 9, 2.6, u"פעוטות (15-24 חודש)"_s}},
        {kStandard, kSeniors, {30, 33, 11, 2.2, u"בוגרים (24-36 חודש)"_s}},
        {kExtended, kInfants, {20, 22, 5, 2.8, u"תינוקות (0-15 חודש)"_s}},
        {kExtended, kToddlers, {24, 28, 8, 2.6, u"פעוטות (15-24 חודש)"_s}},
        {kExtended, kSeniors, {30, 33, 10, 2.2, u"בוגרים (24-36 חודש)"_s}},
    };
    return rows;
}

// The smallest whole number not below a / b, for b above 0.
qint64 ceilDiv(qint64 a, qint64 b)
{
    // Integer division drops the fraction, so a positive value is raised first: 7 / 6 becomes 12 /
    // 6 = 2. For a negative value dropping the fraction already rounds up: -7 / 3 gives -2.
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// Used for how many people fit an area: 6.6 / 2.2 can come out just under 3 in binary, and a plain
// floor would lose a child.
qint64 floorTolerant(double value)
{
    return static_cast<qint64>(std::floor(value + kAreaTolerance));
}

// From seven children on a group needs at least two staff members.
qint64 withMinimumTwo(qint64 staff, qint64 children)
{
    // Seven seniors at a ratio of 11 need one by division and get two; six children keep one, and
    // an empty room keeps zero.
    return staff < 2 && children >= 7 ? 2 : staff;
}

bool atLeast(double value, double minimum)
{
    return value + kAreaTolerance >= minimum;
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

QString number(qint64 value)
{
    return QString::number(value);
}

} // namespace

// Lists only groups that have a row under both regulation types, so calculate can use standardFor
// on them without a null check.
const QList<QString> &ageGroupsOfTable()
{
    static const QList<QString> groups{kInfants, kToddlers, kSeniors};
    return groups;
}

bool isRegulationType(const QString &regType)
{
    return regType == kStandard || regType == kExtended;
}

const AgeStandard *standardFor(const QString &regType, const QString &ageGroup)
{
    // Any type other than the extended one is read as the standard one, so only an unknown age
    // group gives null.
    const QString type = regType == kExtended ? kExtended : kStandard;
    for (const TableRow &row : table()) {
        if (row.regType == type && row.ageGroup == ageGroup)
            return &row.standard;
    }
    return nullptr;
}

// The flag is the starting value for a member's countsForRatio: caregivers and assistants count
// towards the staff ratio, the other roles do not.
const QList<StaffRole> &staffRoles()
{
    static const QList<StaffRole> roles{
        {u"caregiver"_s, u"מטפל/ת / מחנך/ת"_s, true}, {u"assistant"_s, u"סייע/ת"_s, true},
        {u"manager"_s, u"מנהל/ת"_s, false},           {u"cook"_s, u"טבח/ית"_s, false},
        {u"cleaner"_s, u"ניקיון"_s, false},           {u"other"_s, u"אחר"_s, false},
    };
    return roles;
}

bool roleCountsByDefault(const QString &role)
{
    for (const StaffRole &row : staffRoles()) {
        if (row.key == role)
            return row.countsForRatio;
    }
    // An unknown role does not count, so it cannot hide a staff shortage.
    return false;
}

QString Classroom::displayName() const
{
    return name.isEmpty() ? u"כיתה "_s + number(id) : name;
}

// For each classroom it derives the limits, required staff and required area, then counts the
// assigned staff, and finally sets the status and issues from those numbers. A mixed room is
// measured in two ways and the stricter result holds.
CapacityCheck calculate(const QString &regType, const QList<Classroom> &classrooms, const QList<StaffMember> &staff)
{
    CapacityCheck out;
    for (const Classroom &room : classrooms) {
        ClassResult result;
        result.name = room.displayName();
        result.status = u"pass"_s;
        const qint64 n = room.children;
        // These zeros remain when the age group is neither mixed nor in the table; a single child
        // then exceeds the limit and the room fails.
        qint64 limitA = 0;
        qint64 limitApproval = 0;
        qint64 required = 0;
        double requiredArea = 0;
        double minimumPerChild = 2.2;

        if (room.ageGroup == kMixed) {
            const std::array<std::pair<QString, qint64>, 3> counts{
                {{kInfants, room.mixed0_15}, {kToddlers, room.mixed15_24}, {kSeniors, room.mixed24Plus}}};
            // The load is a sum of fractions: summed over a common
            // denominator so its ceiling is exact.
            qint64 denominator = 1;
            // With standard ratios of 6, 9 and 11 the common denominator is 198. Six infants add 6
            // × 33 and nine toddlers 9 × 22, together 396, which is exactly 2 staff; adding
            // rounded fractions could push the ceiling to 3.
            for (const QString &group : ageGroupsOfTable())
                denominator = std::lcm(denominator, qint64(standardFor(regType, group)->ratio));
            qint64 loadNumerator = 0;
            double weightedArea = 0;
            for (const auto &[group, count] : counts) {
                // Empty groups add no load, and a negative count cannot lower the total.
                if (count <= 0)
                    continue;
                const AgeStandard *row = standardFor(regType, group);
                loadNumerator += count * (denominator / row->ratio);
                weightedArea += double(count) * row->sqmPerChild;
            }
            // The minimum looks at the whole room's children, not at one group. That total comes
            // from room.children, so it must match the three counts, as setMixedCount ensures.
            const qint64 weighted = withMinimumTwo(ceilDiv(loadNumerator, denominator), n);
            const qint64 c0 = counts[0].second;
            const qint64 c15 = counts[1].second;
            const qint64 c24 = counts[2].second;
            // On a tie the younger group wins: 5 infants, 5 toddlers and 3 seniors are judged as
            // infants.
            const QString dominant = (c0 >= c15 && c0 >= c24) ? kInfants
                : (c15 >= c0 && c15 >= c24)                   ? kToddlers
                                                              : kSeniors;
            const AgeStandard *dominantRow = standardFor(regType, dominant);
            const qint64 dominantStaff = withMinimumTwo(ceilDiv(n, dominantRow->ratio), n);
            // Two infants and eight seniors need 2 × 2.8 + 8 × 2.2 = 23.2 m² by group but only 22
            // m² as all seniors, so 23.2 is required.
            requiredArea = std::max(weightedArea, double(n) * dominantRow->sqmPerChild);
            limitA = std::numeric_limits<qint64>::max();
            limitApproval = std::numeric_limits<qint64>::max();
            // A mixed room gets the lowest limits of the whole table, even when the group they
            // belong to has no children in it.
            for (const QString &group : ageGroupsOfTable()) {
                limitA = std::min<qint64>(limitA, standardFor(regType, group)->maxChildren);
                limitApproval = std::min<qint64>(limitApproval, standardFor(regType, group)->maxWithApproval);
            }
            required = std::max(weighted, dominantStaff);
            // An average per child for the metric below; the divisor of 1 avoids dividing by zero
            // in an empty room.
            minimumPerChild = requiredArea / double(n == 0 ? 1 : n);
            result.metrics.append({u"צוות נדרש (משוקלל)"_s, number(weighted), std::nullopt});
            result.metrics.append({u"צוות נדרש (שכבה שלטת)"_s, number(dominantStaff), std::nullopt});
            result.metrics.append({u"צוות נדרש (מחמיר)"_s, number(required), std::nullopt});
        } else if (const AgeStandard *row = standardFor(regType, room.ageGroup)) {
            limitA = row->maxChildren;
            limitApproval = row->maxWithApproval;
            required = withMinimumTwo(ceilDiv(n, row->ratio), n);
            requiredArea = double(n) * row->sqmPerChild;
            minimumPerChild = row->sqmPerChild;
            result.metrics.append({u"יחס מטפלת:ילדים"_s, u"1:"_s + number(row->ratio), std::nullopt});
            result.metrics.append({u"צוות נדרש"_s, number(required), std::nullopt});
        }

        // A member assigned to all classrooms is counted in full in each of them, and one without
        // an assignment in none.
        const qint64 assigned = std::count_if(staff.cbegin(), staff.cend(), [&room](const StaffMember &member) {
            return member.countsForRatio && member.assignedClassId
                && (*member.assignedClassId == room.id || *member.assignedClassId == kAllClassrooms);
        });

        result.metrics.append({u"ילדים בכיתה"_s, number(n), std::nullopt});
        result.metrics.append({u"מקס׳ ילדים (עמודה א)"_s, number(limitA), n <= limitA});
        result.metrics.append({u"מקס׳ באישור ממונה"_s, number(limitApproval), n <= limitApproval});
        result.metrics.append({u"צוות משובץ"_s, number(assigned), assigned >= required});

        // Without a positive area the two area metrics are left out. Area results appear only as
        // metrics and do not change the status or add an issue.
        if (room.roomSqm > 0) {
            const double perChild = n == 0 ? 0.0 : room.roomSqm / double(n);
            result.metrics.append({u"מ\"ר לילד"_s, oneDecimal(perChild), atLeast(perChild, minimumPerChild)});
            result.metrics.append(
                {u"שטח נדרש (מ\"ר)"_s, oneDecimal(requiredArea), atLeast(room.roomSqm, requiredArea)});
        }

        // The higher limit is tested first, so a room gets one message about its size. For
        // standard infants 20 passes, 21 and 22 warn, and 23 fails.
        if (n > limitApproval) {
            result.status = u"fail"_s;
            out.issues.append(
                {u"error"_s,
                 result.name + u": חריגה ממקסימום ילדים ("_s + number(n) + u" > "_s + number(limitApproval) + u")"_s});
        } else if (n > limitA) {
            result.status = u"warn"_s;
            out.issues.append(
                {u"warning"_s,
                 result.name + u": מעל התקן ("_s + number(n) + u" > "_s + number(limitA) + u") — דורש אישור ממונה"_s});
        }
        // Tested separately from the size, so a room can report both problems, and a shortage
        // turns a warning into a failure.
        if (assigned < required) {
            result.status = u"fail"_s;
            out.issues.append(
                {u"error"_s,
                 result.name + u": חסר צוות! נדרשות "_s + number(required) + u", משובצות "_s + number(assigned)});
        }
        out.results.append(result);
    }
    return out;
}

// The id comes from a counter and is not reused after a removal, while the name follows the
// current list size and may repeat. The returned reference points into the list and holds only
// until the list next changes.
Classroom &CapacityModel::addClassroom()
{
    Classroom room;
    room.id = nextClassroomId++;
    room.name = u"כיתה "_s + number(classrooms.size() + 1);
    classrooms.append(room);
    return classrooms.last();
}

void CapacityModel::removeClassroom(qint64 id)
{
    classrooms.removeIf([id](const Classroom &room) { return room.id == id; });
    // Members of the removed room stay in the list but become unassigned, so no assignment points
    // to a missing room.
    for (StaffMember &member : staff) {
        if (member.assignedClassId == id)
            member.assignedClassId.reset();
    }
}

StaffMember &CapacityModel::addStaff()
{
    StaffMember member;
    member.id = nextStaffId++;
    member.name = u"עובד/ת "_s + number(staff.size() + 1);
    staff.append(member);
    return staff.last();
}

void CapacityModel::removeStaff(qint64 id)
{
    staff.removeIf([id](const StaffMember &member) { return member.id == id; });
}

// Restarting the ids at 1 relies on both lists being emptied together; a member left behind could
// match a new classroom that received its old id.
void CapacityModel::clearLists()
{
    classrooms.clear();
    staff.clear();
    nextClassroomId = 1;
    nextStaffId = 1;
}

// Null for an unknown id. The pointer leads into the list, so it must not be kept across adding or
// removing classrooms.
Classroom *CapacityModel::classroom(qint64 id)
{
    for (Classroom &room : classrooms) {
        if (room.id == id)
            return &room;
    }
    return nullptr;
}

StaffMember *CapacityModel::staffMember(qint64 id)
{
    for (StaffMember &member : staff) {
        if (member.id == id)
            return &member;
    }
    return nullptr;
}

// Choosing a role resets countsForRatio to the role's default, overwriting a value set by hand.
void CapacityModel::setRole(StaffMember &member, const QString &role)
{
    member.role = role;
    member.countsForRatio = roleCountsByDefault(role);
}

void CapacityModel::setMixedCount(Classroom &room, const QString &ageGroup, qint64 count)
{
    if (ageGroup == kInfants)
        room.mixed0_15 = count;
    else if (ageGroup == kToddlers)
        room.mixed15_24 = count;
    else if (ageGroup == kSeniors)
        room.mixed24Plus = count;
    // Always recomputed, because calculate takes the total from children and the split from the
    // three counts.
    room.children = room.mixed0_15 + room.mixed15_24 + room.mixed24Plus;
}

qint64 wholeFromText(const QString &text)
{
    return strictWholeNumber(text).value_or(0);
}

double decimalFromText(const QString &text)
{
    return safeDouble(QJsonValue(text)).value_or(0.0);
}

namespace {

std::optional<double> positiveArea(const QString &text)
{
    const std::optional<double> area = safeDouble(QJsonValue(text));
    // Written as a negated comparison so that NaN is rejected together with zero and negative
    // areas.
    if (!area || !(*area > 0))
        return std::nullopt;
    return area;
}

} // namespace

std::optional<qint64> singleClassResult(const QString &regType, const QString &ageGroup, const QString &areaText)
{
    const std::optional<double> area = positiveArea(areaText);
    const AgeStandard *row = standardFor(regType, ageGroup);
    if (!area || !row)
        return std::nullopt;
    // Area decides until the approval limit caps it: for infants 60 m² / 2.8 gives 21, while 100
    // m² would give 35 and is held at 22.
    return std::min<qint64>(floorTolerant(*area / row->sqmPerChild), row->maxWithApproval);
}

// `result` should come from singleClassResult for the same inputs: it sets the staff figure, while
// the area figure is worked out again without the cap.
QString singleClassExplanation(const QString &regType, const QString &ageGroup, const QString &areaText, qint64 result)
{
    const AgeStandard *row = standardFor(regType, ageGroup);
    if (!row)
        return {};
    const double area = decimalFromText(areaText);
    const qint64 staff = withMinimumTwo(ceilDiv(result, row->ratio), result);
    return u"לפי שטח: "_s + number(floorTolerant(area / row->sqmPerChild)) + u" | לפי תקן: "_s
        + number(row->maxChildren) + u" ("_s + number(row->maxWithApproval) + u" באישור) | צוות נדרש: "_s
        + number(staff);
}

ShelterRates shelterRates(const QString &mode)
{
    return mode == u"long"_s ? ShelterRates{0.5, 1.25} : ShelterRates{0.2, 0.4};
}

std::optional<ShelterFigures> shelterFigures(const QString &mode, double sqm)
{
    // Infinity has to be refused as well, since the figures below are converted to whole numbers.
    if (!std::isfinite(sqm) || !(sqm > 0))
        return std::nullopt;
    const ShelterRates rates = shelterRates(mode);
    ShelterFigures out;
    out.childrenOnly = floorTolerant(sqm / rates.child);
    out.adultsOnly = floorTolerant(sqm / rates.adult);
    // Each pass needs fewer children for more adults, so it settles in a
    // step or two; the bound only guards the loop.
    qint64 adults = 2;
    // With 10 m² at 0.2 and 0.4, two adults leave room for 46 children, who need 8 adults; eight
    // adults leave room for 34, who need 6, so it stops at 34 children and 8 adults.
    for (int step = 0; step < 64; ++step) {
        const double left = sqm - double(adults) * rates.adult;
        const qint64 children = left > 0 ? floorTolerant(left / rates.child) : 0;
        const qint64 needed = std::max<qint64>(2, ceilDiv(children, 6));
        // Stored before the test, so both figures belong to the same pass and together fit the
        // area.
        out.mixChildren = children;
        out.mixAdults = adults;
        if (needed <= adults)
            break;
        adults = needed;
    }
    return out;
}

} // namespace nuvela::capacity
