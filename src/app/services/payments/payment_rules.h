#pragma once

// What the payment screens derive from the backend's replies, without
// widgets: the owner's month of requests and payments (status labels and
// tones, method groups, the newest-first display lists and their status
// filter, the totals with the summary's override, card texts), the bodies
// of the three payment sheets with the check-date preview and the document
// providers' types, the parent's amounts and dates, and the open debts'
// sources, counts and filter.

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace nuvela::payments {

// ---- Reading entries ----

// A value as text: absent or null empty, a whole number without a decimal
// point, any other number in its short form, a text as it is, true/false.
QString lenientText(const QJsonValue &value);
// An ISO date or date-time ("T" or a blank between them); none otherwise.
std::optional<QDateTime> parseIsoMoment(const QString &text);

// ---- The owner's payments screen ----

// The status as text, empty when absent.
QString statusRaw(const QJsonObject &entry);
// "ממתין", "נשלח", … by exact match; "לא ידוע" for empty; any other as it is.
QString statusLabel(const QString &raw);
enum class StatusTone { paid, overdue, waiting, inProgress, other };
// The colour rule on the lower-cased status.
StatusTone statusTone(const QString &raw);

struct MethodCount {
    QString label;
    QString mark;
    int count = 0;
    bool operator==(const MethodCount &) const = default;
};
// The group of a payment method ("מזומן", "צ'ק", "אשראי", "העברה", "ביט",
// "פייבוקס", else "אחר"); none for an empty method.
std::optional<QPair<QString, QString>> methodGroup(const QString &method);
// The groups of the payments' methods (`payment_method`, else `method`),
// in the order each first occurs.
QList<MethodCount> methodCounts(const QJsonArray &payments);

// The object entries of `list` copied with `_entry_kind` `kind`, newest
// first by `paid_at`, `created_at`, `updated_at` (the first present; an
// unreadable one sorts as 0).
QList<QJsonObject> displayEntries(const QJsonArray &list, const QString &kind);
// The entries the status filter keeps (none or an unknown value: all).
QList<QJsonObject> applyStatusFilter(const QList<QJsonObject> &entries, const std::optional<QString> &filter,
                                     const QDate &today);
// A request whose `due_date` is a date before `today`.
bool isOverdueRequest(const QJsonObject &entry, const QDate &today);

// `amount`, else `sum`, by the lenient amount rule.
double entryAmount(const QJsonObject &entry);
// The first present of `paid_at`, `payment_date`, `date`, `created_at`, parsed.
std::optional<QDate> paymentDate(const QJsonObject &entry);
// The summary's `total_pending` when it has the key, else the sum of the
// requests that are not paid, cancelled, expired, failed or "בוטל".
double totalPending(const std::optional<QJsonObject> &summary, const QJsonArray &requests);
// The summary's `total_received` when it has the key, else the sum of the
// paid payments whose payment date lies in the month of `month`.
double totalReceived(const std::optional<QJsonObject> &summary, const QJsonArray &payments, const QDate &month);

// The request or payment card's title, child name and date text.
QString cardTitle(const QJsonObject &entry);
QString childName(const QJsonObject &entry);
QString entryDateText(const QJsonObject &entry);
// The saved card's title: the brand and "•••• " with the mask.
QString savedCardTitle(const QJsonObject &card);
// An invoice total: "—" for (near) zero, else the decimal amount, a
// no-break space and "₪".
QString moneyOrDash(const QJsonValue &value);

// ---- The sheets ----

// {parent, parent_name, amount, description[, due_date]}.
QJsonObject requestBody(const QString &parent, double amount, const QString &description,
                        const std::optional<QDate> &due);
// The check dates from the first: as many as the count (2 when the text is
// no number), at most 12, each a month after the one before by calendar
// arithmetic (31 January and one month gives 3 March in a common year).
QList<QDate> checkDates(const QDate &first, const QString &countText);
// "תאריכי צ'קים: " and the dates dd/MM/yyyy joined by ", ".
QString checkDatesPreview(const QDate &first, const QString &countText);

struct ManualPayment {
    QString childId;
    double amount = 0;
    QString method;
    QString description;
    int checkCount = 0;
    std::optional<QDate> firstCheck;
    bool createDocument = false;
    std::optional<QString> docType;
    QString providerId;
};
// The manual payment's body, its keys in order.
QJsonObject manualBody(const ManualPayment &payment);

struct DocTypeItem {
    QString value;
    QString label;
    bool operator==(const DocTypeItem &) const = default;
};
// The providers of the reply that issue documents (`has_invoice` or
// `has_receipt` the boolean true), in reply order.
QList<QJsonObject> documentProviders(const std::optional<QJsonObject> &reply);
// Every provider of the reply.
QList<QJsonObject> allProviders(const std::optional<QJsonObject> &reply);
// The document types of the provider whose id (as text) is `providerId`.
QList<DocTypeItem> docTypeItems(const QList<QJsonObject> &providers, const std::optional<QString> &providerId);

struct DocumentRequest {
    QString providerId;
    QString docType;
    double amount = 0;
    QString clientName;
    QString clientEmail;
    QString method;
    bool sendEmail = true;
};
QJsonObject documentBody(const DocumentRequest &request);

// ---- The parent's payment screen ----

// "#,##0.00" in Hebrew of a number or numeric text; "0" for no value.
QString parentAmount(const QJsonValue &value);
// dd/MM/yyyy of an ISO date or date-time; other text as it is; empty for none.
QString parentDate(const std::optional<QString> &text);
enum class ParentTone { waiting, paid, cancelled, overdue, other };
QString parentStatusLabel(const std::optional<QString> &status);
ParentTone parentStatusTone(const std::optional<QString> &status);

// ---- Open debts ----

struct DebtCounts {
    int requests = 0;
    int invoices = 0;
    int failed = 0;
    int all() const { return requests + invoices + failed; }
};
DebtCounts debtCounts(const QJsonObject &reply);
// "{total_count} חובות פתוחים" and "סה״כ: " with the total as finance::money().
QString debtCountLine(const QJsonObject &reply);
QString debtTotalLine(const QJsonObject &reply);
// The items of the source ("all": every one), copied, in reply order.
QList<QJsonObject> filteredDebts(const QJsonObject &reply, const QString &filter);
// The card's source label: the table's, else the text itself.
QString debtSourceLabel(const QString &source);

} // namespace nuvela::payments
