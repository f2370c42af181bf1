/*
 * Turns one expense record between the backend's JSON and the Expense value, and makes changed
 * copies of it. The expense date takes two routes: a date that reads goes into expenseDate, one
 * that does not stays as text in expenseDateText, and expenseDateWire picks between them when
 * toOrderedJson writes the record. Writing covers fewer fields than reading, so a record sent out
 * and read again is not the same record.
 */
#include "models/expense.h"

#include "models/reading/record_fields.h"
#include "utils/clock.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

using namespace fields;

// Also the default initialiser of expenseDate and createdAt, so a newly constructed Expense reads
// the clock, the one fromJson starts from included.
QDateTime Expense::now()
{
    return Clock::instance().now();
}

Expense Expense::fromJson(const QJsonObject &json)
{
    Expense e;
    e.id = optInt(json, u"id"_s);
    e.daycareId = integer(json, u"daycare_id"_s);
    e.employeeId = integer(json, u"employee_id"_s);
    const std::optional<QString> dateText = optText(json, u"expense_date"_s);
    // A text that does not parse leaves expenseDate at the current time and is kept in
    // expenseDateText, so expenseDate alone cannot tell a real date from the fallback. Absent or
    // blank text is not kept; such a record is later sent with the date on which it was read.
    if (const std::optional<QDateTime> date = dateText ? parseIsoDateTime(*dateText) : std::nullopt)
        e.expenseDate = *date;
    else if (dateText && !dateText->trimmed().isEmpty())
        e.expenseDateText = dateText;
    e.expenseTime = optText(json, u"expense_time"_s);
    e.amount = real(json, u"amount"_s);
    e.vatAmount = optReal(json, u"vat_amount"_s);
    e.amountBeforeVat = optReal(json, u"amount_before_vat"_s);
    e.hasVat = flag(json, u"has_vat"_s);
    e.categoryId = optInt(json, u"category_id"_s);
    e.categoryName = optText(json, u"category_name"_s);
    e.description = optText(json, u"description"_s);
    e.vendorName = optText(json, u"vendor_name"_s);
    e.vendorId = optText(json, u"vendor_id"_s);
    e.paymentSource = paymentSourceFromJson(json.value(u"payment_source"));
    e.walletId = optInt(json, u"wallet_id"_s);
    e.walletName = optText(json, u"wallet_name"_s);
    e.documentType = documentTypeFromJson(json.value(u"document_type"));
    e.documentNumber = optText(json, u"document_number"_s);
    e.status = expenseStatusFromJson(json.value(u"status"));
    e.receiptImageUrl = optText(json, u"receipt_image_url"_s);
    e.ocrRawText = optText(json, u"ocr_raw_text"_s);
    e.isCredit = flag(json, u"is_credit"_s);
    e.cashflowEntryId = optInt(json, u"cashflow_entry_id"_s);
    e.syncedAt = optDateTime(json, u"synced_at"_s);
    e.approvedBy = optInt(json, u"approved_by"_s);
    e.approvedAt = optDateTime(json, u"approved_at"_s);
    e.notes = optText(json, u"notes"_s);
    if (const std::optional<QDateTime> created = optDateTime(json, u"created_at"_s))
        e.createdAt = *created;
    return e;
}

QString Expense::expenseDateWire() const
{
    if (expenseDateText)
        return *expenseDateText;
    return expenseDate.date().toString(Qt::ISODate);
}

// The category and wallet names, the receipt address and its raw text, the cash flow link, the
// sync and approval fields and created_at are read by fromJson but not written here.
OrderedJson Expense::toOrderedJson() const
{
    OrderedJson out;
    out.insertIfPresent(u"id"_s, id);
    out.insert(u"daycare_id"_s, daycareId);
    out.insert(u"employee_id"_s, employeeId);
    out.insert(u"expense_date"_s, expenseDateWire());
    out.insertIfPresent(u"expense_time"_s, expenseTime);
    out.insert(u"amount"_s, amount);
    out.insertIfPresent(u"vat_amount"_s, vatAmount);
    out.insertIfPresent(u"amount_before_vat"_s, amountBeforeVat);
    out.insert(u"has_vat"_s, hasVat ? 1 : 0);
    out.insertIfPresent(u"category_id"_s, categoryId);
    out.insertIfPresent(u"description"_s, description);
    out.insertIfPresent(u"vendor_name"_s, vendorName);
    out.insertIfPresent(u"vendor_id"_s, vendorId);
    out.insert(u"payment_source"_s, wireName(paymentSource));
    out.insertIfPresent(u"wallet_id"_s, walletId);
    out.insert(u"document_type"_s, wireName(documentType));
    out.insertIfPresent(u"document_number"_s, documentNumber);
    out.insert(u"status"_s, wireName(status));
    out.insert(u"is_credit"_s, isCredit ? 1 : 0);
    out.insertIfPresent(u"notes"_s, notes);
    return out;
}

// An absent argument means keep, so this cannot clear syncedAt, cashflowEntryId or approvedAt.
// approvedBy stays as it was even when newApprovedAt is given.
Expense Expense::copyWith(ExpenseStatus newStatus, std::optional<QDateTime> newSyncedAt,
                          std::optional<qint64> newCashflowEntryId, std::optional<QDateTime> newApprovedAt) const
{
    Expense copy = *this;
    copy.status = newStatus;
    if (newSyncedAt)
        copy.syncedAt = newSyncedAt;
    if (newCashflowEntryId)
        copy.cashflowEntryId = newCashflowEntryId;
    if (newApprovedAt)
        copy.approvedAt = newApprovedAt;
    return copy;
}

} // namespace nuvela
