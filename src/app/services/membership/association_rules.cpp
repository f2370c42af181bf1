/*
 * Turns the association's JSON records and typed text into the values a membership screen shows or
 * sends, keeping no state apart from a constant bank table. Document rows go through visibleRows,
 * which drops those failing passesFilters and then sorts the rest; both steps take their values
 * from the document readers, so a row is filtered and ordered by the same derived date, title and
 * amount. payloadForEmail then reduces rows to type and number pairs. The standing order takes a
 * separate path: shownStandingOrder picks one record, and statusRows turns it, or its absence,
 * into display texts.
 */
#include "services/membership/association_rules.h"

#include "services/membership/association_document_readers.h"
#include "utils/number_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::membership {

namespace {

// The fallback stands in for an absent or null member; an empty text that is present comes back
// empty, so a caller's dash does not replace it.
QString membershipValueOr(const QJsonObject &object, const QString &key, const QString &fallback)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    return valueText(value);
}

// Recurses one depth level per nested object or list. The opening bracket goes where the caller's
// text stands, so just the inner lines and the closing bracket are padded here.
void writeIndented(const QJsonValue &value, int depth, QString &out)
{
    const QString pad(depth * 2, u' ');
    const QString inner((depth + 1) * 2, u' ');
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (object.isEmpty()) {
            out += u"{}"_s;
            return;
        }
        out += u"{\n"_s;
        int index = 0;
        for (auto it = object.begin(); it != object.end(); ++it, ++index) {
            // Qt writes JSON documents rather than lone strings, so the key is wrapped in a
            // one-element list and the brackets are cut off: ["a\"b"] leaves "a\"b", quoted and
            // escaped.
            out += inner
                + QString::fromUtf8(QJsonDocument(QJsonArray{it.key()}).toJson(QJsonDocument::Compact))
                      .mid(1)
                      .chopped(1)
                + u": "_s;
            writeIndented(it.value(), depth + 1, out);
            out += index + 1 < object.size() ? u",\n"_s : u"\n"_s;
        }
        out += pad + u"}"_s;
        return;
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        if (array.isEmpty()) {
            out += u"[]"_s;
            return;
        }
        out += u"[\n"_s;
        for (qsizetype i = 0; i < array.size(); ++i) {
            out += inner;
            writeIndented(array.at(i), depth + 1, out);
            out += i + 1 < array.size() ? u",\n"_s : u"\n"_s;
        }
        out += pad + u"]"_s;
        return;
    }
    // A scalar as JSON writes it inside a list.
    out += QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

} // namespace

// An invalid date gives an empty text.
QString toYmd(const QDate &day)
{
    return day.toString(u"yyyyMMdd"_s);
}

// Both ends belong to the range: 2025-03-07 gives 2024-03-07 to 2025-03-07.
DateRange openingRange(const QDate &today)
{
    return {today.addDays(-365), today};
}

DateRange monthRange(int year, int month)
{
    // Going to the next month's first day and back one finds the last day without a table of month
    // lengths: February 2024 goes to 1 March and back to the 29th. A month outside 1 to 12 makes
    // both ends invalid.
    const QDate first(year, month, 1);
    return {first, first.addMonths(1).addDays(-1)};
}

// Ascending, both ends included: 2025 gives the eight years 2019 to 2026.
QList<int> pickableYears(int currentYear)
{
    QList<int> years;
    for (int year = currentYear - 6; year <= currentYear + 1; ++year)
        years << year;
    return years;
}

// The filters are joined by "and", and a blank one lets the row through. The kind is compared
// exactly, without the trimming and lower-casing the typed texts get.
bool passesFilters(const QJsonObject &record, const DocumentFilters &filters)
{
    const QString number = filters.number.trimmed().toLower();
    const QString text = filters.text.trimmed().toLower();
    const QString date = filters.date.trimmed().toLower();
    const QString amount = filters.amount.trimmed().toLower().remove(u',');
    const QString docNumber = docNumStr(record).toLower();
    if (!number.isEmpty() && !docNumber.contains(number))
        return false;
    if (filters.kind != u"all"_s && kindOfRow(record) != filters.kind)
        return false;
    if (!text.isEmpty() && !rowTitle(record).toLower().contains(text) && !docNumber.contains(text))
        return false;
    if (!amount.isEmpty()) {
        // The typed amount has already lost its commas, so the search text is also tried without
        // them: "2750,5" was reduced to "27505", which matches once "2750,5" in the search text
        // loses its comma too.
        const QString hay = amountHay(record).toLower();
        if (hay.isEmpty() || (!hay.contains(amount) && !QString(hay).remove(u',').contains(amount)))
            return false;
    }
    if (!date.isEmpty()) {
        // The typed date may match either the eight-digit key or the record's own date text, so
        // "202503" and the record's own spelling can both work. InvoiceDate is read when
        // DocumentDate is absent or null, not when it is merely empty.
        QString source;
        if (record.contains(u"DocumentDate"_s) && !record.value(u"DocumentDate"_s).isNull())
            source = valueText(record.value(u"DocumentDate"_s));
        else if (record.contains(u"InvoiceDate"_s) && !record.value(u"InvoiceDate"_s).isNull())
            source = valueText(record.value(u"InvoiceDate"_s));
        if (!QString(docDateKey(record) + source.toLower()).contains(date))
            return false;
    }
    return true;
}

bool startsAscending(SortKey key)
{
    return key == SortKey::number || key == SortKey::type;
}

QList<QJsonObject> visibleRows(const QList<QJsonObject> &rows, const DocumentFilters &filters, SortKey key,
                               bool ascending)
{
    QList<QJsonObject> out;
    for (const QJsonObject &row : rows)
        if (passesFilters(row, filters))
            out << row;
    const auto compare = [key](const QJsonObject &a, const QJsonObject &b) -> int {
        switch (key) {
        case SortKey::date:
            // Keys of eight digits compare as text in calendar order, and the undated "00000000"
            // comes first when ascending.
            return docDateKey(a).compare(docDateKey(b));
        case SortKey::number: {
            // Compared as numbers, so 9 comes before 10; a document number that is not a whole
            // number sorts as 0.
            const qint64 x = strictWholeNumber(docNumStr(a)).value_or(0);
            const qint64 y = strictWholeNumber(docNumStr(b)).value_or(0);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        case SortKey::type:
            return rowTitle(a).compare(rowTitle(b));
        case SortKey::amount: {
            // A row without an amount sorts as 0, which puts it above negative credit notes when
            // ascending.
            const double x = documentAmount(a).value_or(0);
            const double y = documentAmount(b).value_or(0);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        }
        return 0;
    };
    // Descending tests for order > 0 instead of reversing the list, so rows that compare equal
    // keep their incoming order in both directions. The comparison must stay strict, as
    // std::stable_sort requires.
    std::stable_sort(out.begin(), out.end(), [&](const QJsonObject &a, const QJsonObject &b) {
        const int order = compare(a, b);
        return ascending ? order < 0 : order > 0;
    });
    return out;
}

// Rows without a usable reference are left out silently, so the result can be shorter than the
// selection, or empty.
QList<QJsonObject> payloadForEmail(const QList<QJsonObject> &rows)
{
    QList<QJsonObject> out;
    for (const QJsonObject &row : rows) {
        const std::optional<QString> type = typeForUrl(row);
        const std::optional<qint64> number = numForUrl(row);
        if (type && !type->isEmpty() && number && *number > 0)
            out << QJsonObject{{u"document_type"_s, *type}, {u"document_number"_s, *number}};
    }
    return out;
}

std::optional<QString> singleMailAddress(const QString &typed)
{
    const QString address = typed.trimmed();
    if (address.isEmpty())
        return std::nullopt;
    for (const QChar c : address)
        if (c == u',' || c == u';' || c.isSpace())
            return std::nullopt;
    return address;
}

// IsActive must be the JSON value true; 1 or "true" does not count. Without an active order the
// fallback looks at the first entry alone.
std::optional<QJsonObject> shownStandingOrder(const QJsonObject &recurringInfo)
{
    const QJsonValue list = recurringInfo.value(u"UpdateList"_s);
    if (!list.isArray())
        return std::nullopt;
    const QJsonArray orders = list.toArray();
    for (const QJsonValue &order : orders)
        if (order.isObject() && order.toObject().value(u"IsActive"_s) == QJsonValue(true))
            return order.toObject();
    if (!orders.isEmpty() && orders.first().isObject())
        return orders.first().toObject();
    return std::nullopt;
}

QString maskedAccount(const QString &account)
{
    if (account.size() <= 4)
        return account;
    return u"****"_s + account.right(4);
}

StatusRows statusRows(const std::optional<QJsonObject> &order)
{
    const QString dash = u"—"_s;
    // The values are positional and must follow the field order of StatusRows. An unset active
    // tells "no record" apart from an inactive order.
    StatusRows rows{dash, dash, dash, dash, dash, std::nullopt};
    if (!order)
        return rows;
    const QJsonValue bankValue = order->value(u"BankInfo"_s);
    const QJsonObject bank = bankValue.toObject();
    const QString account = membershipValueOr(bank, u"AccountNumber"_s, QString());
    // A bank debit is recognised by a BankInfo object with a non-empty account number; any other
    // record is shown as paid by credit card.
    if (bankValue.isObject() && !account.isEmpty())
        rows.method = u"הוראת קבע בנקאית — בנק "_s + membershipValueOr(bank, u"Bank"_s, QString()) + u" סניף "_s
            + membershipValueOr(bank, u"Branch"_s, QString()) + u" חשבון "_s + maskedAccount(account);
    else
        rows.method = u"כרטיס אשראי"_s;
    const QJsonValue flex = order->value(u"FlexItem"_s);
    if (flex.isObject() && flex.toObject().contains(u"Price"_s) && !flex.toObject().value(u"Price"_s).isNull())
        rows.monthly = u"₪"_s + valueText(flex.toObject().value(u"Price"_s));
    rows.nextCharge = membershipValueOr(*order, u"NextDateToBill"_s, dash);
    const QJsonValue charged = order->value(u"NumOfPaymentsAlreadyCharged"_s);
    // 3 charges of 12 read "3 / 12"; without a total they read "3 / ∞".
    if (!charged.isUndefined() && !charged.isNull())
        rows.charged = valueText(charged) + u" / "_s + membershipValueOr(*order, u"TotalNumOfBills"_s, u"∞"_s);
    rows.active = order->value(u"IsActive"_s) == QJsonValue(true);
    rows.state = *rows.active ? u"🟢 פעיל"_s : u"🔴 לא פעיל"_s;
    return rows;
}

QString cancelRequestedAt(const QJsonObject &recurringInfo)
{
    return membershipValueOr(recurringInfo, u"cancel_requested_at"_s, QString()).trimmed();
}

// The line is built even when no request is recorded, so test cancelRequestedAt for an empty
// result first.
QString cancelRecordedLine(const QJsonObject &recurringInfo)
{
    QString line = u"בקשת ביטול נרשמה: "_s + cancelRequestedAt(recurringInfo);
    const QString bills = membershipValueOr(recurringInfo, u"cancel_after_bills"_s, QString()).trimmed();
    if (!bills.isEmpty())
        line += u"  ·  סה\"כ חיובים מתוכננים: "_s + bills;
    return line;
}

int branchValue(const QString &typed)
{
    const std::optional<qint64> value = strictWholeNumber(typed.trimmed());
    // The upper bound also keeps the cast to int lossless. A result of 0 can mean a typed 0 or an
    // unusable text.
    if (!value || *value < 0 || *value > 1'000'000)
        return 0;
    return int(*value);
}

// Stays a text so that leading zeros survive: "012-345" gives "012345". The explicit range keeps
// to ASCII digits, where QChar::isDigit would accept those of other scripts.
QString accountDigits(const QString &typed)
{
    QString digits;
    for (const QChar c : typed)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

// Built on the first call and shared by reference afterwards; the names point at string literals,
// which live as long as the program.
const QList<Bank> &banks()
{
    static const QList<Bank> list{
        {4, u"בנק יהב"},
        {9, u"בנק הדואר"},
        {10, u"בנק לאומי"},
        {11, u"בנק דיסקונט"},
        {12, u"בנק הפועלים"},
        {14, u"בנק אוצר החייל"},
        {17, u"בנק מרכנתיל דיסקונט"},
        {20, u"בנק מזרחי טפחות"},
        {31, u"בנק הבינלאומי הראשון"},
        {46, u"בנק מסד"},
        {52, u"בנק פאג״י"},
        {54, u"בנק יהב לעובדי המדינה"},
    };
    return list;
}

QString indentedJson(const QJsonValue &value)
{
    QString out;
    writeIndented(value, 0, out);
    return out;
}

// A present error wins over the message even when its text is empty.
QString replyFailureText(const QJsonObject &reply)
{
    const auto present = [&reply](const QString &key) {
        const QJsonValue value = reply.value(key);
        return !value.isUndefined() && !value.isNull();
    };
    if (present(u"error"_s))
        return u"שגיאה: "_s + valueText(reply.value(u"error"_s));
    if (present(u"message"_s))
        return u"שגיאה: "_s + valueText(reply.value(u"message"_s));
    return u"שגיאה: לא ידוע"_s;
}

} // namespace nuvela::membership
