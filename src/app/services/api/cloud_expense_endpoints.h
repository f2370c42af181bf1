#pragma once

#include "models/payment_request.h"
#include "services/api/api_core.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

// Cloud storage connections, the staff expense wallet and the parent's
// payments.
class CloudExpenseEndpoints : public virtual ApiCore {
public:
    // Cloud storage.
    QCoro::Task<QJsonObject> getCloudConnections(QString token);
    // The reply's `auth_url` is the provider's authorisation page.
    QCoro::Task<QJsonObject> initiateCloudConnect(QString token, QString provider);
    // Passes on what the provider returned to its callback.
    QCoro::Task<QJsonObject> completeCloudCallback(QString token, QString provider, QString code, QString state);
    QCoro::Task<QJsonObject> disconnectCloud(QString token, qint64 connectionId);
    QCoro::Task<QJsonObject> setCloudPrimary(QString token, qint64 connectionId);

    // Expenses. Months are "YYYY-MM".
    QCoro::Task<QJsonObject> getExpenseStats(QString token, QString month);
    QCoro::Task<QJsonObject> getMobileWallets(QString token);
    QCoro::Task<QJsonObject> getQuickExpenses(QString token, std::optional<QString> month);
    QCoro::Task<QJsonObject> syncAllExpenses(QString token);

    // Payments.
    QCoro::Task<QJsonObject> getInvoices(QString token);
    // JSON with the document's `pdf_url`, not the document itself.
    QCoro::Task<QJsonObject> getInvoicePdf(QString token, qint64 invoiceId);
    QCoro::Task<QJsonObject> getPaymentHistory(QString token);
    QCoro::Task<QList<PaymentRequest>> getPaymentRequests(QString token);
    // The reply's `payment_url` is the payment provider's page.
    QCoro::Task<QJsonObject> getPaymentUrl(QString token, qint64 requestId);
};

} // namespace nuvela
