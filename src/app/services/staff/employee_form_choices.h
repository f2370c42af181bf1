#pragma once

// The choices of the staff member form's pay, travel, bank, location,
// health, emergency, certificates and holiday cards, and the small rules of
// its radius controls.

#include "utils/labels/label_table.h"

#include <QString>

#include <array>
#include <optional>
#include <span>

namespace nuvela::employee_form {

// The first row ("" "בחר בנק") stands for no bank.
std::span<const LabelRow> bankOptions();
std::span<const LabelRow> salaryTypeOptions();
std::span<const LabelRow> pensionStartOptions();
std::span<const LabelRow> pensionRateOptions();
std::span<const LabelRow> travelModeOptions();
std::span<const LabelRow> passTypeOptions();
std::span<const LabelRow> bonusTypeOptions();
// The first row ("" "יורש מהמעון (ברירת מחדל)") inherits the daycare's rule.
std::span<const LabelRow> breakPolicyOptions();
std::span<const LabelRow> hmoOptions();
std::span<const LabelRow> relationshipOptions();
std::span<const LabelRow> firstAidOptions();
// The qualifications offered for a role: the manager's list for "manager", the caregiver's otherwise.
std::span<const LabelRow> qualificationOptions(const QString &role);
std::span<const LabelRow> religionOptions();
std::span<const LabelRow> denominationOptions();
std::span<const LabelRow> holidayChoiceOptions();

// The location modes: value, title and subtitle.
struct GpsModeRow {
    QStringView value;
    QStringView title;
    QStringView subtitle;
};
std::span<const GpsModeRow> gpsModeOptions();

// The quick radius choices, in metres.
inline constexpr std::array<int, 6> kQuickRadii{50, 100, 500, 1000, 5000, 50000};
inline constexpr double kMinRadius = 3;
inline constexpr double kMaxRadius = 50000;
// "50 מ'" below 1000 metres, else whole kilometres: "5 ק"מ".
QString quickRadiusLabel(int meters);
// The radius the slider and the preview show for the metres text: read as a
// real number (100 when it does not read), held between 3 and 50000.
double radiusShown(const QString &metersText);
// The metres for a kilometres text ("," read as "."): none unless above 0.
std::optional<qint64> metersFromKm(const QString &kmText);

} // namespace nuvela::employee_form
