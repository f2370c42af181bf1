#pragma once

// What the finance screen's ledger tabs (vendors, quick expenses, bank
// accounts, credit cards, mobile wallets and reconciliation) read from the
// backend's records and send back, without widgets: the records stay JSON
// maps, and these readers give the texts, figures and bodies the tabs show
// and send.

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::ledger {

// A value as text the way the backend's own readers see it: a text as it
// is, a whole number as digits, any other number with its decimals (12.0 is
// "12.0"), a flag "true" or "false"; absent or null is empty.
QString textForm(const QJsonValue &value);
// The text form read as a whole number; 0 when it is none (12.0 reads 0).
qint64 intOf(const QJsonValue &value);
// The text of the first of `keys` that the record holds (not null); empty when none.
QString firstText(const QJsonObject &record, std::initializer_list<const char16_t *> keys);
// Whether the record holds the key with a value other than null.
bool holds(const QJsonObject &record, const QString &key);
// An amount: a number as it is, a text read as a decimal number, 0 otherwise.
double amountOf(const QJsonValue &value);

// ---- Vendors ----

struct VendorCounts {
    qint64 total = 0;
    qint64 business = 0;
    qint64 home = 0;
    qint64 autoLearned = 0;
};

struct VendorList {
    QList<QJsonObject> vendors;
    VendorCounts counts;
};
// The list reply: `vendors` (absent is empty) and the counts of `summary`
// (the total the number of records when the summary has none). Throws
// std::runtime_error for a `vendors` that is no list of records or a
// `summary` that is no record.
VendorList parseVendors(const QJsonObject &reply);

struct VendorFilter {
    QString search; // as typed
    QString type; // empty: every type
    QString source; // empty: every source
};
// The records that pass the filter, in their order.
QList<QJsonObject> filterVendors(const QList<QJsonObject> &vendors, const VendorFilter &filter);
// A chip's filter after it was pressed: its value, or empty when it already held it.
QString toggledFilter(const QString &current, const QString &value);
// "🏢", "🏠" or "❓" for the type (in lower case).
QString vendorTypeIcon(const QString &type);
// The badge's text: "ידני", "AI", "אוטומטי", "גלובלי", else the source as received.
QString vendorSourceLabel(const QString &source);
// The badge's colour (an ARGB value): blue, purple, orange, teal, else grey.
quint32 vendorSourceColor(const QString &source);
// The card's title: the display name, or the pattern when that is empty.
QString vendorTitle(const QJsonObject &vendor);
// The name the delete question uses: the display name as it is, else the pattern, else "ספק".
QString vendorDeleteName(const QJsonObject &vendor);
// "{total} סה"כ ספקים | {business} ספקי עסק | {home} ספקי בית | {auto} נלמדו אוטומטית".
QString vendorFooter(const VendorCounts &counts);

struct VendorDraft {
    QString pattern;
    QString displayName;
    QString matchType = QStringLiteral("contains");
    QString section = QStringLiteral("business");
    QString documentType = QStringLiteral("invoice");
    QString notes;
};
// The editor's values for a record (the defaults for a new rule).
VendorDraft vendorDraft(const QJsonObject &existing);
// Whether the draft can be saved: a pattern and a display name after trimming.
bool vendorDraftComplete(const VendorDraft &draft);
// The create and update body: trimmed texts and `source` "manual".
QJsonObject vendorBody(const VendorDraft &draft);

// ---- Quick expenses ----

// Whether the cash-flow entry is a quick one (`section` or `source` holds "quick").
bool isQuickEntry(const QJsonObject &entry);
// The entry's `status` in lower case; empty when absent.
QString quickStatus(const QJsonObject &entry);
// `amount`, else `sum`, else `value` by amountOf.
double quickAmount(const QJsonObject &entry);

struct QuickFilter {
    QString status = QStringLiteral("all");
    QString payment = QStringLiteral("all");
};
// The month's quick entries, in order.
QList<QJsonObject> quickEntries(const QList<QJsonObject> &entries);
// The quick entries that pass both filters.
QList<QJsonObject> filteredQuickEntries(const QList<QJsonObject> &entries, const QuickFilter &filter);
// Over all quick entries, whatever the filters: "total" sums them all, any
// other key those whose status is that key.
double quickSum(const QList<QJsonObject> &entries, const QString &statusKey);

struct QuickBadge {
    QString text;
    quint32 color = 0;
};
// "מאושר" dark green, "סונכרן" blue, anything else "ממתין" orange.
QuickBadge quickBadge(const QString &status);
// `title`, else `description`, else `fallback`.
QString quickTitle(const QJsonObject &entry, const QString &fallback);
// The grey line: the date (dd/MM/yyyy when it reads as one) and the category label.
QString quickSubtitle(const QJsonObject &entry);
// `receipt_url`, else `receipt_image`; empty when none.
QString quickReceiptAddress(const QJsonObject &entry);

// The add body: amount, trimmed description, the month's year and month,
// `source` "quick", the category and the receipt when given.
QJsonObject quickAddBody(double amount, const QString &description, const QDate &period,
                         std::optional<qint64> categoryId, const std::optional<QString> &receiptBase64,
                         const std::optional<QString> &receiptName);
// The update body: amount, trimmed description and the category when given.
QJsonObject quickUpdateBody(double amount, const QString &description, std::optional<qint64> categoryId);

struct QuickPreset {
    QString amount; // the text form of `amount` only
    QString description; // `description`, else `title`
    std::optional<qint64> categoryId; // above 0 only
};
QuickPreset quickPreset(const QJsonObject &entry);

// ---- Accounts (bank accounts, credit cards, mobile wallets) ----

// The list under the first of `keys` that the reply holds; empty when none
// is there or it is no list. Throws std::runtime_error for an element that
// is no record.
QList<QJsonObject> accountList(const QJsonObject &reply, std::initializer_list<const char16_t *> keys);
// The list under `key` only: absent is empty, a value that is no list (or
// an element that is no record) throws std::runtime_error.
QList<QJsonObject> strictList(const QJsonObject &reply, const QString &key);
// "החשבון "X" נמחק" and the like: the snack word, the quoted name and "נמחק".
QString deletedText(const QString &word, const QString &name);
// "למחוק את החשבון "X"?".
QString deleteQuestion(const QString &question, const QString &name);
// "עסקי" for "business", "ביתי" for "home", any other value as it is.
QString sectionLabel(const QString &section);

// `bank_name`, else `name`, else "חשבון".
QString bankName(const QJsonObject &account);
// "סניף {branch} · חשבון {account_number}", each part only when not empty.
QString bankDetailLine(const QJsonObject &account);
// "יתרה אחרונה: {balance} ₪" when `last_balance` is there; empty otherwise.
QString bankBalanceLine(const QJsonObject &account);

struct BankDraft {
    QString bankName;
    QString branch;
    QString accountNumber;
    QString section = QStringLiteral("business");
};
// The edit form's values: `branch_code` else `branch` for the branch.
BankDraft bankDraft(const QJsonObject &account);
// `bank_name`, `branch`, `account_number`, `section`.
QJsonObject bankCreateBody(const BankDraft &draft);
// `bank_name`, `branch_code`, `account_number`, `section`.
QJsonObject bankUpdateBody(const BankDraft &draft);
// The largest statement file sent for import: its base64 form stays within
// what the backend takes in one request.
inline constexpr qint64 kMaxStatementBytes = 700 * 1024;
// The refusal of a larger file.
QString statementTooLargeText();
// The import's count: `imported_count`, else `count`, else 0, as received.
QString importedCount(const QJsonObject &reply);
// The snack bar after an import: "יובאו {count} תנועות לחשבון {name}"; when
// the backend read only the first rows of a longer statement (`truncated`),
// followed by how many rows it read and how many it left out
// (`left_out_count`, when it says).
QString importedText(const QJsonObject &reply, const QString &accountName);
// Whether the reply says rows of the statement were left out.
bool importLeftRowsOut(const QJsonObject &reply);

// `name`, else "כרטיס".
QString cardName(const QJsonObject &card);
// "•••• 1234 · VISA · עסקי".
QString cardSubtitle(const QJsonObject &card);
// Whether the card's row shows the outlined card icon (amex, isracard).
bool cardUsesOutlinedIcon(const QString &type);

struct CardDraft {
    QString name;
    QString last4;
    QString type = QStringLiteral("visa");
    QString section = QStringLiteral("business");
};
CardDraft cardDraft(const QJsonObject &card);
QJsonObject cardBody(const CardDraft &draft);

// `wallet_name`, else `name`; empty when neither.
QString walletName(const QJsonObject &wallet);
// The text form of `is_business` is "1"; an absent value counts as 1.
bool walletIsBusiness(const QJsonObject &wallet);
// The month's net movement of the wallet: the entries whose
// `mobile_wallet_id` is the id, income added and the rest subtracted.
double walletSum(const QList<QJsonObject> &entries, qint64 walletId);
// The colour of a "#RRGGBB" text (ARGB): the accent colour for a length
// other than six or eight digits, opaque #1976D2 for one that is no number.
quint32 parseHexColor(const QString &text);
// "bit · 0501234567 · עסקי · יתרה: 120 ₪".
QString walletSubtitle(const QJsonObject &wallet, double sum);

struct WalletDraft {
    QString name;
    QString type = QStringLiteral("bit");
    QString identifier;
    bool business = true;
    QString color = QStringLiteral("#1976D2");
};
WalletDraft walletDraft(const QJsonObject &wallet);
QJsonObject walletBody(const WalletDraft &draft);
// The editor's ten colours, in order.
const QStringList &walletPalette();

// ---- Reconciliation ----

struct ReconciliationRowFigures {
    double transactions = 0;
    double documents = 0;
    double gap = 0;
    bool balanced() const;
};

struct ReconciliationFigures {
    ReconciliationRowFigures income;
    ReconciliationRowFigures expense;
    qint64 uncategorized = 0;
};
ReconciliationFigures reconciliationFigures(const QJsonObject &summary);

struct UnreconciledItem {
    qint64 id = 0;
    double amount = 0; // absolute
    QString title;
    QString date;
};
// The sheet's lists: `transactions` and `documents` (absent is empty; a
// value that is no list throws std::runtime_error).
QList<UnreconciledItem> unreconciledTransactions(const QJsonObject &reply);
QList<UnreconciledItem> openDocuments(const QJsonObject &reply);
// A document whose amount is the transaction's, to the agora.
bool amountsMatch(double a, double b);
// "{date} · {amount} ₪".
QString itemLine(const UnreconciledItem &item);

} // namespace nuvela::ledger
