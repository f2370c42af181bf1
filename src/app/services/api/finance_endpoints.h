#pragma once

#include "services/api/api_core.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela {

// The owner's finance screen: income and expense entries, finance
// documents (listing, batch clean-up and repair, upload, synchronisation),
// mail connections, vendors, bank accounts and their transaction import,
// credit cards, mobile wallets, reconciliation, quick expenses and tags.
//
// Every method takes the session token first. All but the two entry
// methods give an empty object for a reply without a body, fail with the
// communication error for a reply that is not an object, and pass other
// failures on unchanged. Updates use POST on the record's path.
class FinanceEndpoints : public virtual ApiCore {
public:
    QCoro::Task<QJsonObject> ownerAddExpense(QString token, QJsonObject entry);
    QCoro::Task<QJsonObject> ownerAddIncome(QString token, QJsonObject entry);

    // Documents. Month and year only when not empty; the other filters only
    // when given and not empty.
    QCoro::Task<QJsonObject> ownerListDocuments(QString token, QString tab, int page, QString month, QString year,
                                                std::optional<QString> search = std::nullopt,
                                                std::optional<QString> source = std::nullopt,
                                                std::optional<QString> creditSubTab = std::nullopt,
                                                std::optional<QString> payrollSubTab = std::nullopt);
    QCoro::Task<QJsonObject> ownerFixSuspiciousBatch(QString token, int offset);
    QCoro::Task<QJsonObject> ownerCleanupDocuments(QString token, QString action);
    QCoro::Task<QJsonObject> ownerReprocessOcrBatch(QString token, int offset);
    QCoro::Task<QJsonObject> ownerProcessAiBatch(QString token, bool countOnly = false, int offset = 0);
    QCoro::Task<QJsonObject> ownerUploadDocument(QString token, QString filePath, QString fileName);
    QCoro::Task<QJsonObject> ownerGetSyncProgress(QString token);
    QCoro::Task<QJsonObject> ownerToggleSync(QString token);

    // Mail connections and vendors.
    QCoro::Task<QJsonObject> ownerListConnections(QString token);
    QCoro::Task<QJsonObject> ownerDisconnectEmailAccount(QString token, qint64 connectionId);
    QCoro::Task<QJsonObject> ownerSyncEmailAccount(QString token, qint64 connectionId);
    QCoro::Task<QJsonObject> ownerListVendors(QString token);
    QCoro::Task<QJsonObject> ownerCreateVendor(QString token, QJsonObject vendor);
    QCoro::Task<QJsonObject> ownerUpdateVendor(QString token, qint64 vendorId, QJsonObject vendor);
    QCoro::Task<QJsonObject> ownerDeleteVendor(QString token, qint64 vendorId);

    // Bank accounts, credit cards and mobile wallets.
    QCoro::Task<QJsonObject> ownerListBankAccounts(QString token);
    QCoro::Task<QJsonObject> ownerCreateBankAccount(QString token, QJsonObject account);
    QCoro::Task<QJsonObject> ownerUpdateBankAccount(QString token, qint64 accountId, QJsonObject account);
    QCoro::Task<QJsonObject> ownerDeleteBankAccount(QString token, qint64 accountId);
    QCoro::Task<QJsonObject> ownerImportBankTransactions(QString token, qint64 accountId, QString fileBase64,
                                                         QString fileName);
    QCoro::Task<QJsonObject> ownerListCreditCards(QString token);
    QCoro::Task<QJsonObject> ownerCreateCreditCard(QString token, QJsonObject card);
    QCoro::Task<QJsonObject> ownerUpdateCreditCard(QString token, qint64 cardId, QJsonObject card);
    QCoro::Task<QJsonObject> ownerDeleteCreditCard(QString token, qint64 cardId);
    QCoro::Task<QJsonObject> ownerListMobileWallets(QString token);
    QCoro::Task<QJsonObject> ownerCreateMobileWallet(QString token, QJsonObject wallet);
    QCoro::Task<QJsonObject> ownerUpdateMobileWallet(QString token, qint64 walletId, QJsonObject wallet);
    QCoro::Task<QJsonObject> ownerDeleteMobileWallet(QString token, qint64 walletId);

    // Reconciliation, quick expenses and document tags.
    QCoro::Task<QJsonObject> ownerGetReconciliation(QString token, int month, int year);
    QCoro::Task<QJsonObject> ownerAutoReconcile(QString token);
    QCoro::Task<QJsonObject> ownerGetUnreconciled(QString token, QString type);
    QCoro::Task<QJsonObject> ownerMatchReconciliation(QString token, qint64 documentId, qint64 transactionId,
                                                      QString transactionType);
    QCoro::Task<QJsonObject> ownerUpdateQuickExpense(QString token, qint64 quickExpenseId, QJsonObject quickExpense);
    QCoro::Task<QJsonObject> ownerDeleteQuickExpense(QString token, qint64 quickExpenseId);
    QCoro::Task<QJsonObject> ownerListDocumentTags(QString token);
    QCoro::Task<QJsonObject> ownerCreateDocumentTag(QString token, QString color, QString description, QString name);
    QCoro::Task<QJsonObject> ownerUpdateDocumentTag(QString token, qint64 tagId, QString color, QString description,
                                                    QString name);
    QCoro::Task<QJsonObject> ownerDeleteDocumentTag(QString token, qint64 tagId);
};

} // namespace nuvela
