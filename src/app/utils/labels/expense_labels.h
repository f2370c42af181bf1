#pragma once

// The enumerations of quick expenses and wallets with their wire names,
// Hebrew labels, icons (Material Design icon names) and state colours
// (ARGB). A value is read from the backend by its wire name, compared
// exactly; anything else gives the enumeration's default.

#include <QJsonValue>
#include <QList>
#include <QString>

namespace nuvela {

enum class PaymentSource { cash, bit, paybox, googlePay, applePay, pepper, creditCard, bankTransfer };
enum class DocumentType {
    invoice,
    receipt,
    creditNote,
    taxInvoice,
    proforma,
    deliveryNote,
    order,
    cancellation,
    refund,
    paymentNotice,
    other,
};
enum class ExpenseStatus { pending, approved, synced, error };
enum class WalletType { bit, paybox, googlePay, applePay, pepper, cash, creditCard, bankAccount };

// Every value in its table order (for pickers).
const QList<PaymentSource> &allPaymentSources();
const QList<DocumentType> &allDocumentTypes();
const QList<ExpenseStatus> &allExpenseStatuses();
const QList<WalletType> &allWalletTypes();

// Wire names: the value's name ("googlePay").
QString wireName(PaymentSource value);
QString wireName(DocumentType value);
QString wireName(ExpenseStatus value);
QString wireName(WalletType value);

// Text form: "PaymentSource.cash".
QString textForm(PaymentSource value);
QString textForm(DocumentType value);
QString textForm(ExpenseStatus value);
QString textForm(WalletType value);

// Read by wire name; a non-text value or an unknown name gives the default
// (cash, receipt, pending, cash).
PaymentSource paymentSourceFromJson(const QJsonValue &value);
DocumentType documentTypeFromJson(const QJsonValue &value);
ExpenseStatus expenseStatusFromJson(const QJsonValue &value);
WalletType walletTypeFromJson(const QJsonValue &value);

QString label(PaymentSource value);
QString label(DocumentType value);
QString label(ExpenseStatus value);
QString icon(PaymentSource value);
QString icon(DocumentType value);
QString icon(ExpenseStatus value);
quint32 color(ExpenseStatus value);

} // namespace nuvela
