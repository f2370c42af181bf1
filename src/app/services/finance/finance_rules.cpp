/*
 * Reads loosely shaped finance replies into numbers, dates, labels and request bodies, and formats
 * amounts for Hebrew in Israel through ICU. Fields that may come under several names go through
 * firstPresent and then num or safeString, so a missing value ends as 0 or an empty text and not
 * as an error. A summary reply is meant to pass through asSummaryMap first, since the summary
 * functions and overviewTotals read flat keys. Apart from a locale and formatters built once,
 * nothing is kept between calls.
 */
#include "services/finance/finance_rules.h"

#include "services/api/secure_reply_address.h"
#include "services/platform/url_launcher.h"
#include "utils/json_readers.h"
#include "utils/labels/finance_labels.h"

#include <QDateTime>
#include <QStringList>
#include <QUrl>

#include <unicode/numberformatter.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::finance {

namespace {

QString fromIcu(const icu::UnicodeString &text)
{
    // Both sides hold UTF-16, so the buffer needs no decoding. QString copies it, so the result
    // outlives the ICU string.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString formatted(const icu::number::LocalizedNumberFormatter &formatter, double value)
{
    UErrorCode status = U_ZERO_ERROR;
    // One status runs through both calls, and ICU calls do nothing once it holds a failure, so a
    // single check afterwards covers both. The fallback is the bare number without decimals.
    const icu::UnicodeString text = formatter.formatDouble(value, status).toString(status);
    if (U_FAILURE(status))
        return QString::number(value, 'f', 0);
    return fromIcu(text);
}

const icu::Locale &hebrewIsrael()
{
    static const icu::Locale locale("he", "IL");
    return locale;
}

// The money format with its decimals and, when `alwaysSigned`, the sign shown for 0 and more too.
QString moneyText(double amount, MoneyPlaces places, bool alwaysSigned)
{
    // The explicit precision replaces the decimals ICU would take from the currency. Half-even
    // rounding sends ties to the even neighbour: in whole units 2.5 becomes 2 and 3.5 becomes 4.
    const auto make = [](const icu::number::Precision &precision, UNumberSignDisplay sign) {
        UErrorCode status = U_ZERO_ERROR;
        return icu::number::NumberFormatter::withLocale(hebrewIsrael())
            .unit(icu::CurrencyUnit(u"ILS", status))
            .roundingMode(UNUM_ROUND_HALFEVEN)
            .precision(precision)
            .sign(sign);
    };
    // The order must match the index below, which adds 2 for a forced sign and 1 for exact places;
    // a signed exact amount uses the last entry. They are static so that the formatters are built
    // once.
    static const icu::number::LocalizedNumberFormatter kinds[] = {
        make(icu::number::Precision::integer(), UNUM_SIGN_AUTO),
        make(icu::number::Precision::maxFraction(2), UNUM_SIGN_AUTO),
        make(icu::number::Precision::integer(), UNUM_SIGN_ALWAYS),
        make(icu::number::Precision::maxFraction(2), UNUM_SIGN_ALWAYS),
    };
    return formatted(kinds[(alwaysSigned ? 2 : 0) + (places == MoneyPlaces::exact ? 1 : 0)], amount);
}

} // namespace

double num(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return 0;
    if (value.isDouble())
        return value.toDouble();
    const std::optional<QString> text = safeString(value);
    if (!text)
        return 0;
    bool ok = false;
    const double read = text->trimmed().toDouble(&ok);
    return ok && std::isfinite(read) ? read : 0;
}

bool isPresent(const QJsonObject &record, const QString &key)
{
    const auto found = record.constFind(key);
    // A null counts as missing, but 0 and "" count as present.
    return found != record.constEnd() && !found->isNull() && !found->isUndefined();
}

QJsonValue firstPresent(const QJsonObject &record, std::initializer_list<const char16_t *> keys)
{
    // The order of the keys is their priority. A null `amount` with a `sum` of 50 gives 50, while
    // an `amount` of 0 gives 0 and `sum` is not looked at.
    for (const char16_t *key : keys) {
        const QString name = QString::fromUtf16(key);
        if (isPresent(record, name))
            return record.value(name);
    }
    return QJsonValue(QJsonValue::Undefined);
}

QList<QJsonObject> parseMapList(const QJsonValue &value)
{
    QList<QJsonObject> out;
    if (!value.isArray())
        return out;
    for (const QJsonValue &element : value.toArray()) {
        // Empty objects are dropped together with elements that are no objects.
        if (element.isObject() && !element.toObject().isEmpty())
            out.append(element.toObject());
    }
    return out;
}

QJsonArray listFrom(const std::optional<QJsonObject> &reply)
{
    if (!reply)
        return {};
    // The first key that holds an array wins, even an empty one; a value of another type is passed
    // over.
    for (const QString &key : {u"categories"_s, u"items"_s, u"data"_s}) {
        const QJsonValue value = reply->value(key);
        if (value.isArray())
            return value.toArray();
    }
    return {};
}

bool isIncomeEntry(const QJsonObject &entry)
{
    QString kind = safeString(entry.value(u"category_type"_s)).value_or(QString()).toLower();
    // `type` is consulted when `category_type` gives no text, so the latter wins if they disagree.
    if (kind.isEmpty())
        kind = safeString(entry.value(u"type"_s)).value_or(QString()).toLower();
    return kind == u"income"_s;
}

std::optional<QJsonObject> asSummaryMap(const std::optional<QJsonObject> &summary)
{
    if (!summary)
        return std::nullopt;
    const QJsonValue nested = summary->value(u"summary"_s);
    if (nested.isObject() && nested.toObject().value(u"this_month"_s).isObject()) {
        const QJsonObject month = nested.toObject().value(u"this_month"_s).toObject();
        // Inserting an Undefined value leaves the key out of a QJsonObject. A month without `net`
        // thus gives a map without `balance`, and summaryBalance then works out the difference.
        QJsonObject map;
        map.insert(u"total_income"_s, month.value(u"income"_s));
        map.insert(u"total_expenses"_s, month.value(u"expenses"_s));
        map.insert(u"balance"_s, month.value(u"net"_s));
        return map;
    }
    return *summary;
}

double summaryIncome(const std::optional<QJsonObject> &summaryMap)
{
    if (!summaryMap)
        return 0;
    return num(firstPresent(*summaryMap, {u"total_income", u"income_total", u"income", u"sum_income"}));
}

double summaryExpense(const std::optional<QJsonObject> &summaryMap)
{
    if (!summaryMap)
        return 0;
    return num(firstPresent(*summaryMap, {u"total_expenses", u"expense_total", u"expenses", u"sum_expenses"}));
}

double summaryBalance(const std::optional<QJsonObject> &summaryMap)
{
    if (!summaryMap)
        return 0;
    // contains() is true for a null as well, which num reads as 0; the subtraction is for a
    // missing key.
    if (summaryMap->contains(u"balance"_s))
        return num(summaryMap->value(u"balance"_s));
    return summaryIncome(summaryMap) - summaryExpense(summaryMap);
}

double openingBalance(const std::optional<QJsonObject> &cashflow)
{
    return cashflow ? num(cashflow->value(u"opening_balance"_s)) : 0;
}

OverviewTotals overviewTotals(const std::optional<QJsonObject> &summaryMap, const QList<QJsonObject> &entries)
{
    OverviewTotals totals;
    totals.income = summaryIncome(summaryMap);
    totals.expense = summaryExpense(summaryMap);
    // The entries count just when the summary gives 0 for both sides; if either is set, the
    // summary stands alone. An entry not marked as income is added to the expenses.
    if (totals.income == 0 && totals.expense == 0) {
        for (const QJsonObject &entry : entries)
            (isIncomeEntry(entry) ? totals.income : totals.expense) += entryAmount(entry);
    }
    // Without a sent balance the totals above are subtracted here, because summaryBalance would
    // see the summary's zeros and not the entries. Entries of 500 income and 200 expense with no
    // summary give 300.
    if (summaryMap && summaryMap->contains(u"balance"_s))
        totals.balance = summaryBalance(summaryMap);
    else
        totals.balance = totals.income - totals.expense;
    return totals;
}

QDate shiftedMonth(const QDate &period, int delta)
{
    // Starting from day 1 keeps addMonths from having to shorten the day. 31 March moved by -1
    // gives 1 February.
    return QDate(period.year(), period.month(), 1).addMonths(delta);
}

QString entryDate(const QJsonObject &entry)
{
    const std::optional<QString> text = safeString(firstPresent(entry, {u"date", u"entry_date", u"created_at"}));
    if (!text)
        return QString();
    const QString trimmed = text->trimmed();
    // The text is tried as it is, then with T for the space, then as a bare date. The date is
    // taken in the value's own zone, so "2025-03-07T23:30:00Z" gives 07/03/2025.
    QDateTime moment = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(QString(trimmed).replace(u' ', u'T'), Qt::ISODateWithMs);
    if (moment.isValid())
        return moment.date().toString(u"dd/MM/yyyy"_s);
    const QDate day = QDate::fromString(trimmed, Qt::ISODate);
    if (day.isValid())
        return day.toString(u"dd/MM/yyyy"_s);
    // Text that no form matches is shown as sent, without the trimming.
    return *text;
}

QString entryDesc(const QJsonObject &entry)
{
    return safeString(firstPresent(entry, {u"description", u"title", u"note"})).value_or(QString());
}

double entryAmount(const QJsonObject &entry)
{
    // Both signs pass through here; nothing is made positive.
    return num(firstPresent(entry, {u"amount", u"sum", u"value"}));
}

std::optional<qint64> entryId(const QJsonObject &entry)
{
    const QJsonValue value = firstPresent(entry, {u"id", u"entry_id"});
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Doubles below this bound hold whole numbers exactly, so the cast loses nothing. 12.5 is
        // no id, and NaN fails the first comparison.
        if (std::trunc(number) == number && std::abs(number) < 9.0e15)
            return qint64(number);
        return std::nullopt;
    }
    const std::optional<QString> text = safeString(value);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Text must be a whole number: " 12 " gives 12, while "12.0" gives no id.
    const qint64 id = text->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

QString sectorLabel(const QString &section)
{
    if (section == u"business"_s)
        return u"עסקי"_s;
    if (section == u"home"_s)
        return u"ביתי"_s;
    // An unknown section is shown as sent, and an empty one stays empty.
    return section;
}

QString entrySector(const QJsonObject &entry)
{
    return sectorLabel(safeString(entry.value(u"section"_s)).value_or(QString()));
}

namespace {

// Skipping empty parts means an entry without a date gets its label alone, with no leading
// separator.
QString joined(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept.append(part);
    return kept.join(u" · "_s);
}

} // namespace

QString expenseSubtitle(const QJsonObject &entry)
{
    return joined({entryDate(entry), u"הוצאה"_s});
}

QString incomeSubtitle(const QJsonObject &entry)
{
    return joined({entryDate(entry), financeEntryCategoryLabel(entry)});
}

double childrenIncomeTotal(const QList<Child> &children)
{
    double total = 0;
    // A child without a payment adds 0.
    for (const Child &child : children)
        total += child.monthlyPayment.value_or(0);
    return total;
}

std::optional<double> typedAmount(const QString &text)
{
    QString cleaned = text;
    cleaned.remove(u',');
    bool ok = false;
    const double amount = cleaned.trimmed().toDouble(&ok);
    // Zero and negative amounts are refused like unreadable text, so a returned value is above 0.
    if (!ok || !std::isfinite(amount) || amount <= 0)
        return std::nullopt;
    return amount;
}

QJsonObject entryBody(double amount, const QString &description, const QDate &period, std::optional<qint64> categoryId)
{
    QJsonObject body{{u"amount"_s, amount},
                     {u"description"_s, description.trimmed()},
                     {u"year"_s, period.year()},
                     {u"month"_s, period.month()}};
    // Without a category the key is left out and not sent as null.
    if (categoryId)
        body.insert(u"category_id"_s, *categoryId);
    return body;
}

QList<CategoryOption> categoryOptions(const QJsonArray &categories, EntryKind kind)
{
    // Just the opposite type is filtered out, so a category with no type or an unknown one is
    // offered for both kinds.
    const QString other = kind == EntryKind::income ? u"expense"_s : u"income"_s;
    QList<CategoryOption> out;
    for (const QJsonValue &value : categories) {
        if (!value.isObject())
            continue;
        const QJsonObject category = value.toObject();
        if (safeString(category.value(u"type"_s)).value_or(QString()).trimmed().toLower() == other)
            continue;
        // Wrapping the id in an object of its own reuses entryId's number and text rules while
        // keeping its `entry_id` fallback away from the category.
        const std::optional<qint64> id = entryId(QJsonObject{{u"id"_s, category.value(u"id"_s)}});
        if (!id)
            continue;
        QString label = safeString(category.value(u"name_he"_s)).value_or(QString());
        // The Hebrew name comes first, then `name`, and the general word when neither gives a
        // text.
        if (label.isEmpty())
            label = safeString(category.value(u"name"_s)).value_or(u"קטגוריה"_s);
        out.append({*id, label});
    }
    return out;
}

QString money(double amount, MoneyPlaces places)
{
    return moneyText(amount, places, false);
}

QString moneyChange(double difference, MoneyPlaces places)
{
    return moneyText(difference, places, true);
}

QString compactNumber(double value)
{
    // Static for the same reason as the money formatters; no currency is set, so the result is a
    // bare number.
    static const icu::number::LocalizedNumberFormatter formatter =
        icu::number::NumberFormatter::withLocale(hebrewIsrael()).notation(icu::number::Notation::compactShort());
    return formatted(formatter, value);
}

AddressOpening openReplyAddress(const QString &address)
{
    // This check comes before a QUrl is built or the launcher is touched, and has its own result
    // so that a caller can tell a refusal from a failed opening.
    if (!isSecureReplyAddress(address))
        return AddressOpening::insecure;
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    UrlLauncher &launcher = UrlLauncher::instance();
    // The order matters: open is reached after the URL parsed strictly and canOpen agreed. A
    // failure at either step, or in open itself, gives notOpened.
    if (url.isValid() && launcher.canOpen(url) && launcher.open(url))
        return AddressOpening::opened;
    return AddressOpening::notOpened;
}

} // namespace nuvela::finance
