#pragma once

// The rules of the quick-expense form that need no screen: the amount as
// typed and its checks, the VAT split, the document types that are credits,
// the wallets of a payment source, and the form filled from what the
// backend read on a receipt.

#include "models/expense.h"
#include "models/wallet.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QTime>

#include <optional>

namespace nuvela::expense_form {

// The leading part of `typed` that reads as digits, an optional point and
// at most two decimals ("12.345" gives "12.34", "abc" gives "").
QString cutAmountInput(const QString &typed);
// "נא להזין סכום" for empty text, "סכום לא תקין" for text that is not a
// number above 0, else none.
std::optional<QString> amountError(const QString &text);
// The amount as a real number, an integral one with ".0" ("120.0", "12.5").
QString amountText(double amount);

struct VatSplit {
    std::optional<double> vatAmount;
    std::optional<double> amountBeforeVat;
};
// 17 % included in `amount`: the VAT is 0.17 × amount / 1.17 and the rest
// the amount before VAT, both unrounded; nothing without VAT.
VatSplit vatSplit(double amount, bool hasVat);

// Credit notes, cancellations and refunds are credits.
bool isCreditDocument(DocumentType type);

// The sources paid through an app wallet (bit, paybox, Google Pay, Apple
// Pay, pepper), and whether a wallet is one of the source's.
bool usesWallet(PaymentSource source);
bool walletMatches(const Wallet &wallet, PaymentSource source);

// "HH:mm", and a stored time read back ("08:40" or "08:40:00"); none when
// it does not read as a time.
QString timeText(QTime time);
std::optional<QTime> timeFromText(const QString &text);

// What the receipt reading can fill in.
struct ReceiptFields {
    QString amount;
    QString vendorName;
    QString vendorId;
    QString documentNumber;
    QDateTime date;
    bool hasVat = true;
    DocumentType documentType = DocumentType::receipt;
};
// Fills `fields` from the recognised data (`ocr_data`): each key present
// with a value replaces its field; an unreadable `date` gives `now`,
// `has_vat` is on only for the boolean true, an unknown `document_type`
// gives a receipt. Other keys are left alone.
void applyRecognised(ReceiptFields &fields, const QJsonObject &ocr, const QDateTime &now);

} // namespace nuvela::expense_form
