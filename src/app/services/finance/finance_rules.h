#pragma once

// What the finance screen derives from the backend's replies, without
// widgets: the lenient amount rule every finance reply is read by, the
// month's summary figures in both shapes the backend answers, the entries
// and their readers, the typed amount and the body of a new entry, and the
// money formats of the Hebrew locale.

#include "models/child.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela::finance {

// An amount of a reply: absent or null 0, a number its value, anything else
// its text read as a decimal number (white space around it allowed), and
// text that is no number 0 ("1200.50" is 1200.5, "1,200" is 0).
double num(const QJsonValue &value);

// Whether the key is there with a value other than null.
bool isPresent(const QJsonObject &record, const QString &key);
// The first present value of the keys; undefined when none is.
QJsonValue firstPresent(const QJsonObject &record, std::initializer_list<const char16_t *> keys);

// The records of a list: empty for a value that is no list; records are
// kept, every other element and every empty record is dropped.
QList<QJsonObject> parseMapList(const QJsonValue &value);
// The first of `categories`, `items`, `data` of the reply that is a list,
// as received; empty when none is (or there is no reply).
QJsonArray listFrom(const std::optional<QJsonObject> &reply);

// `category_type`, else `type`, in lower case, is "income".
bool isIncomeEntry(const QJsonObject &entry);

// The summary as the figures read it: absent for no summary; the nested
// shape (`summary.this_month` with `income`, `expenses`, `net`) becomes
// `total_income`, `total_expenses` and `balance`; a flat one is kept.
std::optional<QJsonObject> asSummaryMap(const std::optional<QJsonObject> &summary);
double summaryIncome(const std::optional<QJsonObject> &summaryMap);
double summaryExpense(const std::optional<QJsonObject> &summaryMap);
// `balance` when the map holds the key (null reads 0), else income minus expense.
double summaryBalance(const std::optional<QJsonObject> &summaryMap);

// The cash-flow reply's `opening_balance`; 0 without a reply.
double openingBalance(const std::optional<QJsonObject> &cashflow);

struct OverviewTotals {
    double income = 0;
    double expense = 0;
    double balance = 0;
};
// The overview's three cards: the summary's figures, or, when its income
// and expense are both exactly 0, the sums of the month's entries; the
// balance is the summary's `balance` when it holds that key.
OverviewTotals overviewTotals(const std::optional<QJsonObject> &summaryMap, const QList<QJsonObject> &entries);

// The first day of the month `delta` months from `period`.
QDate shiftedMonth(const QDate &period, int delta);

// ---- Entries ----

// `date`, `entry_date`, `created_at`: an ISO date or date-time as
// dd/MM/yyyy, any other text as received, nothing as empty.
QString entryDate(const QJsonObject &entry);
// `description`, `title`, `note` as text; empty when none.
QString entryDesc(const QJsonObject &entry);
// `amount`, `sum`, `value` by the amount rule.
double entryAmount(const QJsonObject &entry);
// `id`, else `entry_id`: an integer, or text of one; none otherwise.
std::optional<qint64> entryId(const QJsonObject &entry);
// "business" is "עסקי", "home" "ביתי", any other value as it is.
QString sectorLabel(const QString &section);
// The entry's sector line text (empty when the entry has no `section`).
QString entrySector(const QJsonObject &entry);

// The expense card's lines: the date and "הוצאה" joined by " · ".
QString expenseSubtitle(const QJsonObject &entry);
// The income card's line: the date and the category label joined by " · ".
QString incomeSubtitle(const QJsonObject &entry);

// The monthly payments of the children, whatever their status (absent is 0).
double childrenIncomeTotal(const QList<Child> &children);

// ---- The entry sheet ----

// The typed amount with every "," removed, when it is a number above 0.
std::optional<double> typedAmount(const QString &text);
// {amount, description (trimmed), year, month[, category_id]}.
QJsonObject entryBody(double amount, const QString &description, const QDate &period, std::optional<qint64> categoryId);

struct CategoryOption {
    qint64 id = 0;
    QString label;
    bool operator==(const CategoryOption &) const = default;
};
// Which entries a category list is offered for.
enum class EntryKind { income, expense };
// The category list's records that carry an id (an integer or text of
// one), labelled by `name_he`, else `name`, else "קטגוריה"; a record whose
// `type` is the other kind ("income" or "expense") is left out, one
// without a type is offered for both.
QList<CategoryOption> categoryOptions(const QJsonArray &categories, EntryKind kind);

// ---- Money in the Hebrew (Israel) locale ----

// How many decimals a shown amount keeps.
enum class MoneyPlaces {
    whole, // none
    exact, // up to two (agorot), none when they are zero
};
// The one money format of the finance screens: the locale's currency
// format with "₪" and digit grouping, rounded half to even.
QString money(double amount, MoneyPlaces places = MoneyPlaces::whole);
// As money(), with the sign always shown: "+" for 0 or more, "-" for less
// (and for -0, an expense of nothing).
QString moneyChange(double difference, MoneyPlaces places = MoneyPlaces::whole);
// The compact short form of a number ("1.2K" and the like, in Hebrew).
QString compactNumber(double value);

// ---- Addresses ----

enum class AddressOpening {
    opened,
    insecure, // not https, nor this machine while the backend is on it
    notOpened, // unreadable, or the system could not open it
};
// Opens an address a reply handed over (an export's download) in the
// browser, only when it is https (or on this machine while the backend is).
AddressOpening openReplyAddress(const QString &address);

} // namespace nuvela::finance
