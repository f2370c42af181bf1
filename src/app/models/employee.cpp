/*
 * Reads an employee from backend JSON, writes the editable part back, and derives changed copies
 * and short texts from it. Both directions walk kEmployeeColumns, where the type of each member
 * picks how it is read and written; names, photo address, allergies, times, class lists and status
 * have rules of their own in fromJson. A single incoming `status` may speak of employment or of
 * today, and fromJson sorts it into two fields. The with… methods leave the original untouched and
 * return an altered copy.
 */
#include "models/employee.h"

#include "models/reading/record_fields.h"
#include "utils/json_readers.h"
#include "utils/labels/allergy_catalogue.h"
#include "utils/log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using EmployeeTextField = std::optional<QString> Employee::*;
using EmployeeIntField = std::optional<qint64> Employee::*;
using EmployeeRealField = std::optional<double> Employee::*;
using EmployeeFlagIntField = qint64 Employee::*; // integer with default 0

// The plainly read fields, in record order. `written` says whether toJson
// writes the key (always for the integers with a default, when present for
// the optional ones). Fields with their own reading rule are set in fromJson
// and written by hand.
struct EmployeeColumn {
    // A view of a string literal, which lives as long as the program. A key built at run time
    // would dangle here.
    QStringView key;
    // The declared type of the Employee member decides which alternative is held. Changing a field
    // from an optional integer to an optional real thus changes its reading as well, with no edit
    // to its row.
    std::variant<EmployeeTextField, EmployeeIntField, EmployeeRealField, EmployeeFlagIntField> field;
    bool written;
};

// Adding a row is enough for a field with one of the four types. The order of the rows is the
// order of the written keys, apart from `photo_id`, which toOrderedJson moves. Rows marked false
// are read but left out of the output.
const EmployeeColumn kEmployeeColumns[] = {
    // Identity and contact
    {u"id", &Employee::id, false},
    {u"daycare_id", &Employee::daycareId, false},
    {u"wp_user_id", &Employee::wpUserId, false},
    {u"photo_id", &Employee::photoId, true},
    {u"personal_id", &Employee::personalId, true},
    {u"phone", &Employee::phone, true},
    {u"phone_secondary", &Employee::phoneSecondary, true},
    {u"email", &Employee::email, true},
    {u"gender", &Employee::gender, true},
    {u"date_of_birth", &Employee::dateOfBirth, true},
    // Role, rights and status
    {u"role", &Employee::role, true},
    {u"class_id", &Employee::classId, true},
    {u"is_manager", &Employee::isManager, true},
    {u"ai_assistant_enabled", &Employee::aiAssistantEnabled, false},
    {u"app_prominent_staff_clock", &Employee::appProminentStaffClock, true},
    {u"force_hardened", &Employee::forceHardened, true},
    {u"hardened_consent_at", &Employee::hardenedConsentAt, true},
    // Employment and pay
    {u"start_date", &Employee::startDate, true},
    {u"address", &Employee::address, true},
    {u"city", &Employee::city, true},
    {u"salary_type", &Employee::salaryType, true},
    {u"salary_amount", &Employee::salaryAmount, true},
    {u"sector_type", &Employee::sectorType, true},
    {u"employment_type", &Employee::employmentType, true},
    {u"weekly_hours", &Employee::weeklyHours, true},
    {u"position_percent", &Employee::positionPercent, true},
    {u"work_days_per_week", &Employee::workDaysPerWeek, true},
    {u"day_off_type", &Employee::dayOffType, false},
    {u"day_off", &Employee::dayOff, true},
    {u"flexible_day_off", &Employee::flexibleDayOff, true},
    // Pension
    {u"pension_start_type", &Employee::pensionStartType, true},
    {u"pension_employer_rate", &Employee::pensionEmployerRate, true},
    {u"pension_fund_type", &Employee::pensionFundType, true},
    {u"pension_policy_number", &Employee::pensionPolicyNumber, true},
    {u"pension_bank_name", &Employee::pensionBankName, true},
    {u"pension_bank_branch", &Employee::pensionBankBranch, true},
    {u"pension_bank_account", &Employee::pensionBankAccount, true},
    // Global hours, travel eligibility and salary bank account
    {u"global_weekly_hours", &Employee::globalWeeklyHours, true},
    {u"global_monthly_hours", &Employee::globalMonthlyHours, true},
    {u"travel_allowance_eligible", &Employee::travelAllowanceEligible, true},
    {u"bank_code", &Employee::bankCode, false},
    {u"bank_name", &Employee::bankName, true},
    {u"bank_branch", &Employee::bankBranch, true},
    {u"bank_account", &Employee::bankAccount, true},
    {u"bank_owner_name", &Employee::bankOwnerName, true},
    // Working hours by weekday
    {u"work_hours_sunday", &Employee::workHoursSunday, true},
    {u"work_hours_monday", &Employee::workHoursMonday, true},
    {u"work_hours_tuesday", &Employee::workHoursTuesday, true},
    {u"work_hours_wednesday", &Employee::workHoursWednesday, true},
    {u"work_hours_thursday", &Employee::workHoursThursday, true},
    {u"work_hours_friday", &Employee::workHoursFriday, true},
    // Emergency contact and certificates
    {u"emergency_contact_name", &Employee::emergencyContactName, true},
    {u"emergency_contact_phone", &Employee::emergencyContactPhone, true},
    {u"emergency_contact_relationship", &Employee::emergencyContactRelationship, true},
    {u"first_aid_type", &Employee::firstAidType, true},
    {u"first_aid_date", &Employee::firstAidDate, true},
    {u"safe_conduct_date", &Employee::safeConductDate, true},
    {u"qualification_types", &Employee::qualificationTypes, true},
    {u"qualification_commitment_date", &Employee::qualificationCommitmentDate, true},
    {u"caregiver_commitment_date", &Employee::caregiverCommitmentDate, true},
    // Location check, notifications and rights
    {u"gps_mode", &Employee::gpsMode, true},
    {u"gps_custom_radius", &Employee::gpsCustomRadius, true},
    {u"gps_consent_date", &Employee::gpsConsentDate, false},
    {u"notification_method", &Employee::notificationMethod, true},
    {u"can_manage_attendance", &Employee::canManageAttendance, true},
    {u"can_message_parents", &Employee::canMessageParents, true},
    // Consents, access and shift preferences
    {u"privacy_consent_date", &Employee::privacyConsentDate, false},
    {u"biometric_consent_date", &Employee::biometricConsentDate, false},
    {u"auth_method", &Employee::authMethod, false},
    {u"access_code", &Employee::accessCode, false},
    {u"access_code_expires", &Employee::accessCodeExpires, false},
    {u"preferred_language", &Employee::preferredLanguage, false},
    {u"permissions_override", &Employee::permissionsOverride, false},
    {u"prefers_morning", &Employee::prefersMorning, false},
    {u"prefers_afternoon", &Employee::prefersAfternoon, false},
    {u"can_open", &Employee::canOpen, false},
    {u"can_close", &Employee::canClose, false},
    {u"can_substitute", &Employee::canSubstitute, false},
    // Payroll number and address parts
    {u"external_employee_number", &Employee::externalEmployeeNumber, true},
    {u"address_street", &Employee::addressStreet, true},
    {u"address_house_number", &Employee::addressHouseNumber, true},
    {u"address_entrance", &Employee::addressEntrance, true},
    {u"address_floor", &Employee::addressFloor, true},
    {u"address_apartment", &Employee::addressApartment, true},
    // Travel allowance, bonus, break, notes and health
    {u"travel_calc_mode", &Employee::travelCalcMode, true},
    {u"travel_distance_meters", &Employee::travelDistanceMeters, true},
    {u"travel_daily_round_trip_cost", &Employee::travelDailyRoundTripCost, true},
    {u"travel_monthly_pass_cost", &Employee::travelMonthlyPassCost, true},
    {u"travel_monthly_fixed_amount", &Employee::travelMonthlyFixedAmount, true},
    {u"travel_pass_type", &Employee::travelPassType, true},
    {u"fixed_monthly_bonus_amount", &Employee::fixedMonthlyBonusAmount, true},
    {u"fixed_monthly_bonus_type", &Employee::fixedMonthlyBonusType, true},
    {u"fixed_monthly_bonus_label", &Employee::fixedMonthlyBonusLabel, true},
    {u"break_policy_override", &Employee::breakPolicyOverride, true},
    {u"notes", &Employee::notes, true},
    {u"hmo", &Employee::hmo, true},
    {u"allergies_json", &Employee::allergiesJson, true}, // read by hand
    {u"can_verify_documents", &Employee::canVerifyDocuments, true},
    // Record times, assignments and today
    {u"total_assigned_percent", &Employee::totalAssignedPercent, false},
    {u"clock_in", &Employee::clockIn, false},
    {u"clock_out", &Employee::clockOut, false},
};

// Tells the words that describe a day from those that describe employment; fromJson uses it to
// decide where a bare `status` belongs. A word added here stops being taken as an employment
// status.
bool isClockStatus(const QString &status)
{
    return status == u"clocked_in" || status == u"clocked_out" || status == u"not_clocked_in" || status == u"sick"
        || status == u"vacation";
}

// A list gives its JSON-object elements in order; anything else is absent.
std::optional<QList<QJsonObject>> objectList(const QJsonValue &value)
{
    // Without this check a value that is no list could not be told from a list without entries.
    if (!value.isArray())
        return std::nullopt;
    return safeObjectList(value);
}

bool markedAllergic(const QJsonObject &json)
{
    // An explicit flag settles the matter, even against the other keys: `is_allergic` false with
    // "nuts" in `allergies` gives false. Without a readable flag, any text that is more than
    // spaces counts, and the coded list is asked last.
    if (const std::optional<bool> flag = safeBool(json.value(u"is_allergic")))
        return *flag;
    if (!safeString(json.value(u"allergies")).value_or(QString()).trimmed().isEmpty())
        return true;
    return allergyCodesListAny(json.value(u"allergies_json"), u"[employee/hasAllergies]");
}

} // namespace

Employee Employee::fromJson(const QJsonObject &json)
{
    using namespace fields;
    Employee e;
    for (const EmployeeColumn &column : kEmployeeColumns) {
        const QJsonValue value = json.value(column.key);
        // visit calls the lambda with the member pointer the row holds, and the lambda is compiled
        // once for each of the four types. `e.*member` is a reference, so remove_cvref_t is needed
        // for the comparisons below to match.
        std::visit(
            [&](auto member) {
                using Member = std::remove_cvref_t<decltype(e.*member)>;
                // The last branch takes whatever is not one of the three optional types, so it
                // assumes a plain integer. A new alternative in the variant needs a branch of its
                // own here, or it would be read as an integer.
                if constexpr (std::is_same_v<Member, std::optional<QString>>)
                    e.*member = safeString(value);
                else if constexpr (std::is_same_v<Member, std::optional<qint64>>)
                    e.*member = safeInt(value);
                else if constexpr (std::is_same_v<Member, std::optional<double>>)
                    e.*member = safeDouble(value);
                else
                    e.*member = safeInt(value).value_or(0);
            },
            column.field);
    }

    e.firstName = text(json, u"first_name"_s);
    e.lastName = text(json, u"last_name"_s);
    e.profilePhotoUrl = optTextEither(json, u"profile_photo_url"_s, u"photo"_s);
    // Must stay after the loop: the table also has a row for this key, and its general reader
    // would otherwise overwrite the codes read here.
    e.allergiesJson = allergyCodesFromJson(json.value(u"allergies_json"));
    // Works from the raw JSON and not from `e`, because the free-text `allergies` key has no row
    // in the table.
    e.isAllergic = markedAllergic(json);
    e.createdAt = RecordTime::read(json.value(u"created_at"));
    e.updatedAt = RecordTime::read(json.value(u"updated_at"));
    e.classes = objectList(json.value(u"classes"));
    e.assignedClassesData = objectList(json.value(u"assigned_classes"));

    const std::optional<QString> status = optText(json, u"status"_s);
    // An explicit `employment_status` wins. Otherwise a `status` of "sick" says something about
    // today, so employment becomes "active", while a status such as "inactive" is taken over as it
    // is. With neither key the employee is active.
    if (const std::optional<QString> employment = optText(json, u"employment_status"_s))
        e.employmentStatus = *employment;
    else if (status)
        e.employmentStatus = isClockStatus(*status) ? u"active"_s : *status;
    else
        e.employmentStatus = u"active"_s;

    // The other half of the split: `today_status` wins, then a `status` that is a clock word. So
    // "sick" alone gives employment "active" and today "sick", and "inactive" alone leaves today
    // absent.
    if (const std::optional<QString> today = optText(json, u"today_status"_s))
        e.todayStatus = today;
    else if (status && isClockStatus(*status))
        e.todayStatus = status;
    return e;
}

OrderedJson Employee::toOrderedJson() const
{
    OrderedJson out;
    out.insert(u"first_name"_s, firstName);
    out.insert(u"last_name"_s, lastName);
    // The employment status goes out under the plain `status` key, not `employment_status`;
    // today's status is not written.
    out.insert(u"status"_s, employmentStatus);

    auto write = [&](const EmployeeColumn &column) {
        const QString key = column.key.toString();
        std::visit(
            [&](auto member) {
                using Member = std::remove_cvref_t<decltype(this->*member)>;
                // Plain integers are always written, 0 included; the optional kinds leave their
                // key out when absent. Here `this` is const, so remove_cvref_t also strips the
                // const that would make the comparison fail.
                if constexpr (std::is_same_v<Member, qint64>)
                    out.insert(key, this->*member);
                else
                    out.insertIfPresent(key, this->*member);
            },
            column.field);
    };
    // Holds the `photo_id` row back until the `city` row has been passed, so that the key lands
    // right after `city`.
    const EmployeeColumn *photoColumn = nullptr;
    for (const EmployeeColumn &column : kEmployeeColumns) {
        if (!column.written)
            continue;
        if (column.key == u"photo_id") {
            photoColumn = &column;
            continue;
        }
        write(column);
        // Depends on the table: `photo_id` has to come before `city`, and `city` has to stay
        // marked as written, or the photo id would be lost from the output. An employee without a
        // city still gets the photo id here, since the test is on the row and not on its value.
        if (column.key == u"city" && photoColumn)
            write(*photoColumn);
    }
    return out;
}

// An absent status becomes an empty text, which matches none of the words. "present", "arrived"
// and "late" are not clock words for fromJson, so they arrive through `today_status` or
// withDayAttendance.
bool Employee::isAtWorkToday() const
{
    const QString today = todayStatus.value_or(QString());
    return today == u"clocked_in" || today == u"present" || today == u"arrived" || today == u"late";
}

Employee Employee::withDayAttendance(const QString &status, const DayAttendance &change) const
{
    Employee copy = *this;
    copy.todayStatus = status;
    // Clearing beats a new time, and with neither the old clock-in stays.
    if (change.clearClockIn)
        copy.clockIn.reset();
    else if (change.clockIn)
        copy.clockIn = change.clockIn;
    // Unlike the clock-in, the old clock-out is not kept when the change names none. From 08:00 to
    // 16:00, a change with just a clock-in of 09:00 gives 09:00 and no clock-out; a caller that
    // wants to keep 16:00 must pass it again.
    copy.clockOut = change.clearClockOut ? std::nullopt : change.clockOut;
    return copy;
}

Employee Employee::withPhoto(std::optional<qint64> newPhotoId, std::optional<QString> photoUrl) const
{
    Employee copy = *this;
    // An absent argument means "leave as it is", for the id and the address separately, so this
    // method can replace a photo but not remove one.
    if (newPhotoId)
        copy.photoId = newPhotoId;
    if (photoUrl)
        copy.profilePhotoUrl = std::move(photoUrl);
    return copy;
}

QString Employee::toString() const
{
    // A missing role shows as the word null, as in "Employee(id: 7, name: ..., role: null)".
    return u"Employee(id: "_s + QString::number(id) + u", name: "_s + fullName() + u", role: "_s
        + role.value_or(u"null"_s) + u")"_s;
}

std::optional<QString> Employee::allergiesNoticeForCaregivers() const
{
    // Absent means there is nothing to show. From here on some text is returned in any case, so a
    // marked employee does not go unmentioned for lack of details.
    if (!isAllergic)
        return std::nullopt;
    // Just the stored codes are handed over. Trimming makes a line of spaces count as no details,
    // which leads to the general sentence below.
    const QString line = nuvelaFormatAllergiesLine(std::nullopt, allergiesJson).value_or(QString()).trimmed();
    if (!line.isEmpty())
        return line;
    // Shown to users as it stands: it says the person is marked allergic without details and that
    // the manager should be asked.
    return u"מסומן אלרגי במערכת — לא הוזן פירוט; יש לוודא מול המנהלת."_s;
}

} // namespace nuvela
