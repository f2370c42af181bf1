#pragma once

#include "services/api/api_core.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela {

// Money and purchasing: quick expenses with their receipts, payment
// requests and manual payments, payment providers and their documents,
// message packages, the association membership and its recurring billing,
// and the daycare's suppliers.
//
// Every method takes the session token first. Unless said otherwise the
// "lenient" methods give an empty object for a reply without a body, fail
// with the communication error for a reply that is not an object and pass
// other failures on unchanged.
class ExpensePaymentEndpoints : public virtual ApiCore {
public:
    // Quick expenses: a JSON body, or a form with the receipt image when
    // one is given.
    QCoro::Task<QJsonObject> addQuickExpense(QString token, QJsonObject expense,
                                             std::optional<QString> receiptImagePath = std::nullopt);
    QCoro::Task<QJsonObject> updateQuickExpense(QString token, qint64 expenseId, QJsonObject expense);
    QCoro::Task<QJsonObject> deleteQuickExpense(QString token, qint64 expenseId);
    QCoro::Task<QJsonObject> syncExpenseToCashflow(QString token, qint64 expenseId);
    QCoro::Task<QJsonObject> approveQuickExpense(QString token, qint64 expenseId);
    QCoro::Task<QJsonObject> uploadReceiptOCR(QString token, QString imagePath,
                                              std::optional<qint64> categoryId = std::nullopt);

    // Payment requests, manual payments, providers and documents.
    QCoro::Task<QJsonObject> ownerRequestPayment(QString token, QJsonObject request);
    QCoro::Task<QJsonObject> ownerRecordManualPayment(QString token, QJsonObject payment);
    QCoro::Task<QJsonObject> ownerListPaymentProviders(QString token);
    QCoro::Task<QJsonObject> ownerCreateDocument(QString token, QJsonObject document);

    // Message packages. The card purchase's `payment_page_url` is accepted
    // only as an https address.
    QCoro::Task<QJsonObject> buyPackageCardcom(QString token, QString channel, int quantity);
    QCoro::Task<QJsonObject> buyPackageBank(QString token, QString channel, int quantity);
    // The proof goes as "proof-<package id>-<milliseconds><extension>",
    // with 45 seconds to send and to receive.
    QCoro::Task<QJsonObject> uploadPackageProof(QString token, qint64 packageId, QString proofPath);

    // Membership.
    QCoro::Task<QJsonObject> ownerGetMembership(QString token);
    // The card-update address (https only); an empty text when there is
    // none or the reply cannot be read.
    QCoro::Task<QString> ownerCardUpdateUrl(QString token);

    // The association's billing of the membership.
    QCoro::Task<QByteArray> ownerQuorvelAssociationDocumentFile(QString token, qint64 documentNumber,
                                                                QString documentType, qint64 storeId);
    // Its `url` is accepted only as an https address.
    QCoro::Task<QJsonObject> ownerQuorvelAssociationDocumentUrl(QString token, qint64 documentNumber,
                                                                QString documentType, qint64 storeId);
    QCoro::Task<QJsonObject> ownerQuorvelAssociationCancelSubscription(QString token, qint64 storeId);
    QCoro::Task<QJsonObject> ownerQuorvelAssociationUpdateBankInfo(QString token, QString accountNumber, int bank,
                                                                   int branch, std::optional<QString> description,
                                                                   qint64 storeId);
    QCoro::Task<QJsonObject> ownerQuorvelAssociationUpdateAccountDetails(
        QString token, std::optional<QString> city, std::optional<QString> email, std::optional<QString> fullName,
        std::optional<QString> mobile, qint64 storeId, std::optional<QString> street, std::optional<QString> zip);
    QCoro::Task<QJsonObject> ownerQuorvelAssociationSendDocumentsEmail(QString token, QList<QJsonObject> documents,
                                                                       QString email, qint64 storeId);
    QCoro::Task<QJsonObject> ownerQuorvelAssociationRecurringInfo(QString token, qint64 storeId);
    // Dates are "YYYYMMDD" texts; an empty one is left out.
    QCoro::Task<QJsonObject> ownerQuorvelAssociationDocuments(QString token, QString fromDate, qint64 storeId,
                                                              QString toDate);
    // Its `url` is accepted only as an https address.
    QCoro::Task<QJsonObject> ownerQuorvelAssociationStartCardUpdate(QString token, qint64 storeId);

    // Suppliers. The list asks only for what applies (no query string when
    // nothing does).
    QCoro::Task<QJsonObject> getSuppliers(QString token, std::optional<qint64> categoryId, bool includeInactive,
                                          std::optional<QString> search);
    QCoro::Task<QJsonObject> getSupplierCategories(QString token);
    QCoro::Task<QJsonObject> getSupplierOrderTemplate(QString token, qint64 supplierId);
    QCoro::Task<QJsonObject> saveSupplierOrderTemplate(QString token, qint64 supplierId, QStringList itemLabels,
                                                       QString messageTemplate);
    QCoro::Task<QJsonObject> getSupplierExpenses(QString token, qint64 supplierId);
};

} // namespace nuvela
