#pragma once

// What the insights screen reads from the backend's reply, without any
// widget: lenient numbers, the period texts, the colours of the 80 / 60
// thresholds, the rows of the five charts and the revenue axis labels.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace nuvela::insights {

// The periods in menu order: key, menu text, period line text.
struct Period {
    QString key;
    QString menuText;
    QString lineText;
};
const QList<Period> &periods();
// "תקופה: " and the period's line text; a key outside the table as it is.
QString periodLine(const QString &key);

// A real number as is, a whole number as a real, anything else through its
// text; missing, null or unreadable gives 0.
double toDouble(const QJsonValue &value);

inline constexpr quint32 kGood = 0xFFA8D5BA; // present, and 80 % or more
inline constexpr quint32 kMiddling = 0xFFF5D89A; // sick, and 60 % or more
inline constexpr quint32 kPoor = 0xFFE8A8A8; // absent, and below 60 %
inline constexpr quint32 kVacation = 0xFFA8C5E8;
inline constexpr quint32 kTrendLine = 0xFF7C9EB2;
// Green from 80, yellow from 60, red below.
quint32 thresholdColor(double percent);

struct TodayCounts {
    double present = 0;
    double absent = 0;
    double sick = 0;
    double vacation = 0;
    double total() const { return present + absent + sick + vacation; }
};
TodayCounts todayCounts(const QJsonObject &today);

// One point, bar or row of a chart: its text and its number.
struct Item {
    QString label;
    double value = 0;
};
// The objects of `key`'s list read with `labelKey` and `valueKey`; a label
// that is missing gives `missingLabel`. Entries that are no object are
// skipped.
QList<Item> items(const QJsonObject &reply, const QString &key, const QString &labelKey, const QString &valueKey,
                  const QString &missingLabel = {});
// The first eight punctuality rows.
QList<Item> punctualityRows(const QJsonObject &reply);
inline constexpr int kMaxPunctualityRows = 8;

// Dots are drawn on a line of at most 12 points.
bool showsDots(qsizetype points);

// A revenue axis label: above 10,000 (the largest amount, at least 0) the
// value in thousands with "K", else the whole number.
QString revenueAxisLabel(double value, double largestAmount);

} // namespace nuvela::insights
