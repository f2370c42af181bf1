/*
 * Derives what the forecast chart, its table and the category list show from backend replies. The
 * closings give closingRange(), whose result feeds gridValues() for the lines of the y axis.
 * Category readers fall back step by step from the preferred key to a default text or colour, so a
 * sparse record can still be shown. Amounts and ids go through the shared finance rules.
 */
#include "services/finance/forecast_rules.h"

#include "services/finance/finance_rules.h"
#include "utils/json_readers.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::finance {

namespace {

constexpr quint32 kBrandColor = 0xFF7C9EB2;

} // namespace

QList<QJsonObject> forecastMonths(const std::optional<QJsonObject> &reply)
{
    return reply ? parseMapList(reply->value(u"forecast"_s)) : QList<QJsonObject>();
}

std::optional<QJsonObject> forecastSummary(const std::optional<QJsonObject> &reply)
{
    if (!reply || !reply->value(u"summary"_s).isObject())
        return std::nullopt;
    return reply->value(u"summary"_s).toObject();
}

QString forecastSummaryLine(const QJsonObject &summary)
{
    return u"יתרת פתיחה בתחזית: "_s + money(num(summary.value(u"starting_balance"_s))) + u" · מסגרת אשראי: "_s
        + money(num(summary.value(u"credit_limit"_s))) + u" · יתרה סופית (סוף טווח): "_s
        + money(num(summary.value(u"final_balance"_s)));
}

ChartRange closingRange(const QList<double> &closings)
{
    if (closings.isEmpty())
        return {-1, 1};
    const auto [low, high] = std::minmax_element(closings.begin(), closings.end());
    // The pad is 12 percent of the spread plus 1: closings of 0 and 100 give a pad of 13 and a
    // range of -13 to 113. The added 1 keeps the range open when all closings are equal.
    const double pad = std::abs(*high - *low) * 0.12 + 1;
    return {*low - pad, *high + pad};
}

QList<double> gridValues(const ChartRange &range)
{
    QList<double> values;
    const double span = range.high - range.low;
    // The negated test also catches NaN. The logarithm below needs a positive, finite span.
    if (!(span > 0) || !std::isfinite(span))
        return values;
    const double raw = span / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // Takes the smallest of 1, 2, 5 or 10 times the magnitude that is not below a fifth of the
    // span. For -13 to 113 the fifth is 25.2 and the magnitude 10, so the step is 50 and the lines
    // stand at 0, 50 and 100. The value set here is the 10 times case, kept when no factor in the
    // loop is large enough.
    double step = magnitude * 10;
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (raw <= factor * magnitude) {
            step = factor * magnitude;
            break;
        }
    }
    for (double value = std::ceil(range.low / step) * step; value <= range.high; value += step)
        values.append(std::abs(value) < step / 1e6 ? 0.0 : value);
    return values;
}

bool axisLabelAt(int position, int monthCount)
{
    if (position < 0 || position >= monthCount)
        return false;
    return monthCount <= 14 || position % 2 == 0;
}

QString axisLabel(const QJsonObject &month)
{
    QString label;
    if (isPresent(month, u"month_name"_s))
        label = safeText(month.value(u"month_name"_s));
    else if (isPresent(month, u"month"_s))
        label = safeText(month.value(u"month"_s));
    else
        label = u"0"_s;
    return label.size() > 3 ? label.left(3) : label;
}

QString tableMonthLabel(const QJsonObject &month)
{
    return safeText(month.value(u"month_name"_s)) + u' ' + safeText(month.value(u"year"_s));
}

bool isHealthyClosing(double closing)
{
    return closing >= 0;
}

QString closingStatus(double closing)
{
    return isHealthyClosing(closing) ? u"✓ תקין"_s : u"⚠️"_s;
}

QString yearsLabel(int years)
{
    return QString::number(years) + u" שנים"_s;
}

int clampedYears(int years)
{
    return std::clamp(years, 1, 5);
}

QList<QJsonObject> shownCategories(const QList<QJsonObject> &cashflowCategories, const QJsonArray &categoryList)
{
    // The category reply's list counts only when the cash-flow list is empty; the two are not
    // merged.
    return cashflowCategories.isEmpty() ? parseMapList(categoryList) : cashflowCategories;
}

qint64 categoryId(const QJsonObject &category)
{
    // Only `id` is copied into the record handed on, so the `entry_id` that entryId() also accepts
    // cannot stand in for a category's id.
    return entryId(QJsonObject{{u"id"_s, category.value(u"id"_s)}}).value_or(0);
}

QString categoryName(const QJsonObject &category)
{
    const QString hebrew = safeText(category.value(u"name_he"_s));
    if (!hebrew.isEmpty())
        return hebrew;
    // Reached when `name_he` is missing or empty. A `name` that is present but empty is returned
    // as it is, without the default word.
    if (isPresent(category, u"name"_s))
        return safeText(category.value(u"name"_s));
    return u"קטגוריה"_s;
}

QString categoryTypeLabel(const QString &type)
{
    if (type == u"income"_s)
        return u"הכנסה"_s;
    if (type == u"expense"_s)
        return u"הוצאה"_s;
    return type;
}

QString categorySubtitle(const QJsonObject &category)
{
    QStringList parts;
    for (const QString &part :
         {categoryTypeLabel(safeText(category.value(u"type"_s))), sectorLabel(safeText(category.value(u"section"_s)))})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(u" · "_s);
}

QString categoryColorText(const QJsonObject &category)
{
    return safeText(category.value(u"color"_s));
}

const QStringList &categoryPalette()
{
    static const QStringList palette{u"#1976D2"_s, u"#388E3C"_s, u"#D32F2F"_s, u"#F57C00"_s, u"#7B1FA2"_s,
                                     u"#0097A7"_s, u"#5D4037"_s, u"#455A64"_s, u"#FBC02D"_s, u"#C2185B"_s,
                                     u"#00897B"_s, u"#303F9F"_s, u"#AFB42B"_s, u"#E64A19"_s, u"#512DA8"_s};
    return palette;
}

std::optional<quint32> parseHexColor(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QString hex = text;
    hex.remove(u'#');
    hex = hex.trimmed();
    // Six digits carry no alpha, so full opacity is put in front: "#1976D2" becomes FF1976D2.
    if (hex.size() == 6)
        hex.prepend(u"FF"_s);
    if (hex.size() != 8)
        return std::nullopt;
    bool ok = false;
    const quint32 value = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return value;
}

quint32 categoryDisplayColor(const QJsonObject &category)
{
    // A missing, empty or unreadable colour ends in the brand colour.
    return parseHexColor(categoryColorText(category)).value_or(kBrandColor);
}

bool isCurrentColor(const QString &swatch, const QString &current)
{
    return swatch.compare(current, Qt::CaseInsensitive) == 0;
}

QString colorUpdatedText(const QString &name)
{
    return u"הצבע של \""_s + name + u"\" עודכן"_s;
}

} // namespace nuvela::finance
