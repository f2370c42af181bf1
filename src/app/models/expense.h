#pragma once

// One quick expense recorded from a receipt.

#include "utils/labels/expense_labels.h"
#include "utils/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela {

// The add-or-edit form default-constructs one and sets its fields (GCC
// warns on designated initializers that leave members out); `status`
// defaults to pending, `expenseDate` and `createdAt` to the current local
// time.
struct Expense {
    std::optional<qint64> id; // absent for an expense not yet stored
    qint64 daycareId = 0;
    qint64 employeeId = 0; // the user who recorded it
    QDateTime expenseDate = now();
    // An `expense_date` from the backend that does not read as a date, as
    // it came. toJson sends it back unchanged so an update does not re-date
    // the expense; whoever sets a new expenseDate clears it.
    std::optional<QString> expenseDateText;
    std::optional<QString> expenseTime; // "HH:MM"
    double amount = 0.0;
    std::optional<double> vatAmount;
    std::optional<double> amountBeforeVat;
    bool hasVat = false;
    std::optional<qint64> categoryId;
    std::optional<QString> categoryName;
    std::optional<QString> description;
    std::optional<QString> vendorName;
    std::optional<QString> vendorId; // company or VAT-dealer number
    PaymentSource paymentSource = PaymentSource::cash;
    std::optional<qint64> walletId;
    std::optional<QString> walletName;
    DocumentType documentType = DocumentType::receipt;
    std::optional<QString> documentNumber;
    ExpenseStatus status = ExpenseStatus::pending;
    std::optional<QString> receiptImageUrl;
    std::optional<QString> ocrRawText;
    bool isCredit = false; // a credit or refund, not an expense
    std::optional<qint64> cashflowEntryId;
    std::optional<QDateTime> syncedAt;
    std::optional<qint64> approvedBy;
    std::optional<QDateTime> approvedAt;
    std::optional<QString> notes;
    QDateTime createdAt = now();

    static Expense fromJson(const QJsonObject &json);

    // The keys the backend takes, in this order: id, daycare_id,
    // employee_id, expense_date ("YYYY-MM-DD"), expense_time, amount,
    // vat_amount, amount_before_vat, has_vat, category_id, description,
    // vendor_name, vendor_id, payment_source, wallet_id, document_type,
    // document_number, status, is_credit, notes; optional ones only when
    // set, flags as 1/0.
    OrderedJson toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }

    // A copy with the new state; each optional argument replaces the
    // current value only when given.
    Expense copyWith(ExpenseStatus newStatus, std::optional<QDateTime> newSyncedAt = std::nullopt,
                     std::optional<qint64> newCashflowEntryId = std::nullopt,
                     std::optional<QDateTime> newApprovedAt = std::nullopt) const;

    // The expense date as sent: the unread text when there is one, else
    // the date part of expenseDate.
    QString expenseDateWire() const;

    // The current local time, from the program's clock.
    static QDateTime now();
};

} // namespace nuvela
