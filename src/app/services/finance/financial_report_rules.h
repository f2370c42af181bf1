#pragma once

// The monthly financial report without widgets: the report inside the
// reply, its three figures, its category rows, the breakdown into slices
// with their bar weights and legend lines, and the whole-shekel amounts.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela::finance {

// The reply's `report` when it is a record.
std::optional<QJsonObject> innerReport(const std::optional<QJsonObject> &reply);

struct ReportFigures {
    double income = 0;
    double expenses = 0;
    double net = 0;
};
// `total_income`, `total_expenses`, `net_profit` of the report's `summary`;
// all 0 without a report or a `summary` record.
ReportFigures reportFigures(const std::optional<QJsonObject> &report);

// A list's rows: records as they are, any other element an empty row; no
// rows for a value that is no list.
QList<QJsonObject> categoryRows(const QJsonValue &value);
// A row's label in the lists ("—" when it names no category).
QString rowLabel(const QJsonObject &row);

struct Slice {
    QString label;
    double value = 0;
    bool income = false;
    bool operator==(const Slice &) const = default;
};
// The income rows of a total above 0 (labelled, or "הכנסה"), then the
// expense rows likewise ("הוצאה").
QList<Slice> reportSlices(const std::optional<QJsonObject> &report);
double slicesSum(const QList<Slice> &slices);
// A slice's share of the sum (0 when the sum is not above 0).
double sliceShare(const Slice &slice, double sum);
// Its segment's width weight: the share × 1000, rounded, held to 1 … 100000.
int sliceWeight(const Slice &slice, double sum);
// "{percent}% · " and the value as money().
QString legendText(const Slice &slice, double sum);

bool isRise(double difference);

} // namespace nuvela::finance
