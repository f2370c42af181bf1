#pragma once

// The finance screen's forecast and categories, without widgets: the
// forecast's months and its chart's ranges and axis labels, the table's
// month label and status, the categories shown with their names, types,
// sectors and colours, the colour palette and the colour text reader.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::finance {

// ---- Forecast ----

// The reply's `forecast` months, in the server's order.
QList<QJsonObject> forecastMonths(const std::optional<QJsonObject> &reply);
// The reply's `summary` when it is a record.
std::optional<QJsonObject> forecastSummary(const std::optional<QJsonObject> &reply);
// "יתרת פתיחה בתחזית: … · מסגרת אשראי: … · יתרה סופית (סוף טווח): …".
QString forecastSummaryLine(const QJsonObject &summary);

struct ChartRange {
    double low = 0;
    double high = 0;
};
// The y axis around the closings: their lowest and highest value, each
// moved out by a twelfth of the spread plus 1.
ChartRange closingRange(const QList<double> &closings);
// Where the y axis's grid lines and labels stand: multiples of a round step
// (1, 2 or 5 times a power of ten) that give three to six lines in the range.
QList<double> gridValues(const ChartRange &range);
// The x positions that carry a label: every month up to 14 months, else
// the even positions.
bool axisLabelAt(int position, int monthCount);
// The axis label of a month: `month_name` (else `month`, 0 when neither is
// there) cut to its first three characters.
QString axisLabel(const QJsonObject &month);
// The table's "{month_name} {year}" (a missing part as empty).
QString tableMonthLabel(const QJsonObject &month);
// A closing of 0 or more is "✓ תקין", below 0 "⚠️".
bool isHealthyClosing(double closing);
QString closingStatus(double closing);
// The range choices "{n} שנים" of 1 to 5, and the years held to that range.
QString yearsLabel(int years);
int clampedYears(int years);

// ---- Categories ----

// The categories the tab lists: the cash-flow reply's, else the records
// of the categories reply's list.
QList<QJsonObject> shownCategories(const QList<QJsonObject> &cashflowCategories, const QJsonArray &categoryList);
// The category's `id` read as a whole number; 0 when it is none.
qint64 categoryId(const QJsonObject &category);
// `name_he` when not empty, else `name`, else "קטגוריה".
QString categoryName(const QJsonObject &category);
// "income" is "הכנסה", "expense" "הוצאה", any other value as it is.
QString categoryTypeLabel(const QString &type);
// The type label and the sector label joined by " · ".
QString categorySubtitle(const QJsonObject &category);
// The category's `color` as text.
QString categoryColorText(const QJsonObject &category);

// The fifteen colours the owner may give a category, in order.
const QStringList &categoryPalette();
// The colour of a text such as "#1976D2" (also without "#", in any case, or
// with alpha in front) as 0xAARRGGBB; none for any other length or text.
std::optional<quint32> parseHexColor(const QString &text);
// The colour shown for a category: its own, else the brand colour.
quint32 categoryDisplayColor(const QJsonObject &category);
// Whether a palette swatch is the category's current colour (letter case aside).
bool isCurrentColor(const QString &swatch, const QString &current);
// `הצבע של "{name}" עודכן`.
QString colorUpdatedText(const QString &name);

} // namespace nuvela::finance
