#pragma once

// One staff member of a daycare as the backend describes it to the owner.

#include "utils/iso_date_time.h"
#include "utils/ordered_json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

// The optional arguments of Employee::withDayAttendance.
struct EmployeeDayAttendance {
    std::optional<QString> clockIn;
    std::optional<QString> clockOut;
    bool clearClockIn = false;
    bool clearClockOut = false;
};

// An immutable value: changes are made on a copy (withDayAttendance,
// withPhoto) that replaces the old record in its list.
//
// Yes/no facts that the backend sends as 0 or 1 are kept as integers.
//
// Sensitive fields: accessCode, and the bank and pension account numbers.
// toJson() is only for sending the record back to the backend (it never
// writes the access code); never log a record, write it to preferences or
// keep it in a cache file. toString() is the diagnostic form and names only
// id, name and role.
struct Employee {
    // Identity and contact
    qint64 id = 0;
    qint64 daycareId = 0;
    std::optional<qint64> wpUserId;
    std::optional<qint64> photoId;
    QString firstName;
    QString lastName;
    std::optional<QString> personalId;
    std::optional<QString> phone;
    std::optional<QString> phoneSecondary;
    std::optional<QString> email;
    std::optional<QString> gender;
    std::optional<QString> dateOfBirth;

    // Role, rights and status
    std::optional<QString> role;
    std::optional<qint64> classId;
    qint64 isManager = 0;
    qint64 aiAssistantEnabled = 0;
    qint64 appProminentStaffClock = 0;
    qint64 forceHardened = 0;
    std::optional<QString> hardenedConsentAt;
    // "active", "on_vacation", "sick_leave", "suspended", "left", "inactive"
    QString employmentStatus = QStringLiteral("active");

    // Employment and pay
    std::optional<QString> startDate;
    std::optional<QString> address;
    std::optional<QString> city;
    std::optional<QString> profilePhotoUrl;
    std::optional<QString> salaryType;
    std::optional<double> salaryAmount;
    std::optional<QString> sectorType;
    std::optional<QString> employmentType;
    std::optional<double> weeklyHours;
    std::optional<qint64> positionPercent;
    std::optional<qint64> workDaysPerWeek;
    std::optional<QString> dayOffType;
    std::optional<QString> dayOff;
    std::optional<qint64> flexibleDayOff;

    // Pension
    std::optional<QString> pensionStartType;
    std::optional<double> pensionEmployerRate;
    std::optional<QString> pensionFundType;
    std::optional<QString> pensionPolicyNumber;
    std::optional<QString> pensionBankName;
    std::optional<QString> pensionBankBranch;
    std::optional<QString> pensionBankAccount;

    // Global hours, travel eligibility and salary bank account
    std::optional<double> globalWeeklyHours;
    std::optional<double> globalMonthlyHours;
    std::optional<qint64> travelAllowanceEligible;
    std::optional<QString> bankCode;
    std::optional<QString> bankName;
    std::optional<QString> bankBranch;
    std::optional<QString> bankAccount;
    std::optional<QString> bankOwnerName;

    // Working hours by weekday (no Saturday)
    std::optional<QString> workHoursSunday;
    std::optional<QString> workHoursMonday;
    std::optional<QString> workHoursTuesday;
    std::optional<QString> workHoursWednesday;
    std::optional<QString> workHoursThursday;
    std::optional<QString> workHoursFriday;

    // Emergency contact and certificates
    std::optional<QString> emergencyContactName;
    std::optional<QString> emergencyContactPhone;
    std::optional<QString> emergencyContactRelationship;
    std::optional<QString> firstAidType;
    std::optional<QString> firstAidDate;
    std::optional<QString> safeConductDate;
    std::optional<QString> qualificationTypes;
    std::optional<QString> qualificationCommitmentDate;
    std::optional<QString> caregiverCommitmentDate;

    // Location check, notifications and rights
    std::optional<QString> gpsMode;
    std::optional<qint64> gpsCustomRadius;
    std::optional<QString> gpsConsentDate;
    std::optional<QString> notificationMethod;
    std::optional<qint64> canManageAttendance;
    std::optional<qint64> canMessageParents;

    // Consents, access and shift preferences (never written back)
    std::optional<QString> privacyConsentDate;
    std::optional<QString> biometricConsentDate;
    std::optional<QString> authMethod;
    std::optional<QString> accessCode;
    std::optional<QString> accessCodeExpires;
    std::optional<QString> preferredLanguage;
    std::optional<QString> permissionsOverride;
    std::optional<qint64> prefersMorning;
    std::optional<qint64> prefersAfternoon;
    std::optional<qint64> canOpen;
    std::optional<qint64> canClose;
    std::optional<qint64> canSubstitute;

    // Payroll number and address parts
    std::optional<QString> externalEmployeeNumber;
    std::optional<QString> addressStreet;
    std::optional<QString> addressHouseNumber;
    std::optional<QString> addressEntrance;
    std::optional<QString> addressFloor;
    std::optional<QString> addressApartment;

    // Travel allowance, bonus, break, notes and health
    std::optional<QString> travelCalcMode;
    std::optional<qint64> travelDistanceMeters;
    std::optional<double> travelDailyRoundTripCost;
    std::optional<double> travelMonthlyPassCost;
    std::optional<double> travelMonthlyFixedAmount;
    std::optional<QString> travelPassType;
    std::optional<double> fixedMonthlyBonusAmount;
    std::optional<QString> fixedMonthlyBonusType;
    std::optional<QString> fixedMonthlyBonusLabel;
    std::optional<QString> breakPolicyOverride;
    std::optional<QString> notes;
    std::optional<QString> hmo;
    // Allergy codes of the allergy catalogue, as JSON text of a list.
    std::optional<QString> allergiesJson;
    bool isAllergic = false;
    std::optional<qint64> canVerifyDocuments;

    // Record times, assignments and today
    std::optional<RecordTime> createdAt;
    std::optional<RecordTime> updatedAt;
    std::optional<QList<QJsonObject>> classes;
    std::optional<qint64> totalAssignedPercent;
    std::optional<QList<QJsonObject>> assignedClassesData;
    std::optional<QString> todayStatus;
    std::optional<QString> clockIn;
    std::optional<QString> clockOut;

    // Never fails on ordinary JSON: every field falls back to its default.
    static Employee fromJson(const QJsonObject &json);

    // For sending to the backend only. "first_name", "last_name", "status"
    // first, then the written fields in record order, "photo_id" right after
    // "city". The staff form sends toOrderedJson().toBytes() where the order
    // matters; toJson() is the same members as a QJsonObject.
    OrderedJson toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }

    QString fullName() const { return firstName + QLatin1Char(' ') + lastName; }
    bool isActive() const { return employmentStatus == QLatin1String("active"); }
    // Absent when the staff member is not marked allergic; else the line of
    // the allergy codes, or a fixed reminder to check with the manager.
    std::optional<QString> allergiesNoticeForCaregivers() const;
    // Today's status is one of "clocked_in", "present", "arrived", "late".
    bool isAtWorkToday() const;

    using DayAttendance = EmployeeDayAttendance;
    // A copy with today's status replaced. The clock-in time is cleared,
    // replaced by `clockIn` when given, or kept; the clock-out time is
    // cleared or becomes `clockOut` (absent when not given).
    Employee withDayAttendance(const QString &todayStatus, const DayAttendance &change = {}) const;
    // A copy with the photo id and address replaced where given.
    Employee withPhoto(std::optional<qint64> photoId, std::optional<QString> photoUrl) const;

    // Diagnostic form: "Employee(id: 5, name: Dana Levi, role: teacher)".
    QString toString() const;
};

} // namespace nuvela
