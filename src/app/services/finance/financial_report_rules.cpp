/*
 * Turns a monthly report reply into figures, category rows and chart slices. The report is
 * unwrapped from the reply first, and the figures and slices are then read from it; missing or
 * misshapen parts give zeros or empty lists. Shares, weights and legend lines all take the sum
 * that slicesSum() gives for the same slices, so it is computed once and passed in.
 */
#include "services/finance/financial_report_rules.h"

#include "services/finance/finance_rules.h"
#include "utils/labels/finance_labels.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::finance {

namespace {

qint64 rounded(double value)
{
    return qint64(std::llround(value));
}

} // namespace

std::optional<QJsonObject> innerReport(const std::optional<QJsonObject> &reply)
{
    if (!reply || !reply->value(u"report"_s).isObject())
        return std::nullopt;
    return reply->value(u"report"_s).toObject();
}

ReportFigures reportFigures(const std::optional<QJsonObject> &report)
{
    if (!report || !report->value(u"summary"_s).isObject())
        return {};
    const QJsonObject summary = report->value(u"summary"_s).toObject();
    return {num(summary.value(u"total_income"_s)), num(summary.value(u"total_expenses"_s)),
            num(summary.value(u"net_profit"_s))};
}

QList<QJsonObject> categoryRows(const QJsonValue &value)
{
    QList<QJsonObject> rows;
    if (!value.isArray())
        return rows;
    // An element that is no record still gives a row, so rows keep the positions of the received
    // list.
    for (const QJsonValue &element : value.toArray())
        rows.append(element.isObject() ? element.toObject() : QJsonObject());
    return rows;
}

QString rowLabel(const QJsonObject &row)
{
    return financeEntryCategoryLabel(row, u"—"_s);
}

QList<Slice> reportSlices(const std::optional<QJsonObject> &report)
{
    QList<Slice> slices;
    if (!report)
        return slices;
    for (const auto &[key, income, fallback] :
         {std::tuple{u"income"_s, true, u"הכנסה"_s}, std::tuple{u"expenses"_s, false, u"הוצאה"_s}}) {
        for (const QJsonObject &row : categoryRows(report->value(key))) {
            const double total = num(row.value(u"total"_s));
            // Zero and negative totals are left out, so each slice adds a positive amount to the
            // sum.
            if (total > 0)
                slices.append({financeEntryCategoryLabel(row, fallback), total, income});
        }
    }
    return slices;
}

double slicesSum(const QList<Slice> &slices)
{
    double sum = 0;
    for (const Slice &slice : slices)
        sum += slice.value;
    return sum;
}

double sliceShare(const Slice &slice, double sum)
{
    return sum > 0 ? slice.value / sum : 0;
}

int sliceWeight(const Slice &slice, double sum)
{
    // A share of 0.3333 weighs 333; one of 0.0002 would round to 0 and is held to 1, so that the
    // segment does not vanish.
    return int(std::clamp<qint64>(rounded(sliceShare(slice, sum) * 1000), 1, 100000));
}

QString legendText(const Slice &slice, double sum)
{
    // Each percentage is rounded by itself, so three equal slices read 33% each and add up to 99.
    return QString::number(rounded(sliceShare(slice, sum) * 100)) + u"% · "_s + money(slice.value);
}

bool isRise(double difference)
{
    return difference >= 0;
}

} // namespace nuvela::finance
