/*
 * Turns the text typed for a radius, the accuracy of a position fix and a bell-sound JSON document
 * into checked values and Hebrew display lines. The functions keep no state between calls, so they
 * can be called in any order. Radius text takes two paths: validateGpsRadius reports an error,
 * while mapRadius and sliderRadius produce a usable number even from text that fails the check.
 * The bell functions read the document through bellText, which reduces a member to text or none.
 */
#include "services/settings/attendance_settings_rules.h"

#include "utils/number_text.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::attendance_settings {

namespace {

const QString kKilometres = u"ק\"מ"_s;

// Despite its name this tests presence, not type: a number or a boolean passes too, and bellText
// sorts the types afterwards.
bool isText(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

} // namespace

std::optional<QString> validateGpsRadius(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::optional<qint64> radius = strictWholeNumber(trimmed);
    if (!radius)
        return u"מספר שלם בלבד"_s;
    // Both bounds are accepted: 3 and 50000 pass, 2 and 50001 do not. The message spells the
    // bounds out, so it has to change together with the constants.
    if (*radius < kMinRadius || *radius > kMaxRadius)
        return u"בין 3 ל־50000 מ׳"_s;
    return std::nullopt;
}

qint64 mapRadius(const QString &text)
{
    return strictWholeNumber(text).value_or(kFallbackRadius);
}

qint64 sliderRadius(const QString &text)
{
    // Text "1" gives 3 and "70000" gives 50000, while mapRadius returns 70000 for the latter.
    return std::clamp(mapRadius(text), kMinRadius, kMaxRadius);
}

QString distanceLine(qint64 meters)
{
    // The division is done in double to keep the metres: 1234 becomes 1.234, where whole-number
    // division would leave 1.
    return u"≈ "_s + QString::number(double(meters) / 1000.0, 'f', 3) + u' ' + kKilometres;
}

const QList<qint64> &presetRadii()
{
    static const QList<qint64> radii{50, 100, 500, 1000, 5000, 50000};
    return radii;
}

QString presetLabel(qint64 meters)
{
    if (meters < 1000)
        return QString::number(meters) + u" מ'"_s;
    // Whole-number division is exact for the presets from 1000 up: 5000 gives 5.
    return QString::number(meters / 1000) + u' ' + kKilometres;
}

bool presetSelected(const QString &text, qint64 meters)
{
    return text == QString::number(meters);
}

FixQuality fixQuality(std::optional<double> accuracy)
{
    const double a = accuracy.value_or(-1);
    if (a > 0 && a <= 20)
        return FixQuality::excellent;
    if (a > 20 && a <= 50)
        return FixQuality::reasonable;
    return FixQuality::weak;
}

QString fixQualityText(FixQuality quality)
{
    switch (quality) {
    case FixQuality::excellent:
        return u"איכות מצוינת ✓"_s;
    case FixQuality::reasonable:
        return u"איכות סבירה"_s;
    case FixQuality::weak:
        break;
    }
    return u"איכות חלשה — מומלץ לצאת לחצר ולנסות שוב"_s;
}

QString fixAccuracyText(std::optional<double> accuracy)
{
    const double a = accuracy.value_or(-1);
    if (a > 0)
        return u"דיוק ±"_s + QString::number(a, 'f', 0) + u" מ'"_s;
    return u"דיוק לא ידוע"_s;
}

QString degrees(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString centreSetMessage(double lat, double lng)
{
    return u"המיקום עודכן ("_s + degrees(lat, 5) + u", "_s + degrees(lng, 5) + u"). השמירה תבוצע אוטומטית."_s;
}

std::optional<QString> bellText(const QJsonObject &document, const QString &key)
{
    const QJsonValue value = document.value(key);
    if (!isText(value))
        return std::nullopt;
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    return std::nullopt;
}

QString bellCurrentLine(const QJsonObject &document)
{
    const QString current = bellText(document, u"current_url"_s).value_or(QString());
    if (!current.isEmpty())
        return u"הצליל הנוכחי: "_s + bellText(document, u"current_name"_s).value_or(QString());
    // The first name present wins, even an empty one; bellUrlOf, by contrast, passes over blank
    // addresses.
    for (const QString &key : {u"effective_name"_s, u"current_name"_s, u"system_default_name"_s})
        if (const std::optional<QString> name = bellText(document, key))
            return u"ברירת מחדל מערכת: "_s + *name;
    return u"ברירת מחדל מערכת: "_s;
}

std::optional<QString> bellUrlOf(const QJsonObject &document)
{
    for (const QString &key : {u"effective_url"_s, u"current_url"_s, u"system_default_url"_s})
        if (const std::optional<QString> url = bellText(document, key); url && !url->trimmed().isEmpty())
            return url;
    return std::nullopt;
}

bool isCurrentSample(const std::optional<QString> &url, const QJsonObject &document)
{
    // Optionals are compared, so an absent address equals an absent current_url but differs from
    // an empty string.
    return url == bellText(document, u"current_url"_s);
}

QString bellSavedMessage(const QString &name)
{
    return u"צליל \""_s + name + u"\" נשמר ✓"_s;
}

} // namespace nuvela::attendance_settings
