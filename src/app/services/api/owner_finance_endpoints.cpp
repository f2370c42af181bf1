/*
 * Builds the HTTP requests behind the owner's finance screens and hands them to call, along with
 * shape::object to read the reply and parse() to settle how failures surface. The methods are
 * plain functions rather than coroutines: they hold no co_await and return the task they get from
 * call or from a sibling method, so the caller awaits that task directly. They share no state, and
 * the token is passed in on each call.
 */
#include "services/api/owner_finance_endpoints.h"

#include "services/api/json_body.h"

namespace nuvela {

using namespace Qt::Literals::StringLiterals;

namespace {

// Both exports send the period the same way.
ApiRequest cashflowExport(const QString &path, int startYear, int startMonth, int endYear, int endMonth)
{
    // The ordered body keeps the keys in this sequence, which a QJsonObject would sort by name.
    // November 2024 to February 2025 goes out as start_year 2024, start_month 11, end_year 2025,
    // end_month 2.
    return ApiRequest::post(path).withBody(jsonbody::ordered({{u"start_year"_s, startYear},
                                                              {u"start_month"_s, startMonth},
                                                              {u"end_year"_s, endYear},
                                                              {u"end_month"_s, endMonth}}));
}

} // namespace

// The month comes before the year here, and both have the same type, so swapped arguments still
// compile.
QCoro::Task<QJsonObject> OwnerFinanceEndpoints::ownerGetFinanceSummary(QString token, std::optional<int> month,
                                                                       std::optional<int> year)
{
    // Each filter is independent: with month 3 and no year, only month=3 is put in the query.
    return call(token,
                ApiRequest::get(u"/owner/finance/summary"_s)
                    .withOptionalQuery(u"year"_s, year)
                    .withOptionalQuery(u"month"_s, month),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerFinanceEndpoints::ownerGetCashflow(QString token, int month, int year)
{
    return call(token,
                ApiRequest::get(u"/owner/finance/cashflow"_s).withQuery(u"year"_s, year).withQuery(u"month"_s, month),
                shape::object, parse());
}

// Takes the start month before the start year, the reverse of the two export methods below; check
// the order when moving arguments between them.
QCoro::Task<QJsonObject> OwnerFinanceEndpoints::ownerGetCashflowForecast(QString token, int startMonth, int startYear,
                                                                         int yearsAhead)
{
    return call(token,
                ApiRequest::get(u"/owner/finance/forecast"_s)
                    .withQuery(u"start_year"_s, startYear)
                    .withQuery(u"start_month"_s, startMonth)
                    .withQuery(u"years_ahead"_s, yearsAhead),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerFinanceEndpoints::ownerGetFinanceCategories(QString token)
{
    return call(token, ApiRequest::get(u"/owner/finance/categories"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerFinanceEndpoints::getExpenseCategories(QString token)
{
    // The token is this function's own copy and is not used again, so it can be moved on.
    return ownerGetFinanceCategories(std::move(token));
}

QCoro::Task<QJsonObject> OwnerFinanceEndpoints::ownerDeleteFinanceEntry(QString token, qint64 entryId)
{
    // The id becomes the last path segment: entry 42 is deleted at /owner/finance/entries/42.
    return call(token, ApiRequest::del(ApiPath(u"/owner/finance/entries") / entryId), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerFinanceEndpoints::ownerExportCashflowPdf(QString token, int startYear, int startMonth,
                                                                       int endYear, int endMonth)
{
    return call(token, cashflowExport(u"/owner/finance/export/pdf"_s, startYear, startMonth, endYear, endMonth),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerFinanceEndpoints::ownerExportCashflowExcel(QString token, int startYear, int startMonth,
                                                                         int endYear, int endMonth)
{
    return call(token, cashflowExport(u"/owner/finance/export/excel"_s, startYear, startMonth, endYear, endMonth),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerFinanceEndpoints::ownerGetUnpaidDebts(QString token)
{
    return call(token, ApiRequest::get(u"/owner/finance/unpaid-debts"_s), shape::object, parse());
}

} // namespace nuvela
