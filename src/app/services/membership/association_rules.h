#pragma once

// What the association membership screen derives without widgets: the
// opening range and the month choice, the filters and the sort of the
// loaded documents, the mail list and the one address it goes to, the
// standing order's status rows, the bank-debit request's values and the
// raw panel's JSON text.

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace nuvela::membership {

// yyyyMMdd with nothing between.
QString toYmd(const QDate &day);
struct DateRange {
    QDate from;
    QDate to;
};
// Opening: today back 365 days.
DateRange openingRange(const QDate &today);
// The whole of the picked month.
DateRange monthRange(int year, int month);
// The year choice: six years back to the next one.
QList<int> pickableYears(int currentYear);

struct DocumentFilters {
    QString kind = QStringLiteral("all"); // "all", "receipt", "invoice", "credit", "other"
    QString number;
    QString text;
    QString date;
    QString amount;
};
bool passesFilters(const QJsonObject &record, const DocumentFilters &filters);

enum class SortKey { date, number, type, amount };
// The direction a chip starts with: newest and largest first.
bool startsAscending(SortKey key);
QList<QJsonObject> visibleRows(const QList<QJsonObject> &rows, const DocumentFilters &filters, SortKey key,
                               bool ascending);

// The references the mail request names: rows with a type and a number above 0.
QList<QJsonObject> payloadForEmail(const QList<QJsonObject> &rows);
// The address to mail to: one address, trimmed, without line breaks, commas
// or semicolons; none otherwise.
std::optional<QString> singleMailAddress(const QString &typed);

// The standing-order record shown: the first active, else the first object.
std::optional<QJsonObject> shownStandingOrder(const QJsonObject &recurringInfo);
struct StatusRows {
    QString method;
    QString monthly;
    QString nextCharge;
    QString charged;
    QString state; // "—" without a record
    std::optional<bool> active;
};
StatusRows statusRows(const std::optional<QJsonObject> &order);
// The account's last four digits behind four asterisks when longer than four.
QString maskedAccount(const QString &account);
// The cancellation recorded, trimmed; empty when none.
QString cancelRequestedAt(const QJsonObject &recurringInfo);
// "בקשת ביטול נרשמה: …" with the planned charges when known.
QString cancelRecordedLine(const QJsonObject &recurringInfo);

// The bank-debit request: the branch as a whole number (0 when it is not
// one) and the account's digits only.
int branchValue(const QString &typed);
QString accountDigits(const QString &typed);
struct Bank {
    int code;
    const char16_t *name;
};
const QList<Bank> &banks();

// JSON text indented by two spaces.
QString indentedJson(const QJsonValue &value);

// "שגיאה: " with the reply's error, else its message, else "לא ידוע".
QString replyFailureText(const QJsonObject &reply);

} // namespace nuvela::membership
