#pragma once

#include "services/api/api_core.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela {

// The owner's finance figures: the monthly summary, the cash flow and its
// forecast, the categories, deleting an entry, the cash-flow exports and the
// unpaid debts.
//
// Every method takes the session token first and returns the decoded reply,
// which must be a JSON object; any other reply is the parse failure.
class OwnerFinanceEndpoints : public virtual ApiCore {
public:
    QCoro::Task<QJsonObject> ownerGetFinanceSummary(QString token, std::optional<int> month = std::nullopt,
                                                    std::optional<int> year = std::nullopt);
    QCoro::Task<QJsonObject> ownerGetCashflow(QString token, int month, int year);
    QCoro::Task<QJsonObject> ownerGetCashflowForecast(QString token, int startMonth, int startYear, int yearsAhead);
    // The owner-data holder reads the categories through this one...
    QCoro::Task<QJsonObject> ownerGetFinanceCategories(QString token);
    // ...and the expense holder through this one; the request is the same.
    QCoro::Task<QJsonObject> getExpenseCategories(QString token);
    QCoro::Task<QJsonObject> ownerDeleteFinanceEntry(QString token, qint64 entryId);
    // The exports answer with the `download_url` of the produced document.
    QCoro::Task<QJsonObject> ownerExportCashflowPdf(QString token, int startYear, int startMonth, int endYear,
                                                    int endMonth);
    QCoro::Task<QJsonObject> ownerExportCashflowExcel(QString token, int startYear, int startMonth, int endYear,
                                                      int endMonth);
    QCoro::Task<QJsonObject> ownerGetUnpaidDebts(QString token);
};

} // namespace nuvela
