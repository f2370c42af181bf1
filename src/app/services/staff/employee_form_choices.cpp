/*
 * Supplies the option lists of an employee form and converts its radius texts to and from metres.
 * Each list is a constant table of keys and display texts, exposed through a small accessor as a
 * read-only span. The tables last for the whole run, so a span may be kept, and its length follows
 * the table when a row is added. The radius functions at the end take text as typed and settle bad
 * input themselves, with a default in one case and no value in the other.
 */
#include "services/staff/employee_form_choices.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::employee_form {

namespace {

// Codes are kept as text, not numbers. The first row is a prompt to choose a bank, not a bank, so
// a list of real banks must leave it out.
constexpr LabelRow kBanks[] = {
    {u"", u"בחר בנק"},
    {u"10", u"בנק לאומי"},
    {u"11", u"בנק דיסקונט"},
    {u"12", u"בנק הפועלים"},
    {u"13", u"בנק אגוד"},
    {u"14", u"בנק אוצר החייל"},
    {u"17", u"בנק מרכנתיל דיסקונט"},
    {u"20", u"בנק מזרחי-טפחות"},
    {u"31", u"בנק בינלאומי"},
    {u"34", u"בנק ערבי ישראלי"},
    {u"46", u"בנק מסד"},
    {u"52", u"בנק פאגי"},
    {u"54", u"בנק ירושלים"},
    {u"4", u"בנק יהב"},
    {u"9", u"בנק הדואר"},
    {u"26", u"בנק יובנק"},
};
constexpr LabelRow kSalaryTypes[] = {{u"hourly", u"שעתי"}, {u"monthly", u"חודשי (גלובלי)"}};
constexpr LabelRow kPensionStarts[] = {
    {u"immediate", u"מיום ראשון"}, {u"3_months", u"אחרי 3 חודשים"}, {u"6_months", u"אחרי 6 חודשים"}};
// The keys are decimal texts except "custom", which has to be handled before a key is read as a
// number.
constexpr LabelRow kPensionRates[] = {
    {u"6.33", u"6.33% — מינימום חוקי"}, {u"8.33", u"8.33% — מוגדל"}, {u"custom", u"אחר"}};
// The key tells how travel is paid, and "none" is a choice of its own, not a missing value.
constexpr LabelRow kTravelModes[] = {
    {u"none", u"ללא החזר נסיעות"},
    {u"auto_daily", u"חישוב יומי אוטומטי (לפי מרחק)"},
    {u"monthly_pass", u"מנוי חודשי (חופשי-חודשי)"},
    {u"fixed_monthly", u"סכום חודשי קבוע"},
};
constexpr LabelRow kPassTypes[] = {
    {u"none", u"לא צוין"}, {u"zonal", u"אזורי (עד 40 ק\"מ)"}, {u"national", u"ארצי"}, {u"eilat", u"אילת"}};
constexpr LabelRow kBonusTypes[] = {{u"none", u"ללא"}, {u"gross", u"ברוטו"}, {u"net", u"נטו"}};
// The first row means the daycare's own policy applies, which differs from "no_deduct", an
// explicit choice for this employee.
constexpr LabelRow kBreakPolicies[] = {
    {u"", u"יורש מהמעון (ברירת מחדל)"}, {u"auto", u"ניכוי 30 דק׳ אוטומטי"}, {u"no_deduct", u"ללא ניכוי הפסקה"}};
constexpr LabelRow kHmos[] = {
    {u"", u"לא צוין"}, {u"clalit", u"כללית"}, {u"maccabi", u"מכבי"}, {u"leumit", u"לאומית"}, {u"meuhedet", u"מאוחדת"}};
constexpr LabelRow kRelationships[] = {
    {u"", u"בחר"},        {u"spouse", u"בן/בת זוג"}, {u"parent", u"הורה"}, {u"sibling", u"אח/אחות"},
    {u"child", u"ילד/ה"}, {u"friend", u"חבר/ה"},     {u"other", u"אחר"},
};
constexpr LabelRow kFirstAid[] = {
    {u"", u"לא בוצע"}, {u"full_22h", u"קורס מלא (22 שעות)"}, {u"refresh_8h", u"ריענון (8 שעות)"}};
constexpr LabelRow kManagerQualifications[] = {
    {u"ma_early_childhood", u"תואר שני M.A — גיל הרך"},    {u"ba_early_childhood_2y", u"השכלה אקדמית בגיל הרך"},
    {u"ba_with_course", u"אקדמית + קורס ניהול מעון"},      {u"manager_course_390h", u"קורס הכשרת מנהלות (390 שעות)"},
    {u"experience_2y_manager", u"ותק שנתיים בניהול מעון"}, {u"experience_2y_lead_caregiver", u"ותק שנתיים מטפל מוביל"},
    {u"experience_3y_caregiver", u"ותק 3 שנים כמטפל"},
};
constexpr LabelRow kCaregiverQualifications[] = {
    {u"training_220h", u"הכשרת יסוד 220 שעות"},
    {u"professional_cert_type1_2", u"תעודת מקצוע סוג 1/2"},
    {u"training_390h", u"הכשרה מתקדמת 390 שעות"},
    {u"academic_early_childhood", u"אקדמית + הוראה לגיל הרך"},
    {u"veteran_in_training", u"עובד ותיק בתהליך הכשרה"},
    {u"new_employee_commitment", u"עובד חדש ללא הכשרה (התחייבות)"},
    {u"pre_2021_commitment", u"לפני 1.9.2021 — השלמה עד 2027"},
    {u"between_2021_2025_commitment", u"בין 1.9.2021 ל-28.9.2025"},
    {u"post_2021_returned", u"אחרי 1.9.2021 לא הועסק ב-28.9.2025"},
    {u"new_2025_2027", u"חדש בין 28.9.2025 ל-31.8.2027"},
};
constexpr LabelRow kReligions[] = {
    {u"jewish", u"יהודי"}, {u"muslim", u"מוסלמי"}, {u"christian", u"נוצרי"}, {u"druze", u"דרוזי"}, {u"other", u"אחר"}};
constexpr LabelRow kDenominations[] = {
    {u"catholic", u"קתולי / פרוטסטנטי"}, {u"orthodox", u"אורתודוקסי"}, {u"other", u"אחר"}};
constexpr LabelRow kHolidayChoices[] = {{u"israeli", u"חגי ישראל (ברירת מחדל)"}, {u"own_religion", u"חגי הדת האישית"}};
// Rows carry a third text that explains the mode, hence a row type of their own.
constexpr GpsModeRow kGpsModes[] = {
    {u"default", u"ברירת מחדל", u"לפי הגדרות המעון"},
    {u"disabled", u"ללא הגבלת מיקום", u"העובד/ת יכול/ה להדפיס מכל מקום"},
    {u"custom", u"הגדרות אישיות", u"רדיוס מותאם אישית לעובד/ת"},
};

} // namespace

std::span<const LabelRow> bankOptions()
{
    return kBanks;
}
std::span<const LabelRow> salaryTypeOptions()
{
    return kSalaryTypes;
}
std::span<const LabelRow> pensionStartOptions()
{
    return kPensionStarts;
}
std::span<const LabelRow> pensionRateOptions()
{
    return kPensionRates;
}
std::span<const LabelRow> travelModeOptions()
{
    return kTravelModes;
}
std::span<const LabelRow> passTypeOptions()
{
    return kPassTypes;
}
std::span<const LabelRow> bonusTypeOptions()
{
    return kBonusTypes;
}
std::span<const LabelRow> breakPolicyOptions()
{
    return kBreakPolicies;
}
std::span<const LabelRow> hmoOptions()
{
    return kHmos;
}
std::span<const LabelRow> relationshipOptions()
{
    return kRelationships;
}
std::span<const LabelRow> firstAidOptions()
{
    return kFirstAid;
}
// The two lists share no key, so a qualification picked for a manager has no row once the role
// changes to another, and the other way round.
std::span<const LabelRow> qualificationOptions(const QString &role)
{
    // Only the exact text "manager" selects the first list; every other role, including an empty
    // one, gets the caregiver list.
    if (role == u"manager")
        return kManagerQualifications;
    return kCaregiverQualifications;
}
std::span<const LabelRow> religionOptions()
{
    return kReligions;
}
std::span<const LabelRow> denominationOptions()
{
    return kDenominations;
}
std::span<const LabelRow> holidayChoiceOptions()
{
    return kHolidayChoices;
}
std::span<const GpsModeRow> gpsModeOptions()
{
    return kGpsModes;
}

QString quickRadiusLabel(int meters)
{
    // 999 is shown in metres and 1000 as 1 km. The division is on integers, so the label is exact
    // only for whole kilometres, as with 2000, shown as 2.
    if (meters < 1000)
        return QString::number(meters) + u" מ'"_s;
    return QString::number(meters / 1000) + u" ק\"מ"_s;
}

double radiusShown(const QString &metersText)
{
    bool ok = false;
    double value = metersText.trimmed().toDouble(&ok);
    // Text that isn't a finite number falls back to 100 metres. This must come before the clamp:
    // NaN compares false with both bounds and would pass through it unchanged.
    if (!ok || !std::isfinite(value))
        value = 100;
    // Keeps the value inside the allowed range, so a saved radius beyond either bound is shown as
    // that bound.
    return std::clamp(value, kMinRadius, kMaxRadius);
}

std::optional<qint64> metersFromKm(const QString &kmText)
{
    QString typed = kmText.trimmed();
    // Accepts a decimal comma: "1,5" is read as 1.5 km and gives 1500.
    typed.replace(u',', u'.');
    bool ok = false;
    const double km = typed.toDouble(&ok);
    // Zero and negative distances are refused along with unreadable text, so the caller gets no
    // value instead of a radius nobody could be inside.
    if (!ok || !std::isfinite(km) || km <= 0)
        return std::nullopt;
    // Rounds instead of cutting, because the product of a decimal fraction may land just below the
    // whole metre meant.
    return qRound64(km * 1000);
}

} // namespace nuvela::employee_form
