/*
 * Answers two read-only questions about the caller's daycare: its wallets, handed on as stored,
 * and the figures of its quick expenses, worked out afresh in one pass over the rows at each
 * request.
 */
#include "areas/owner/expense_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::expenses {

RouteReply wallets(RouteRequest &request, Backend &backend)
{
    QJsonArray out;
    for (const QJsonObject &wallet : backend.store().documents(u"expense_wallets"_s, request.who().daycareId))
        out.append(wallet);
    return RouteReply::ok({{u"success"_s, true}, {u"wallets"_s, out}});
}

RouteReply stats(RouteRequest &request, Backend &backend)
{
    const QString month = request.query.queryItemValue(u"month"_s);
    static const QRegularExpression kMonth(u"^\\d{4}-\\d{2}$"_s);
    // An empty month skips the check and means all months. The pattern looks at the shape alone,
    // so 2024-13 is accepted.
    if (!month.isEmpty() && !kMonth.match(month).hasMatch())
        throw ApiError(400, u"rest_invalid_param"_s, u"חודש לא תקין (YYYY-MM)."_s,
                       {{u"params"_s, QJsonArray{u"month"_s}}});
    qint64 pending = 0;
    qint64 approved = 0;
    qint64 synced = 0;
    double pendingAmount = 0;
    for (const QJsonObject &expense : backend.store().documents(u"quick_expenses"_s, request.who().daycareId)) {
        // The first seven characters of 2024-05-17 are 2024-05. An expense without a date drops
        // out when a month is asked for, but counts when none is.
        if (!month.isEmpty() && expense.value(u"expense_date"_s).toString().left(7) != month)
            continue;
        const QString status = expense.value(u"status"_s).toString();
        if (status == u"pending") {
            ++pending;
            // Only pending rows add to the sum, and an amount that is not a JSON number adds 0.
            pendingAmount += expense.value(u"amount"_s).toDouble();
        } else if (status == u"approved") {
            ++approved;
        } else if (status == u"synced") {
            ++synced;
        }
    }
    // Rounding happens once, on the finished sum, which goes out as text: 10 and 5.5 give "15.50".
    // Expenses with another status appear in none of the counts.
    return RouteReply::ok({{u"success"_s, true},
                           {u"stats"_s,
                            QJsonObject{{u"total_pending_amount"_s, QString::number(pendingAmount, 'f', 2)},
                                        {u"pending"_s, pending},
                                        {u"approved"_s, approved},
                                        {u"synced"_s, synced}}}});
}

} // namespace nuvela::backend::expenses
