#pragma once

// What the staff member form holds and how it turns into the staff record
// and back: the choices it offers, its values with the defaults of a new
// staff member, filling them from a record, the weekly schedule with its
// hours and position percentage, and the request body of a save.

#include "models/employee.h"
#include "utils/labels/label_table.h"
#include "utils/ordered_json.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <span>
#include <utility>

namespace nuvela::employee_form {

inline constexpr QStringView kRequired = u"שדה חובה";

// ---- Choices ----

std::span<const LabelRow> statusOptions();
// The first row ("" "לא צוין") stands for no gender given.
std::span<const LabelRow> genderOptions();
std::span<const LabelRow> roleOptions();
std::span<const LabelRow> sectorOptions();
std::span<const LabelRow> employmentTypeOptions();
std::span<const LabelRow> dayOffTypeOptions();
// The first row ("" "בחר יום…") stands for no fixed day off.
std::span<const LabelRow> dayOffOptions();

// ---- The week ----

// The seven days, Sunday first, as the record names them.
inline constexpr std::array<QStringView, 7> kDays{u"sunday",   u"monday", u"tuesday", u"wednesday",
                                                  u"thursday", u"friday", u"saturday"};
// "ראשון" … "שבת", in the same order.
QString dayCaption(int day);

struct DayHours {
    bool works = false;
    QString start;
    QString end;
    bool operator==(const DayHours &) const = default;
};
using Week = std::array<DayHours, 7>;

// A new staff member's week: every day but Saturday, 07:00 to 16:00, on Friday to 13:00.
Week defaultWeek();

// Every quarter hour from 06:00 to 22:45 ("06:00", "06:15", …): 68 times.
const QStringList &quarterHourOptions();

// "7:5" → "07:05": the hour and minute written with two digits; a piece
// without ":" comes back trimmed; a part that is not a number reads as 00.
QString hhmmFromPart(const QString &piece);
// "07:30" or "07:30:00" → (7, 30); none unless the first two parts are whole numbers.
std::optional<std::pair<int, int>> normalizeTimeFragment(const QString &text);
// The hours from start to end; an end at or before the start runs into the
// next day (equal times count 24 hours). None when either time does not read.
std::optional<double> dayDurationHours(const QString &start, const QString &end);

// 40 for "public", 42 for every other sector.
double sectorBaselineHours(const QString &sector);
// The hours of the working days of the week.
double computePartialWeekHours(const Week &week);
// The week's hours against the sector's baseline, in percent, to the
// nearest whole number (halves away from zero), held between 0 and 999.
int computePositionPercentRounded(const Week &week, const QString &sector);

// ---- Values ----

struct Values {
    // Personal
    QString firstName, lastName, personalId, phone, phoneSecondary, email, city, dateOfBirth;
    QString address; // the stored free-text address: no control, carried into the body
    QString street, houseNumber, entrance, floor, apartment;
    QString externalEmployeeNumber;
    QString status = QStringLiteral("active");
    QString gender;

    // Employment
    QString role = QStringLiteral("teacher");
    qint64 classId = 0; // 0: no class
    int isManager = 0; // no control: kept from the record
    int aiAssistantEnabled = 0;
    int forceHardened = 0;
    QString startDate;
    QString employmentType = QStringLiteral("full");
    QString sectorType = QStringLiteral("private");
    QString dayOffType = QStringLiteral("fixed");
    QString dayOff;
    QString manualWeeklyHours, manualPositionPercent;
    Week week = defaultWeek();
    int prefersMorning = 0, prefersAfternoon = 0, canOpen = 1, canClose = 1, canSubstitute = 1;

    // Salary and pension
    QString salaryType = QStringLiteral("hourly");
    QString salaryAmount;
    QString globalWeeklyHours = QStringLiteral("42");
    QString globalMonthlyHours = QStringLiteral("182");
    QString pensionStartType = QStringLiteral("immediate");
    QString pensionRateChoice = QStringLiteral("6.33"); // "6.33", "8.33" or "custom"
    QString pensionCustomRate;
    QString pensionFundType, pensionPolicyNumber, pensionBankName, pensionBankBranch, pensionBankAccount;

    // Bank
    QString bankCode, bankBranch, bankAccount, bankOwnerName;

    // Emergency contact
    QString emergencyContactName, emergencyContactPhone, emergencyContactRelationship;

    // Certifications
    QString firstAidType, firstAidDate, qualificationCommitmentDate, caregiverCommitmentDate;
    bool safeConduct = false;
    QString safeConductDate;
    QStringList qualificationTypes;

    // Location and permissions
    QString gpsMode = QStringLiteral("default");
    QString gpsCustomRadius; // metres
    QString gpsCustomRadiusKm; // follows the metres; never saved
    QString notificationMethod = QStringLiteral("sms"); // no control: kept from the record
    int canManageAttendance = 1, canMessageParents = 0, canVerifyDocuments = 0, appProminentStaffClock = 0;

    // Health, notes, travel and bonus
    QString notes;
    QString hmo;
    QStringList allergies; // insertion order, no repeats
    int travelAllowanceEligible = 1;
    QString travelCalcMode = QStringLiteral("none");
    QString travelPassType = QStringLiteral("none");
    QString fixedMonthlyBonusType = QStringLiteral("none");
    QString travelDistanceMeters, travelDailyRoundTripCost, travelMonthlyPassCost, travelMonthlyFixedAmount;
    QString fixedMonthlyBonusAmount, fixedMonthlyBonusLabel;
    QString breakPolicyOverride;

    bool operator==(const Values &) const = default;
};

// A stored number as the form's fields show it: an integer plainly, a real
// number in its shortest form with at least one decimal (40 → "40.0"); none
// gives `fallback`.
QString safeStr(std::optional<double> value, const QString &fallback = {});
QString safeStr(std::optional<qint64> value, const QString &fallback = {});

// The kilometres field for a metres text: "100" → "0.100"; empty unless it
// is a whole number above 0.
QString kmFromMeters(const QString &meters);

// The values of a record, on the defaults of a new staff member.
Values populate(const Employee &employee);

// The weekly hours and position percentage a save sends (either may be absent).
std::pair<std::optional<double>, std::optional<qint64>> weeklyHoursAndPercent(const Values &values);

// The body of a save, keys in their fixed order.
OrderedJson collectData(const Values &values);

// What the signed-in staff member's own clock setting becomes after a save.
int prominentStaffClockSent(const Values &values);

} // namespace nuvela::employee_form
