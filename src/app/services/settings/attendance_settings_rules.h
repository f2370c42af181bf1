#pragma once

// The rules behind the settings sections of the location check and the
// arrival bell: the radius field's check, its slider,
// distance line and preset chips, the grading of a position fix and what
// the bell-sound document says.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela::attendance_settings {

// ---- The radius ----
inline constexpr qint64 kMinRadius = 3;
inline constexpr qint64 kMaxRadius = 50000;
inline constexpr qint64 kFallbackRadius = 100;

// Empty passes; "מספר שלם בלבד" for text that is not a whole number;
// "בין 3 ל־50000 מ׳" outside 3 … 50000.
std::optional<QString> validateGpsRadius(const QString &text);
// The radius the map draws: the text as a whole number, 100 when it does
// not read (not held within the bounds).
qint64 mapRadius(const QString &text);
// The slider's value: the map's radius held within 3 … 50000.
qint64 sliderRadius(const QString &text);
// "≈ 0.100 ק\"מ": the metres in kilometres with three decimals.
QString distanceLine(qint64 meters);
// 50, 100, 500, 1000, 5000, 50000 metres.
const QList<qint64> &presetRadii();
// "500 מ'" below a kilometre, else "1 ק\"מ".
QString presetLabel(qint64 meters);
// Whether the chip of `meters` is the selected one: the text exactly.
bool presetSelected(const QString &text, qint64 meters);

// ---- A position fix ----
enum class FixQuality { excellent, reasonable, weak };
FixQuality fixQuality(std::optional<double> accuracy);
QString fixQualityText(FixQuality quality);
// "דיוק ±12 מ'", or "דיוק לא ידוע" without a (positive) accuracy.
QString fixAccuracyText(std::optional<double> accuracy);
// The degrees with `decimals` decimals.
QString degrees(double value, int decimals);
// "המיקום עודכן (32.08530, 34.78180). השמירה תבוצע אוטומטית."
QString centreSetMessage(double lat, double lng);

// ---- The bell-sound document ----
// A member's text; none when absent or null.
std::optional<QString> bellText(const QJsonObject &document, const QString &key);
// The line of the box above the samples.
QString bellCurrentLine(const QJsonObject &document);
// The address handed to the bell: effective, else current, else the
// system's default; none when none is there.
std::optional<QString> bellUrlOf(const QJsonObject &document);
// Whether a sample of address `url` is the one chosen now (both absent
// count as equal).
bool isCurrentSample(const std::optional<QString> &url, const QJsonObject &document);
// "צליל \"פעמון\" נשמר ✓"
QString bellSavedMessage(const QString &name);

} // namespace nuvela::attendance_settings
