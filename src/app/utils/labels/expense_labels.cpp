/*
 * Converts four enumerations to and from the names used in JSON and gives their display data, all
 * from one constant table per enumeration. An enumerator's numeric value is the index of its row,
 * so reading casts a matching row's index to the enumeration, and the name, label, icon and colour
 * functions index the table with the value. The order of rows and the order of enumerators in the
 * header must therefore change together.
 */
#include "utils/labels/expense_labels.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

struct Row {
    QStringView wire;
    QStringView label;
    QStringView icon;
    // Stays 0 in the tables that give no colour; only the expense statuses set it, and only they
    // have a colour function.
    quint32 color = 0;
};

constexpr Row kPaymentSources[] = {
    {u"cash", u"מזומן", u"money"},
    {u"bit", u"ביט", u"phone_android"},
    {u"paybox", u"פייבוקס", u"account_balance_wallet"},
    {u"googlePay", u"Google Pay", u"g_mobiledata"},
    {u"applePay", u"Apple Pay", u"apple"},
    {u"pepper", u"פפר", u"local_fire_department"},
    {u"creditCard", u"כרטיס אשראי", u"credit_card"},
    {u"bankTransfer", u"העברה בנקאית", u"account_balance"},
};

// A row inserted in the middle without its enumerator at the same position would shift the names,
// labels and icons of the values after it.
constexpr Row kDocumentTypes[] = {
    {u"invoice", u"חשבונית", u"receipt_long"},
    {u"receipt", u"קבלה", u"receipt"},
    {u"creditNote", u"זיכוי", u"money_off"},
    {u"taxInvoice", u"חשבונית מס", u"description"},
    {u"proforma", u"חשבונית עסקה", u"article"},
    {u"deliveryNote", u"תעודת משלוח", u"local_shipping"},
    {u"order", u"הזמנה", u"shopping_cart"},
    {u"cancellation", u"ביטול", u"cancel"},
    {u"refund", u"החזר", u"undo"},
    {u"paymentNotice", u"הודעת תשלום", u"notification_important"},
    {u"other", u"אחר", u"folder"},
};

constexpr Row kExpenseStatuses[] = {
    {u"pending", u"ממתינה", u"pending", 0xFFFF9800},
    {u"approved", u"מאושרת", u"check_circle", 0xFF4CAF50},
    {u"synced", u"מסונכרנת", u"cloud_done", 0xFF2196F3},
    {u"error", u"שגיאה", u"error", 0xFFF44336},
};

// Only wire names are filled in, as wallet types have no label or icon function. The order differs
// from the payment sources: cash is row 5 here and row 0 there, so the two enumerations can't be
// cast to each other.
constexpr Row kWalletTypes[] = {
    {u"bit", {}, {}},    {u"paybox", {}, {}}, {u"googlePay", {}, {}},  {u"applePay", {}, {}},
    {u"pepper", {}, {}}, {u"cash", {}, {}},   {u"creditCard", {}, {}}, {u"bankAccount", {}, {}},
};

// Takes the row by position without a range check, so the value must be a declared enumerator and
// the table must have a row for it.
template <typename E, std::size_t N>
const Row &row(const Row (&table)[N], E value)
{
    return table[static_cast<std::size_t>(value)];
}

// Searches the table for the exact wire name and casts the row's index to the enumeration. With
// the payment sources "paybox" stops at index 2, which is PaymentSource::paybox, whereas "PayBox"
// matches no row and gives the fallback.
template <typename E, std::size_t N>
E fromWire(const Row (&table)[N], const QJsonValue &value, E fallback)
{
    if (!value.isString())
        return fallback;
    const QString text = value.toString();
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i].wire == text)
            return static_cast<E>(i);
    }
    return fallback;
}

// Uses only the table's length: N rows give the values 0 to N - 1, so an enumerator without a row
// would be left out.
template <typename E, std::size_t N>
QList<E> everyValue(const Row (&)[N])
{
    QList<E> out;
    for (std::size_t i = 0; i < N; ++i)
        out.append(static_cast<E>(i));
    return out;
}

} // namespace

const QList<PaymentSource> &allPaymentSources()
{
    // Built on the first call and then shared, so callers get a reference that stays valid until
    // the program's statics are destroyed.
    static const QList<PaymentSource> all = everyValue<PaymentSource>(kPaymentSources);
    return all;
}

const QList<DocumentType> &allDocumentTypes()
{
    static const QList<DocumentType> all = everyValue<DocumentType>(kDocumentTypes);
    return all;
}

const QList<ExpenseStatus> &allExpenseStatuses()
{
    static const QList<ExpenseStatus> all = everyValue<ExpenseStatus>(kExpenseStatuses);
    return all;
}

const QList<WalletType> &allWalletTypes()
{
    static const QList<WalletType> all = everyValue<WalletType>(kWalletTypes);
    return all;
}

QString wireName(PaymentSource value)
{
    return row(kPaymentSources, value).wire.toString();
}
QString wireName(DocumentType value)
{
    return row(kDocumentTypes, value).wire.toString();
}
QString wireName(ExpenseStatus value)
{
    return row(kExpenseStatuses, value).wire.toString();
}
QString wireName(WalletType value)
{
    return row(kWalletTypes, value).wire.toString();
}

// Adds the enumeration's name as a prefix to the wire name. The FromJson readers compare the bare
// wire name, so they don't recognise this form.
QString textForm(PaymentSource value)
{
    return u"PaymentSource."_s + wireName(value);
}
QString textForm(DocumentType value)
{
    return u"DocumentType."_s + wireName(value);
}
QString textForm(ExpenseStatus value)
{
    return u"ExpenseStatus."_s + wireName(value);
}
QString textForm(WalletType value)
{
    return u"WalletType."_s + wireName(value);
}

PaymentSource paymentSourceFromJson(const QJsonValue &value)
{
    // The fallback hides the difference between a real "cash" and an unreadable value; a caller
    // that needs it must look at the JSON itself.
    return fromWire(kPaymentSources, value, PaymentSource::cash);
}

DocumentType documentTypeFromJson(const QJsonValue &value)
{
    return fromWire(kDocumentTypes, value, DocumentType::receipt);
}

ExpenseStatus expenseStatusFromJson(const QJsonValue &value)
{
    return fromWire(kExpenseStatuses, value, ExpenseStatus::pending);
}

WalletType walletTypeFromJson(const QJsonValue &value)
{
    return fromWire(kWalletTypes, value, WalletType::cash);
}

QString label(PaymentSource value)
{
    return row(kPaymentSources, value).label.toString();
}
QString label(DocumentType value)
{
    return row(kDocumentTypes, value).label.toString();
}
QString label(ExpenseStatus value)
{
    return row(kExpenseStatuses, value).label.toString();
}
QString icon(PaymentSource value)
{
    return row(kPaymentSources, value).icon.toString();
}
QString icon(DocumentType value)
{
    return row(kDocumentTypes, value).icon.toString();
}
QString icon(ExpenseStatus value)
{
    return row(kExpenseStatuses, value).icon.toString();
}
quint32 color(ExpenseStatus value)
{
    return row(kExpenseStatuses, value).color;
}

} // namespace nuvela
