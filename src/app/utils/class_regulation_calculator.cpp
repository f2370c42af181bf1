/*
 * Checks a class against a table of three age rows and gathers messages, labels and figures in one
 * snapshot. computeClassRegulation picks the table and then one of two paths: a single row with a
 * capacity, or all three rows combined by head counts. Each path works out its figures first, then
 * adds the messages in a fixed order and fills in the labels. Nothing is kept between calls; the
 * only shared data are constants.
 */
#include "utils/class_regulation_calculator.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

struct RegulationRow {
    int maxGroup;
    int maxWithApproval;
    int childrenPerStaff;
    double sqmPerChild;
    int minAge;
    int maxAge;
};

// Rows in the order "0_15", "15_24", "24_plus".
using RegulationTable = std::array<RegulationRow, 3>;

constexpr RegulationTable kStandard{{
    {20, 22, 6, 2.8, 0, 15},
    {24, 28, 9, 2.6, 15, 24},
    {30, 33, 11, 2.2, 24, 72},
}};
// Longer activity hours: one child fewer per caregiver in every group.
constexpr RegulationTable kExtended{{
    {20, 22, 5, 2.8, 0, 15},
    {24, 28, 8, 2.6, 15, 24},
    {30, 33, 10, 2.2, 24, 72},
}};

// The messages write square metres as מ"ר, the display labels as מ״ר.
const QString kUnit = u"מ\"ר"_s;
const QString kLabelUnit = u"מ״ר"_s;

// The result indexes RegulationTable, so a change in the order of rows has to be made here and in
// computeMixed, which also takes rows by position. Unknown text gives -1, for which
// computeClassRegulation returns the empty snapshot.
int rowIndex(const QString &ageGroupType)
{
    if (ageGroupType == u"0_15")
        return 0;
    if (ageGroupType == u"15_24")
        return 1;
    if (ageGroupType == u"24_plus")
        return 2;
    return -1;
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Writes the fewest digits that still read back as the same number, so 2.8 becomes "2.8" and not
// "2.80".
QString shortest(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

ComplianceMessage message(ComplianceMessageType type, const QString &text)
{
    return ComplianceMessage{type, text};
}

QString askForRoomSize()
{
    return u"הזן גודל כיתה ב"_s + kUnit + u" לחישוב דרישות"_s;
}

ClassRegulationSnapshot computeNonMixed(const RegulationRow &row, int capacity, double roomSize)
{
    // Rounded down because only whole children count: 50 square metres at 2.8 each is 17.86, so
    // 17. Zero means either no room size or a room too small for one child.
    const int roomCapacity = roomSize > 0 ? int(std::floor(roomSize / row.sqmPerChild)) : 0;
    int counted = capacity;
    // Without a capacity the staff is worked out for the largest regular group the room can take:
    // min(20, 17) = 17 for 50 square metres in the first row. With a room capacity of zero the
    // full regular group is used.
    if (capacity <= 0)
        counted = roomCapacity == 0 ? row.maxGroup : std::min(row.maxGroup, roomCapacity);
    // The cast keeps the fraction for the rounding up: 17 children at 6 per caregiver is 2.83, so
    // 3. Integer division would drop it and give 2.
    int staff = int(std::ceil(double(counted) / row.childrenPerStaff));
    // From seven children on, two caregivers are the minimum even where the ratio asks for one, as
    // with 8 children at 9 per caregiver.
    if (counted >= 7)
        staff = std::max(staff, 2);
    staff = std::max(staff, 1);

    ClassRegulationSnapshot s;
    if (roomSize <= 0) {
        s.messages.append(message(ComplianceMessageType::info, askForRoomSize()));
    } else {
        if (capacity > 0 && capacity > roomCapacity) {
            const int excess = capacity - roomCapacity;
            s.messages.append(message(ComplianceMessageType::error,
                                      u"חריגה ממרחב! חסרים %1 %2 או להוריד %3 ילדים"_s.arg(
                                          fixed(excess * row.sqmPerChild, 1), kUnit, QString::number(excess))));
            s.hasError = true;
        }
        // Three outcomes by size: in the first row up to 20 passes, 21 and 22 give a warning, and
        // 23 or more an error. Only the error sets hasError.
        if (capacity > row.maxGroup) {
            if (capacity > row.maxWithApproval) {
                s.messages.append(message(
                    ComplianceMessageType::error,
                    u"חריגה מגודל קבוצה מקסימלי! מותר עד %1 ילדים גם באישור הממונה"_s.arg(row.maxWithApproval)));
                s.hasError = true;
            } else {
                s.messages.append(
                    message(ComplianceMessageType::warning,
                            u"חריגה מגודל קבוצה רגיל. מותר עד %1 ילדים באישור הממונה"_s.arg(row.maxWithApproval)));
            }
        }
        // Relies on the checks above having added nothing, so it must stay after them; a warning
        // also suppresses the success line.
        if (s.messages.isEmpty() && capacity > 0)
            s.messages.append(message(ComplianceMessageType::success, u"הכיתה עומדת בדרישות התקנות ✓"_s));
        if (capacity == 0 && roomCapacity > 0) {
            s.messages.append(
                message(ComplianceMessageType::info,
                        u"הכיתה יכולה להכיל עד %1 ילדים (%2 באישור הממונה)"_s.arg(std::min(roomCapacity, row.maxGroup))
                            .arg(row.maxWithApproval)));
        }
    }
    s.spacePerChildLabel = shortest(row.sqmPerChild) + u' ' + kLabelUnit;
    s.maxChildrenLabel = u"%1 ילדים (%2 באישור)"_s.arg(row.maxGroup).arg(row.maxWithApproval);
    s.ratioLabel = u"1:"_s + QString::number(row.childrenPerStaff);
    s.maxByRoomLabel = roomCapacity >= 1 ? u"%1 ילדים"_s.arg(roomCapacity) : u"-"_s;
    s.requiredStaff = staff;
    s.childrenPerStaffText = QString::number(row.childrenPerStaff);
    s.minAgeMonths = row.minAge;
    s.maxAgeMonths = row.maxAge;
    return s;
}

ClassRegulationSnapshot computeMixed(const RegulationTable &table, int h0, int h15, int h24, const QString &method,
                                     double roomSize)
{
    const RegulationRow &r0 = table[0];
    const RegulationRow &r15 = table[1];
    const RegulationRow &r24 = table[2];
    const int total = h0 + h15 + h24;
    // Each age group takes its share of caregivers by its own ratio. With 6, 9 and 4 children in
    // the standard table this is 6/6 + 9/9 + 4/11 = 2.36.
    const double load =
        double(h0) / r0.childrenPerStaff + double(h15) / r15.childrenPerStaff + double(h24) / r24.childrenPerStaff;
    // Rounded up to the next half post: 2.36 doubled is 4.73, which rounds up to 5 and halves to
    // 2.5.
    double staff = std::ceil(load * 2) / 2;
    // The same minimum as in computeNonMixed: 7 children of the oldest group need only 0.64,
    // rounded to 1, and are raised to 2 here.
    if (staff < 2 && total > 6)
        staff = 2;
    staff = std::max(staff, 1.0);
    const double area = h0 * r0.sqmPerChild + h15 * r15.sqmPerChild + h24 * r24.sqmPerChild;

    const bool weighted = method == u"weighted";
    int regularMax = 0;
    int approvalMax = 0;
    if (weighted) {
        if (total > 0) {
            // An average of the group limits weighted by head count, cut to a whole number by
            // integer division. For 6, 9 and 4 children the regular limit is 456 / 19 = 24 and the
            // one with approval 516 / 19 = 27.16, so 27.
            regularMax = (h0 * r0.maxGroup + h15 * r15.maxGroup + h24 * r24.maxGroup) / total;
            approvalMax = (h0 * r0.maxWithApproval + h15 * r15.maxWithApproval + h24 * r24.maxWithApproval) / total;
        }
    } else {
        // Ties go to the younger group because it is tested first; the oldest group is left only
        // when it is larger than both others. Any method other than "weighted" takes this branch.
        const RegulationRow *dominant = &r24;
        if (h0 >= h15 && h0 >= h24)
            dominant = &r0;
        else if (h15 >= h0 && h15 >= h24)
            dominant = &r15;
        regularMax = dominant->maxGroup;
        approvalMax = dominant->maxWithApproval;
    }
    // Uses the load before rounding, so 19 children with a load of 2.36 show as 8.0 per caregiver,
    // not the 7.6 that 2.5 posts would give.
    const double perStaff = total > 0 && load > 0 ? total / load : 0.0;
    // Divides the room by the average area per child of this mix: 49 square metres for 19 children
    // is 2.58 each, so a room of 50 holds 19. The guards keep both divisions away from zero.
    const int roomCapacity = roomSize > 0 && total > 0 && area > 0 ? int(std::floor(roomSize / (area / total))) : 0;

    ClassRegulationSnapshot s;
    s.totalChildren = total;
    // Leaves before the labels below, which divide by the total. Staff and ages stay unset, while
    // totalChildren is 0 rather than empty.
    if (total == 0) {
        s.maxByRoomLabel = roomSize > 0 ? u"-"_s : QString();
        return s;
    }
    const QString methodName = weighted ? u"שיקלול"_s : u"שכבה שלטת"_s;
    if (roomSize <= 0) {
        s.messages.append(message(ComplianceMessageType::info, askForRoomSize()));
    } else {
        bool lined = false;
        if (roomSize < area) {
            s.messages.append(message(ComplianceMessageType::error,
                                      u"חריגה ממרחב! חסרים %1 %2"_s.arg(fixed(area - roomSize, 1), kUnit)));
            s.hasError = true;
            lined = true;
        }
        // Error and warning exclude each other here, but either can follow the floor-area error
        // above.
        if (total > approvalMax) {
            s.messages.append(
                message(ComplianceMessageType::error,
                        u"חריגה מגודל קבוצה מקסימלי! מותר עד %1 ילדים (באישור ממונה)"_s.arg(approvalMax)));
            s.hasError = true;
            lined = true;
        } else if (total > regularMax) {
            s.messages.append(
                message(ComplianceMessageType::warning,
                        u"חריגה מתפוסה רגילה (%1) - נדרש אישור ממונה עד %2 ילדים"_s.arg(regularMax).arg(approvalMax)));
            lined = true;
        }
        if (!lined)
            s.messages.append(message(ComplianceMessageType::success, u"הכיתה המעורבת עומדת בדרישות התקנות ✓"_s));
        s.messages.append(message(ComplianceMessageType::info,
                                  u"צוות נדרש: %1 מטפלות | שיטת חישוב: %2"_s.arg(fixed(staff, 1), methodName)));
    }
    s.spacePerChildLabel = fixed(area / total, 2) + u' ' + kLabelUnit + u" (משוקלל)"_s;
    s.maxChildrenLabel = u"%1 ילדים "_s.arg(regularMax) + (weighted ? u"(שיקלול)"_s : u"(שכבה שלטת)"_s);
    s.ratioLabel = u"1:"_s + fixed(perStaff, 1) + u" (משוקלל)"_s;
    s.maxByRoomLabel = roomSize > 0 ? u"%1 ילדים"_s.arg(roomCapacity) : u"-"_s;
    // Staff comes in half steps, so this rounds a half up: the message shows 2.5 and the form
    // figure becomes 3.
    s.requiredStaff = int(std::floor(staff + 0.5));
    s.childrenPerStaffText = fixed(perStaff, 1);
    // The youngest group with a child in it sets the lower age, and the values repeat the minimum
    // ages of the table rows.
    s.minAgeMonths = h0 >= 1 ? 0 : (h15 >= 1 ? 15 : 24);
    s.maxAgeMonths = 72;
    return s;
}

} // namespace

ClassRegulationSnapshot computeClassRegulation(const QString &ageGroupType, int capacity, int mixed0_15, int mixed15_24,
                                               int mixed24Plus, const QString &mixedCalcMethod, double roomSizeSqm,
                                               const QString &regulationType)
{
    if (regulationType == u"custom")
        return {};
    const RegulationTable &table = regulationType == u"extended" ? kExtended : kStandard;
    if (ageGroupType == u"mixed")
        return computeMixed(table, mixed0_15, mixed15_24, mixed24Plus, mixedCalcMethod, roomSizeSqm);
    const int row = rowIndex(ageGroupType);
    if (row < 0)
        return {};
    return computeNonMixed(table[std::size_t(row)], capacity, roomSizeSqm);
}

} // namespace nuvela
