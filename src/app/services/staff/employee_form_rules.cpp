/*
 * Converts a stored staff record into editable form values and those values back into the body of
 * a save. populate reads an Employee into a Values, mostly as text, replacing absent or older
 * spellings with defaults; collectData later reads that Values, so what the one parses the other
 * must be able to write. Between them sit the week helpers, which turn "HH:MM" texts into hours
 * and a position percentage that weeklyHoursAndPercent caps for the body. The functions keep no
 * state between calls apart from constant tables and one list of times built on first use, and
 * unreadable input leads to a fallback, a null or a left-out key rather than an error.
 */
#include "services/staff/employee_form_rules.h"

#include "utils/log_categories.h"
#include "utils/number_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::employee_form {

namespace {

// The first text of a row is the value kept in Values and sent by collectData unchanged, so
// altering one also alters what is saved. The arrays live for the whole program, which keeps the
// spans returned below valid.
constexpr LabelRow kStatuses[] = {
    {u"active", u"🟢 פעיל"},      {u"on_vacation", u"🔵 בחופשה"}, {u"sick_leave", u"🟡 במחלה"},
    {u"suspended", u"🟠 מושעה"}, {u"left", u"🔴 עזב/ה"},         {u"inactive", u"⚫ לא פעיל"},
};
// Choosing the first row leaves gender out of the body, because collectData skips empty values for
// it.
constexpr LabelRow kGenders[] = {{u"", u"לא צוין"}, {u"female", u"נקבה"}, {u"male", u"זכר"}};
// "manager" is also compared by name in prominentStaffClockSent, and "teacher" and "caregiver" are
// written by populate, so these three values must stay in step with that code.
constexpr LabelRow kRoles[] = {
    {u"teacher", u"גנן/גננת"},
    {u"caregiver", u"מטפל/ת / מחנך/ת"},
    {u"assistant", u"סייע/סייעת"},
    {u"manager", u"מנהל/ת"},
    {u"cook", u"טבח/ית"},
    {u"cleaner", u"עובד/ת ניקיון"},
    {u"other", u"אחר"},
};
// sectorBaselineHours repeats the 42 and 40 hours named in these labels; a change to one needs the
// other.
constexpr LabelRow kSectors[] = {{u"private", u"פרטי (42 שעות/שבוע)"},
                                 {u"public", u"ציבורי / מעון סמל (40 שעות/שבוע)"}};
// populate maps the stored forms "full_time" and "part_time" onto these two values, and
// weeklyHoursAndPercent tests for "partial".
constexpr LabelRow kEmploymentTypes[] = {{u"full", u"משרה מלאה"}, {u"partial", u"משרה חלקית"}};
constexpr LabelRow kDayOffTypes[] = {{u"fixed", u"יום קבוע"}, {u"random", u"יום רנדומלי (משתנה)"}};
// The empty row and "none" differ in a save: the empty one leaves day_off out of the body, while
// "none" is sent as a value.
constexpr LabelRow kDaysOff[] = {
    {u"", u"בחר יום…"},         {u"sunday", u"יום ראשון"},    {u"monday", u"יום שני"},
    {u"tuesday", u"יום שלישי"}, {u"wednesday", u"יום רביעי"}, {u"thursday", u"יום חמישי"},
    {u"friday", u"יום שישי"},   {u"saturday", u"יום שבת"},    {u"none", u"ללא יום חופשי"},
};
// Indexed by the same day number as kDays and Week, with Sunday at 0.
constexpr std::array<QStringView, 7> kCaptions{u"ראשון", u"שני", u"שלישי", u"רביעי", u"חמישי", u"שישי", u"שבת"};

// Replaces only an absent value; a stored empty string comes back empty. Use textOrDefault where
// an empty string should also give the default.
QString text(const std::optional<QString> &value, const QString &fallback = {})
{
    return value.value_or(fallback);
}

// An empty stored string counts as absent here, so a field with a fixed set of choices opens on
// its default instead of on no choice.
QString textOrDefault(const std::optional<QString> &value, const QString &fallback)
{
    return value && !value->isEmpty() ? *value : fallback;
}

// Absent gives the fallback, 1 gives 1 and every other number gives 0. With a fallback of 1, an
// absent permission opens as on while a stored 0 stays off.
int flag(const std::optional<qint64> &value, int fallback)
{
    return value ? (*value == 1 ? 1 : 0) : fallback;
}

// A number typed into a field: plain decimal text, blanks around allowed.
std::optional<double> numberOf(const QString &typed)
{
    bool ok = false;
    const double number = typed.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// Unreadable text becomes a JSON null, so the key is still present in the body. Callers test for
// empty text first and leave the key out in that case.
QJsonValue numberOrNull(const QString &typed)
{
    const std::optional<double> number = numberOf(typed);
    return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null);
}

// The whole-number counterpart of numberOrNull, used for the metre fields; strictWholeNumber
// decides what counts as whole.
QJsonValue wholeOrNull(const QString &typed)
{
    const std::optional<qint64> number = strictWholeNumber(typed);
    return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null);
}

// Maps a week index onto the record's separate fields, Sunday being 0. Saturday, index 6, falls to
// the default and has no stored hours, so populate leaves it off.
std::optional<QString> workHoursOf(const Employee &employee, int day)
{
    switch (day) {
    case 0:
        return employee.workHoursSunday;
    case 1:
        return employee.workHoursMonday;
    case 2:
        return employee.workHoursTuesday;
    case 3:
        return employee.workHoursWednesday;
    case 4:
        return employee.workHoursThursday;
    case 5:
        return employee.workHoursFriday;
    default:
        return std::nullopt;
    }
}

// The day's "HH:MM-HH:MM", or empty when it is off or lacks a time.
QString dayText(const DayHours &day)
{
    // Both times are trimmed before the test, so a time of blanks counts as missing. The "-"
    // written below is the separator populate splits on.
    const QString start = day.start.trimmed();
    const QString end = day.end.trimmed();
    if (!day.works || start.isEmpty() || end.isEmpty())
        return {};
    return start + u'-' + end;
}

} // namespace

std::span<const LabelRow> statusOptions()
{
    return kStatuses;
}
std::span<const LabelRow> genderOptions()
{
    return kGenders;
}
std::span<const LabelRow> roleOptions()
{
    return kRoles;
}
std::span<const LabelRow> sectorOptions()
{
    return kSectors;
}
std::span<const LabelRow> employmentTypeOptions()
{
    return kEmploymentTypes;
}
std::span<const LabelRow> dayOffTypeOptions()
{
    return kDayOffTypes;
}
std::span<const LabelRow> dayOffOptions()
{
    return kDaysOff;
}

// Any index outside 0 to 6 gives an empty string instead of reading past the table.
QString dayCaption(int day)
{
    return day >= 0 && day < int(kCaptions.size()) ? kCaptions[std::size_t(day)].toString() : QString();
}

// ---- The week ----

Week defaultWeek()
{
    Week week;
    for (std::size_t day = 0; day < week.size(); ++day) {
        // Saturday is off but still receives times below, so turning it on starts from 07:00 to
        // 16:00. The whole default week adds up to 5 × 9 + 6 = 51 hours.
        week[day].works = kDays[day] != u"saturday";
        week[day].start = u"07:00"_s;
        week[day].end = kDays[day] == u"friday" ? u"13:00"_s : u"16:00"_s;
    }
    return week;
}

const QStringList &quarterHourOptions()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing.
    static const QStringList options = [] {
        QStringList out;
        for (int hour = 6; hour <= 22; ++hour)
            for (int minute = 0; minute < 60; minute += 15)
                out.append(u"%1:%2"_s.arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0')));
        return out;
    }();
    return options;
}

QString hhmmFromPart(const QString &piece)
{
    const QString trimmed = piece.trimmed();
    // Only the first two parts are used, so "07:30:00" becomes "07:30" and seconds are dropped.
    const QStringList parts = trimmed.split(u':');
    if (parts.size() < 2)
        return trimmed;
    const int hour = parts.at(0).trimmed().toInt();
    const int minute = parts.at(1).trimmed().toInt();
    return u"%1:%2"_s.arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

std::optional<std::pair<int, int>> normalizeTimeFragment(const QString &text)
{
    const QStringList parts = text.trimmed().split(u':');
    if (parts.size() < 2)
        return std::nullopt;
    // Unlike hhmmFromPart, which turns an unreadable part into 00, this rejects the whole text, so
    // that a half-typed time such as "07:" is not counted as a real one.
    bool hourOk = false, minuteOk = false;
    const int hour = parts.at(0).trimmed().toInt(&hourOk);
    const int minute = parts.at(1).trimmed().toInt(&minuteOk);
    if (!hourOk || !minuteOk)
        return std::nullopt;
    return std::pair{hour, minute};
}

std::optional<double> dayDurationHours(const QString &start, const QString &end)
{
    const auto from = normalizeTimeFragment(start);
    const auto to = normalizeTimeFragment(end);
    if (!from || !to)
        return std::nullopt;
    // Both times become minutes since midnight, so 07:30 is 450.
    const int startMinutes = from->first * 60 + from->second;
    const int endMinutes = to->first * 60 + to->second;
    if (endMinutes > startMinutes)
        return (endMinutes - startMinutes) / 60.0;
    // The end lies on the next day, so one day of 1440 minutes is added: 22:00 to 06:00 gives (360
    // + 1440 - 1320) / 60 = 8 hours.
    return (endMinutes + 1440 - startMinutes) / 60.0;
}

double sectorBaselineHours(const QString &sector)
{
    return sector == u"public" ? 40.0 : 42.0;
}

// A working day whose times do not read adds 0 hours, so one unfinished day does not spoil the
// total. Days that are off are skipped even though they hold times.
double computePartialWeekHours(const Week &week)
{
    double total = 0;
    for (const DayHours &day : week)
        if (day.works)
            total += dayDurationHours(day.start, day.end).value_or(0);
    return total;
}

int computePositionPercentRounded(const Week &week, const QString &sector)
{
    // The baseline is 40 or 42 and never zero, so the division is sound. For example, 30 hours in
    // a private sector week give 30 / 42 × 100 = 71.4, which rounds to 71.
    const double percent = computePartialWeekHours(week) / sectorBaselineHours(sector) * 100;
    // The clamp comes before the cast to int. The upper limit of 999 lets a week above the
    // baseline show more than 100; weeklyHoursAndPercent makes its own cut to 100 for the save.
    return int(std::clamp(std::round(percent), 0.0, 999.0));
}

// ---- Values ----

QString safeStr(std::optional<double> value, const QString &fallback)
{
    if (!value || !std::isfinite(*value))
        return fallback;
    // The shortest form is the fewest digits that read back as the same number, so 6.33 stays
    // "6.33". populate relies on this when it compares the pension rate and the salary as text.
    QString out = QString::number(*value, 'g', QLocale::FloatingPointShortest);
    // A number already written with an exponent gets no ".0", since adding it after the exponent
    // would make the text unreadable as a number.
    if (!out.contains(u'.') && !out.contains(u'e'))
        out += u".0"_s;
    return out;
}

QString safeStr(std::optional<qint64> value, const QString &fallback)
{
    return value ? QString::number(*value) : fallback;
}

QString kmFromMeters(const QString &meters)
{
    const std::optional<qint64> whole = strictWholeNumber(meters.trimmed());
    if (!whole || *whole <= 0)
        return {};
    // Three decimals hold every metre exactly: 1500 gives "1.500".
    return QString::number(double(*whole) / 1000.0, 'f', 3);
}

// Starts from a default Values and overwrites it field by field. Absent texts become empty,
// choices fall back to their defaults, and numbers become text so that an absent number can show
// as an empty field.
Values populate(const Employee &e)
{
    Values v;
    v.firstName = e.firstName;
    v.lastName = e.lastName;
    v.personalId = text(e.personalId);
    v.phone = text(e.phone);
    v.phoneSecondary = text(e.phoneSecondary);
    v.email = text(e.email);
    v.city = text(e.city);
    v.dateOfBirth = text(e.dateOfBirth);
    v.address = text(e.address);
    v.street = text(e.addressStreet);
    v.houseNumber = text(e.addressHouseNumber);
    v.entrance = text(e.addressEntrance);
    v.floor = text(e.addressFloor);
    v.apartment = text(e.addressApartment);
    v.externalEmployeeNumber = text(e.externalEmployeeNumber);
    v.status = e.employmentStatus;
    v.gender = text(e.gender);

    const QString role = textOrDefault(e.role, u"teacher"_s);
    // The role choices have no "educator" row, so a record holding it opens as "caregiver", and
    // the next save sends "caregiver".
    v.role = role == u"educator" ? u"caregiver"_s : role;
    v.classId = e.classId.value_or(0);
    v.isManager = e.isManager == 1 ? 1 : 0;
    v.aiAssistantEnabled = e.aiAssistantEnabled == 1 ? 1 : 0;
    v.forceHardened = e.forceHardened == 1 ? 1 : 0;
    v.startDate = text(e.startDate);
    const QString type = textOrDefault(e.employmentType, u"full"_s);
    // Older and newer spellings meet here: "full_time" becomes "full", "part_time" becomes
    // "partial", and any other stored text is kept as it is.
    v.employmentType = type == u"full_time" ? u"full"_s : type == u"part_time" ? u"partial"_s : type;
    v.sectorType = textOrDefault(e.sectorType, u"private"_s);
    v.dayOffType = textOrDefault(e.dayOffType, u"fixed"_s);
    v.dayOff = text(e.dayOff);
    v.manualWeeklyHours = safeStr(e.weeklyHours);
    v.manualPositionPercent = safeStr(e.positionPercent);

    // The week: a stored "start-end" makes the day a working day; every
    // other day opens off with the defaults for when it is turned on.
    v.week = defaultWeek();
    for (int day = 0; day < 7; ++day) {
        DayHours &hours = v.week[std::size_t(day)];
        // Clears the default working mark first, so that only a stored range turns the day on. A
        // record without any hours therefore ends with a week of 0 hours, which lets
        // weeklyHoursAndPercent use the manual fields.
        hours.works = false;
        const QString stored = workHoursOf(e, day).value_or(QString()).trimmed();
        // "7:00-15:30" splits into two pieces and opens as 07:00 to 15:30. Text without a "-"
        // leaves the day off with its default times, and pieces after the second are ignored.
        const QStringList pieces = stored.split(u'-');
        if (stored.isEmpty() || pieces.size() < 2)
            continue;
        hours.works = true;
        hours.start = hhmmFromPart(pieces.at(0));
        hours.end = hhmmFromPart(pieces.at(1));
    }

    v.prefersMorning = e.prefersMorning == 1 ? 1 : 0;
    v.prefersAfternoon = e.prefersAfternoon == 1 ? 1 : 0;
    // The three abilities default to 1 when the record has no value, unlike the two preferences
    // above, where anything but 1 reads as 0.
    v.canOpen = flag(e.canOpen, 1);
    v.canClose = flag(e.canClose, 1);
    v.canSubstitute = flag(e.canSubstitute, 1);

    v.salaryType = textOrDefault(e.salaryType, u"hourly"_s);
    v.salaryAmount = safeStr(e.salaryAmount);
    // A stored salary of zero opens as an empty field, and collectData then leaves salary_amount
    // out of the body unless something is typed.
    if (v.salaryAmount == u"0.0")
        v.salaryAmount.clear();
    v.globalWeeklyHours = safeStr(e.globalWeeklyHours, u"42"_s);
    v.globalMonthlyHours = safeStr(e.globalMonthlyHours, u"182"_s);
    v.pensionStartType = textOrDefault(e.pensionStartType, u"immediate"_s);
    // An absent rate counts as 6.33. The comparison is on text, so 8.33 selects its own choice,
    // while 7 becomes "7.0" and opens as "custom" with that text in the custom field.
    const QString rate = safeStr(std::optional<double>(e.pensionEmployerRate.value_or(6.33)));
    if (rate == u"6.33" || rate == u"8.33") {
        v.pensionRateChoice = rate;
    } else {
        v.pensionRateChoice = u"custom"_s;
        v.pensionCustomRate = rate;
    }
    v.pensionFundType = text(e.pensionFundType);
    v.pensionPolicyNumber = text(e.pensionPolicyNumber);
    v.pensionBankName = text(e.pensionBankName);
    v.pensionBankBranch = text(e.pensionBankBranch);
    v.pensionBankAccount = text(e.pensionBankAccount);

    v.bankCode = text(e.bankCode);
    v.bankBranch = text(e.bankBranch);
    v.bankAccount = text(e.bankAccount);
    v.bankOwnerName = text(e.bankOwnerName);

    v.emergencyContactName = text(e.emergencyContactName);
    v.emergencyContactPhone = text(e.emergencyContactPhone);
    v.emergencyContactRelationship = text(e.emergencyContactRelationship);

    v.firstAidType = text(e.firstAidType);
    v.firstAidDate = text(e.firstAidDate);
    v.qualificationCommitmentDate = text(e.qualificationCommitmentDate);
    v.caregiverCommitmentDate = text(e.caregiverCommitmentDate);
    v.safeConductDate = text(e.safeConductDate);
    // The tick has no stored field of its own: it is on exactly when the record holds a date.
    v.safeConduct = !v.safeConductDate.isEmpty();
    // The empty check matters because splitting an empty string gives a list with one empty entry,
    // which would count as a chosen qualification.
    if (e.qualificationTypes && !e.qualificationTypes->isEmpty())
        v.qualificationTypes = e.qualificationTypes->split(u',');

    v.gpsMode = textOrDefault(e.gpsMode, u"default"_s);
    v.gpsCustomRadius = safeStr(e.gpsCustomRadius);
    // Derived from the metres text just set, so this line must stay after it.
    v.gpsCustomRadiusKm = kmFromMeters(v.gpsCustomRadius);
    v.notificationMethod = textOrDefault(e.notificationMethod, u"sms"_s);
    v.canManageAttendance = flag(e.canManageAttendance, 1);
    v.canMessageParents = flag(e.canMessageParents, 0);
    v.canVerifyDocuments = flag(e.canVerifyDocuments, 0);
    v.appProminentStaffClock = e.appProminentStaffClock == 1 ? 1 : 0;

    v.notes = text(e.notes);
    v.hmo = text(e.hmo);
    const QString allergies = text(e.allergiesJson).trimmed();
    // Blank text means no allergies and skips the parser, which would otherwise report an error
    // and log a warning for every such record.
    if (!allergies.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(allergies.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            qCWarning(lcOwner).noquote()
                << "[employeeForm/loadAllergies] jsonDecode failed on allergiesJson — list stays empty:"
                << error.errorString();
        } else if (doc.isArray()) {
            for (const QJsonValue &item : doc.array()) {
                const QString code = item.toString();
                // Keeps the first of any repeated code and skips entries that are empty or not
                // strings. A document that parses but is not an array leaves the list empty
                // without a warning.
                if (item.isString() && !code.isEmpty() && !v.allergies.contains(code))
                    v.allergies.append(code);
            }
        }
    }
    v.travelAllowanceEligible = flag(e.travelAllowanceEligible, 1);
    v.travelCalcMode = textOrDefault(e.travelCalcMode, u"none"_s);
    v.travelPassType = textOrDefault(e.travelPassType, u"none"_s);
    v.fixedMonthlyBonusType = textOrDefault(e.fixedMonthlyBonusType, u"none"_s);
    v.travelDistanceMeters = safeStr(e.travelDistanceMeters);
    v.travelDailyRoundTripCost = safeStr(e.travelDailyRoundTripCost);
    v.travelMonthlyPassCost = safeStr(e.travelMonthlyPassCost);
    v.travelMonthlyFixedAmount = safeStr(e.travelMonthlyFixedAmount);
    v.fixedMonthlyBonusAmount = safeStr(e.fixedMonthlyBonusAmount);
    v.fixedMonthlyBonusLabel = text(e.fixedMonthlyBonusLabel);
    v.breakPolicyOverride = text(e.breakPolicyOverride);
    return v;
}

// Uses the week when the type is "partial" or the week has any hours, and the manual fields
// otherwise. The default week in the private sector gives 51 hours and 121 percent, cut to 42 and
// 100. A partial position with no working days gives 0 and 0, not absent values.
std::pair<std::optional<double>, std::optional<qint64>> weeklyHoursAndPercent(const Values &v)
{
    const double baseline = sectorBaselineHours(v.sectorType);
    const double week = computePartialWeekHours(v.week);
    std::optional<double> hours;
    std::optional<qint64> percent;
    if (v.employmentType == u"partial" || week > 0) {
        hours = week;
        percent = computePositionPercentRounded(v.week, v.sectorType);
    } else {
        if (!v.manualWeeklyHours.isEmpty())
            hours = numberOf(v.manualWeeklyHours).value_or(baseline);
        if (!v.manualPositionPercent.isEmpty())
            percent = strictWholeNumber(v.manualPositionPercent);
    }
    // The caps apply to both ways of reaching the numbers. A manual entry is cut in the same way
    // as a computed week.
    if (hours && *hours > baseline)
        hours = baseline;
    if (percent && *percent > 100)
        percent = 100;
    return {hours, percent};
}

int prominentStaffClockSent(const Values &v)
{
    // Either the manager flag or the "manager" role is enough to keep the setting; for anyone else
    // 0 is sent, whatever the form holds.
    return v.isManager == 1 || v.role == u"manager" ? v.appProminentStaffClock : 0;
}

OrderedJson collectData(const Values &v)
{
    OrderedJson body;
    // The three helpers differ in what they leave out: this one drops blank text and sends the
    // rest trimmed, nonEmpty sends the value untouched, and number sends null for text that does
    // not read. An omitted key means a cleared field does not appear in the body at all.
    const auto trimmed = [&body](const QString &key, const QString &value) {
        const QString t = value.trimmed();
        if (!t.isEmpty())
            body.insert(key, t);
    };
    const auto nonEmpty = [&body](const QString &key, const QString &value) {
        if (!value.isEmpty())
            body.insert(key, value);
    };
    const auto number = [&body](const QString &key, const QString &value) {
        if (!value.isEmpty())
            body.insert(key, numberOrNull(value));
    };

    // The names are sent even when blank, unlike the optional texts below, so this function relies
    // on its caller to have checked required fields.
    body.insert(u"first_name"_s, v.firstName.trimmed());
    body.insert(u"last_name"_s, v.lastName.trimmed());
    body.insert(u"status"_s, v.status);
    body.insert(u"role"_s, v.role);
    body.insert(u"is_manager"_s, v.isManager);
    body.insert(u"ai_assistant_enabled"_s, v.aiAssistantEnabled);
    trimmed(u"personal_id"_s, v.personalId);
    trimmed(u"phone"_s, v.phone);
    trimmed(u"phone_secondary"_s, v.phoneSecondary);
    trimmed(u"email"_s, v.email);
    const QString street = v.street.trimmed();
    const QString house = v.houseNumber.trimmed();
    // Street and house number take priority over the stored address: "Main" and "5" give "Main 5",
    // and the outer trim removes the spare space when one is blank. With both blank the stored
    // address is carried over.
    const QString address =
        !street.isEmpty() || !house.isEmpty() ? QString(street + u' ' + house).trimmed() : v.address;
    trimmed(u"address"_s, address);
    trimmed(u"city"_s, v.city);
    trimmed(u"date_of_birth"_s, v.dateOfBirth);
    nonEmpty(u"gender"_s, v.gender);
    if (v.classId > 0)
        body.insert(u"class_id"_s, v.classId);
    trimmed(u"start_date"_s, v.startDate);
    body.insert(u"employment_type"_s, v.employmentType);
    body.insert(u"sector_type"_s, v.sectorType);
    body.insert(u"day_off_type"_s, v.dayOffType);
    nonEmpty(u"day_off"_s, v.dayOff);

    QJsonArray workDays;
    // Stops before Saturday, which has no stored hours to match. Each of the six keys is sent,
    // with an empty string for a day that is off or lacks a time, and only days with hours enter
    // work_days.
    for (std::size_t day = 0; day < 6; ++day) {
        const QString hours = dayText(v.week[day]);
        body.insert(u"work_hours_"_s + kDays[day].toString(), hours);
        if (!hours.isEmpty())
            workDays.append(kDays[day].toString());
    }
    body.insert(u"work_days"_s, workDays);
    // The lower limit makes a week without working days send 1; the default week sends 6. The same
    // count goes out under both key names below.
    const int daysPerWeek = int(std::clamp<qsizetype>(workDays.size(), 1, 7));
    body.insert(u"work_days_per_week"_s, daysPerWeek);
    body.insert(u"workdays_per_week"_s, daysPerWeek);
    const auto [weeklyHours, percent] = weeklyHoursAndPercent(v);
    if (weeklyHours)
        body.insert(u"weekly_hours"_s, *weeklyHours);
    if (percent)
        body.insert(u"position_percent"_s, *percent);

    body.insert(u"salary_type"_s, v.salaryType);
    // An empty amount leaves the key out, but typed text that does not read is sent as 0.
    if (!v.salaryAmount.isEmpty())
        body.insert(u"salary_amount"_s, numberOf(v.salaryAmount).value_or(0));
    // The global hours matter only for a monthly salary and are left out for other types. Blank or
    // unreadable text sends the same 42 and 182 that a new form starts with.
    if (v.salaryType == u"monthly") {
        body.insert(u"global_weekly_hours"_s, numberOf(v.globalWeeklyHours).value_or(42));
        body.insert(u"global_monthly_hours"_s, numberOf(v.globalMonthlyHours).value_or(182));
    }
    body.insert(u"pension_start_type"_s, v.pensionStartType);
    // The fixed choices are themselves number texts and go through the same reading as the custom
    // field. An empty or unreadable custom rate sends 6.33.
    const double rate = v.pensionRateChoice == u"custom" ? numberOf(v.pensionCustomRate).value_or(6.33)
                                                         : numberOf(v.pensionRateChoice).value_or(6.33);
    body.insert(u"pension_employer_rate"_s, rate);
    body.insert(u"travel_allowance_eligible"_s, v.travelAllowanceEligible);
    nonEmpty(u"bank_code"_s, v.bankCode);
    trimmed(u"bank_branch"_s, v.bankBranch);
    trimmed(u"bank_account"_s, v.bankAccount);
    trimmed(u"bank_owner_name"_s, v.bankOwnerName);
    trimmed(u"emergency_contact_name"_s, v.emergencyContactName);
    trimmed(u"emergency_contact_phone"_s, v.emergencyContactPhone);
    trimmed(u"emergency_contact_relationship"_s, v.emergencyContactRelationship);
    nonEmpty(u"first_aid_type"_s, v.firstAidType);
    trimmed(u"first_aid_date"_s, v.firstAidDate);
    // With the tick removed the date is withheld, even if its text is still in the values.
    if (v.safeConduct)
        trimmed(u"safe_conduct_date"_s, v.safeConductDate);
    // Joined with commas to match the split in populate, so a qualification value must not contain
    // a comma itself.
    if (!v.qualificationTypes.isEmpty())
        body.insert(u"qualification_types"_s, v.qualificationTypes.join(u','));
    trimmed(u"qualification_commitment_date"_s, v.qualificationCommitmentDate);
    trimmed(u"caregiver_commitment_date"_s, v.caregiverCommitmentDate);
    body.insert(u"gps_mode"_s, v.gpsMode);
    // An empty radius leaves the key out, while text that is not a whole number sends null. The
    // kilometres text is not read here, so a change made there must reach the metres first.
    if (!v.gpsCustomRadius.isEmpty())
        body.insert(u"gps_custom_radius"_s, wholeOrNull(v.gpsCustomRadius));
    body.insert(u"force_hardened"_s, v.forceHardened);
    body.insert(u"notification_method"_s, v.notificationMethod);
    body.insert(u"can_manage_attendance"_s, v.canManageAttendance);
    body.insert(u"can_message_parents"_s, v.canMessageParents);
    trimmed(u"notes"_s, v.notes);
    nonEmpty(u"hmo"_s, v.hmo);
    // Sent as a real JSON array, and as an empty one when nothing is chosen, so removing the last
    // allergy still shows in the body.
    body.insert(u"allergies_json"_s, QJsonArray::fromStringList(v.allergies));
    trimmed(u"pension_fund_type"_s, v.pensionFundType);
    trimmed(u"pension_policy_number"_s, v.pensionPolicyNumber);
    trimmed(u"pension_bank_name"_s, v.pensionBankName);
    trimmed(u"pension_bank_branch"_s, v.pensionBankBranch);
    trimmed(u"pension_bank_account"_s, v.pensionBankAccount);
    body.insert(u"can_verify_documents"_s, v.canVerifyDocuments);
    // Goes through the manager rule instead of sending the field directly, so a role change away
    // from manager also switches the setting to 0.
    body.insert(u"app_prominent_staff_clock"_s, prominentStaffClockSent(v));
    body.insert(u"prefers_morning"_s, v.prefersMorning);
    body.insert(u"prefers_afternoon"_s, v.prefersAfternoon);
    body.insert(u"can_open"_s, v.canOpen);
    body.insert(u"can_close"_s, v.canClose);
    body.insert(u"can_substitute"_s, v.canSubstitute);
    // Both keys are sent as 0 on every save; no form value feeds them.
    body.insert(u"send_sms_app_employee"_s, 0);
    body.insert(u"send_sms_app_emergency"_s, 0);
    trimmed(u"external_employee_number"_s, v.externalEmployeeNumber);
    // The address parts are sent on their own as well as joined in "address" above, and populate
    // reads the separate parts back into their fields.
    trimmed(u"address_street"_s, v.street);
    trimmed(u"address_house_number"_s, v.houseNumber);
    trimmed(u"address_entrance"_s, v.entrance);
    trimmed(u"address_floor"_s, v.floor);
    trimmed(u"address_apartment"_s, v.apartment);
    body.insert(u"travel_calc_mode"_s, v.travelCalcMode);
    if (!v.travelDistanceMeters.isEmpty())
        body.insert(u"travel_distance_meters"_s, wholeOrNull(v.travelDistanceMeters));
    number(u"travel_daily_round_trip_cost"_s, v.travelDailyRoundTripCost);
    number(u"travel_monthly_pass_cost"_s, v.travelMonthlyPassCost);
    number(u"travel_monthly_fixed_amount"_s, v.travelMonthlyFixedAmount);
    body.insert(u"travel_pass_type"_s, v.travelPassType);
    number(u"fixed_monthly_bonus_amount"_s, v.fixedMonthlyBonusAmount);
    body.insert(u"fixed_monthly_bonus_type"_s, v.fixedMonthlyBonusType);
    trimmed(u"fixed_monthly_bonus_label"_s, v.fixedMonthlyBonusLabel);
    nonEmpty(u"break_policy_override"_s, v.breakPolicyOverride);
    return body;
}

} // namespace nuvela::employee_form
