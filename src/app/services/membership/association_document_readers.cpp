/*
 * Reads accounting document records whose field names and value types vary, and derives what a
 * document list needs: number, title, kind, date, amount, link parts and row key. Most readers try
 * a list of candidate keys, test them with isPresent and turn the value into text with valueText,
 * so numbers and strings take the same path. For number and amount, the record's own "_nuvela_"
 * fields come before the others. documentAmount is the single source for both the displayed and
 * the searchable amount. The functions keep no state between calls and leave the record unchanged.
 */
#include "services/membership/association_document_readers.h"

#include "utils/number_text.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::membership {

namespace {

// Missing and null count the same, but an empty string is present; readers that want to skip
// blanks test the text as well.
bool isPresent(const QJsonObject &record, const QString &key)
{
    const QJsonValue value = record.value(key);
    return !value.isUndefined() && !value.isNull();
}

// The first present value among `keys`, as text; empty when none is.
QString dateSource(const QJsonObject &record)
{
    // The order is the priority. A present but empty value ends the search too, and the date is
    // then treated as unknown.
    for (const QString &key : {u"DocumentDate"_s, u"DocDate"_s, u"CreateDate"_s, u"InvoiceDate"_s}) {
        if (isPresent(record, key))
            return valueText(record.value(key));
    }
    return {};
}

const QRegularExpression &isoDatePrefix()
{
    // Anchored at the start only, so "2024-03-05T10:00:00" matches and its time is ignored. Only
    // the shape is checked, not whether the month and day exist. docDateKey depends on the three
    // groups.
    static const QRegularExpression re(u"^(\\d{4})-(\\d{2})-(\\d{2})"_s);
    return re;
}

// An optional sign, digits with an optional point and fraction digits.
std::optional<double> readDecimal(const QString &text)
{
    // Accepts "12", "12.", ".5" and "-3.20"; rejects "1.2.3", "1-2" and an empty text.
    static const QRegularExpression re(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"_s);
    if (!re.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The pattern does not limit the length, so a number too large for a double is turned away
    // here.
    if (!ok)
        return std::nullopt;
    return value;
}

QString groupedAmount(double value, int decimals)
{
    // A fixed locale keeps the comma for thousands and the point for decimals whatever the user's
    // settings; the trimming below looks for that point.
    const QLocale grouping(QLocale::English, QLocale::UnitedStates);
    QString text = grouping.toString(value, 'f', decimals);
    // Zeros are cut only after a decimal point: "1,200.00" becomes "1,200" and "1,234.50" becomes
    // "1,234.5". Without this test a whole "100" would lose its zeros.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A tiny negative such as -0.001 can round to zero and keep its sign after the trimming.
    if (text == u"-0"_s)
        text = u"0"_s;
    return text;
}

// Matches anywhere inside the key, not whole words, and expects a key already in lower case.
bool containsAny(const QString &lowerKey, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *word : words) {
        if (lowerKey.contains(QString::fromUtf16(word)))
            return true;
    }
    return false;
}

} // namespace

// Writes the shortest digits that read back to the same double, with a decimal part even for whole
// numbers: 12 becomes "12.0". NaN and the infinities are named first, as they have no digits.
QString numberText(double value)
{
    if (std::isnan(value))
        return u"NaN"_s;
    if (std::isinf(value))
        return value > 0 ? u"Infinity"_s : u"-Infinity"_s;
    const double magnitude = std::fabs(value);
    // Zero is tested on its own because its magnitude lies below the lower bound and would
    // otherwise be written with an exponent.
    if (value == 0 || (magnitude >= 1e-6 && magnitude < 1e21)) {
        QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
        if (!text.contains(u'.'))
            text += u".0"_s;
        return text;
    }
    return QString::number(value, 'e', QLocale::FloatingPointShortest);
}

QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers are written without a fraction, so 1234.0 gives "1234" and can serve as a
        // document number. The bound lies just under 2^53 (about 9.007e15), up to which a double
        // holds every whole number exactly; the finite test comes first so that the cast is always
        // defined.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
        return numberText(number);
    }
    case QJsonValue::Array: {
        QStringList parts;
        // A null inside an array or object is spelled "null", while a null at the top level gives
        // an empty text.
        for (const QJsonValue &item : value.toArray())
            parts << (item.isNull() ? u"null"_s : valueText(item));
        return u"["_s + parts.join(u", "_s) + u"]"_s;
    }
    case QJsonValue::Object: {
        QStringList parts;
        const QJsonObject object = value.toObject();
        // QJsonObject iterates in key order, so equal objects give equal text however their fields
        // were ordered on arrival.
        for (auto it = object.begin(); it != object.end(); ++it)
            parts << it.key() + u": "_s + (it.value().isNull() ? u"null"_s : valueText(it.value()));
        return u"{"_s + parts.join(u", "_s) + u"}"_s;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

QString docNumStr(const QJsonObject &record)
{
    QString taken;
    const QString own = u"_nuvela_document_number"_s;
    // The record's own number wins unless it is blank; a blank one falls through to the other
    // keys.
    if (isPresent(record, own) && !valueText(record.value(own)).trimmed().isEmpty()) {
        taken = valueText(record.value(own));
    } else {
        for (const QString &key :
             {u"Invoice_Number"_s, u"DocumentNumber"_s, u"InvoiceNumber"_s, u"ReceiptNumber"_s, u"Receipt_Number"_s,
              u"DocNumber"_s, u"Number"_s, u"documentNumber"_s, u"invoiceNumber"_s}) {
            // Blank candidates are skipped and the search goes on, unlike in dateSource, where a
            // present empty value ends it.
            if (isPresent(record, key) && !valueText(record.value(key)).trimmed().isEmpty()) {
                taken = valueText(record.value(key));
                break;
            }
        }
    }
    QString result;
    result.reserve(taken.size());
    // Removes white space inside the number as well as around it: " 12 345 " becomes "12345".
    // Letters and punctuation stay.
    for (const QChar c : std::as_const(taken)) {
        if (!c.isSpace())
            result += c;
    }
    return result;
}

QString rowTitle(const QJsonObject &record)
{
    for (const QString &key : {u"DocumentTypeName"_s, u"DocumentType"_s, u"DocTypeName"_s}) {
        if (isPresent(record, key)) {
            const QString text = valueText(record.value(key));
            // The first present key decides. If its text is empty the general title is used and
            // the later keys are not tried.
            return text.isEmpty() ? u"מסמך"_s : text;
        }
    }
    return u"מסמך"_s;
}

std::optional<qint64> invoiceType(const QJsonObject &record)
{
    QJsonValue value;
    // The capitalised key wins whenever it is present, even if its value then turns out not to be
    // a whole number.
    if (isPresent(record, u"InvoiceType"_s))
        value = record.value(u"InvoiceType"_s);
    else if (isPresent(record, u"invoiceType"_s))
        value = record.value(u"invoiceType"_s);
    else
        return std::nullopt;
    // Going through text lets a JSON number 3 and a string "3" be read by the same parser.
    return strictWholeNumber(valueText(value));
}

QString kindOfRow(const QJsonObject &record)
{
    const std::optional<qint64> type = invoiceType(record);
    if (!type)
        return u"other"_s;
    // Several numbers share the kind "receipt". A missing or unreadable type and an unlisted
    // number all end as "other".
    switch (*type) {
    case 1:
        return u"invoice"_s;
    case 2:
        return u"credit"_s;
    case 3:
    case 400:
    case 405:
        return u"receipt"_s;
    default:
        return u"other"_s;
    }
}

// Gives eight digits in the order year, month, day, so comparing the keys as text orders the
// documents by date: "2024-03-05T10:00" becomes "20240305".
QString docDateKey(const QJsonObject &record)
{
    const QString source = dateSource(record);
    const QRegularExpressionMatch iso = isoDatePrefix().match(source);
    if (iso.hasMatch())
        return iso.captured(1) + iso.captured(2) + iso.captured(3);
    // Takes the first eight digits of a longer run, so "20240305123000" gives "20240305". The
    // digits are used as they stand, without a check that they form a date.
    static const QRegularExpression eight(u"\\d{8}"_s);
    const QRegularExpressionMatch run = eight.match(source);
    if (run.hasMatch())
        return run.captured(0);
    // Sorts before every real date, so undated documents gather at one end of the list.
    return u"00000000"_s;
}

QString formatDocDateCell(const QJsonObject &record)
{
    const QString source = dateSource(record);
    if (source.isEmpty())
        return {};
    const QRegularExpressionMatch iso = isoDatePrefix().match(source);
    if (iso.hasMatch())
        return iso.captured(0);
    // Separators are dropped so that "2024/03/05" becomes "20240305" and is shown as "2024-03-05".
    // The eight digits are read as year, month, day.
    QString digits;
    for (const QChar c : source) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    if (digits.size() == 8)
        return digits.left(4) + u'-' + digits.mid(4, 2) + u'-' + digits.mid(6, 2);
    // With any other number of digits, as in "5.3.2024" with six, the source is shown unchanged
    // rather than guessed at.
    return source;
}

std::optional<double> parseAmountRaw(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isDouble())
        return value.toDouble();
    // Only digits, points, commas and hyphens survive, so a currency sign or letters do no harm.
    // Hyphens stay wherever they are, which makes a date such as "2024-03-05" fail in readDecimal
    // instead of passing as a large number.
    const QString text = valueText(value);
    QString kept;
    for (const QChar c : text) {
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'-')
            kept += c;
    }
    if (kept.isEmpty() || kept == u"-"_s)
        return std::nullopt;
    // With both signs present the commas are taken as thousands marks: "1,234.50" gives 1234.5.
    if (kept.contains(u',') && kept.contains(u'.')) {
        kept.remove(u',');
        return readDecimal(kept);
    }
    if (kept.contains(u',')) {
        const QStringList parts = kept.split(u',');
        // A single comma followed by at most two digits is a decimal comma: "12,5" gives 12.5.
        // Otherwise commas mark thousands: "1,234" gives 1234 and "1,234,567" gives 1234567.
        if (parts.size() == 2 && parts.at(1).size() <= 2 && !parts.at(0).isEmpty())
            return readDecimal(parts.at(0) + u'.' + parts.at(1));
        kept.remove(u',');
        return readDecimal(kept);
    }
    return readDecimal(kept);
}

// Zero counts as no amount, so documentAmount keeps looking past a zero field; the 1e-9 margin
// treats rounding residue as zero.
bool amountMeaningful(std::optional<double> amount)
{
    return amount && std::isfinite(*amount) && std::fabs(*amount) > 1e-9;
}

// Lifts the fields of known nested objects to the top level of a copy. A value already held stays,
// so the outer record wins over nested ones and an earlier nested object over a later one; a
// missing, null or empty-string value may be replaced.
QJsonObject scanForAmount(const QJsonObject &record)
{
    QJsonObject copy = record;
    for (const QString &nestedKey : {u"Document"_s, u"Invoice"_s, u"Doc"_s, u"Header"_s, u"Summary"_s}) {
        // Looked up in the record, not in the growing copy, so only one level is opened even if a
        // nested object brings in a key such as "Header".
        const QJsonValue nested = record.value(nestedKey);
        if (!nested.isObject())
            continue;
        const QJsonObject inner = nested.toObject();
        for (auto it = inner.begin(); it != inner.end(); ++it) {
            const QJsonValue existing = copy.value(it.key());
            const bool held = !existing.isUndefined() && !existing.isNull()
                && !(existing.isString() && existing.toString().isEmpty());
            if (!held)
                copy.insert(it.key(), it.value());
        }
    }
    return copy;
}

// Searches in three steps, from surest to loosest: the record's own amount, the known field names,
// then any field whose name sounds like money. An unreadable or zero amount moves on to the next
// candidate, and none is returned only when every step fails.
std::optional<double> documentAmount(const QJsonObject &record)
{
    const QString own = u"_nuvela_document_amount"_s;
    if (isPresent(record, own) && !valueText(record.value(own)).isEmpty()) {
        const std::optional<double> amount = parseAmountRaw(record.value(own));
        if (amountMeaningful(amount))
            return amount;
    }
    const QJsonObject copy = scanForAmount(record);
    // The order is the priority: a record with both "TotalIncludingVAT" and "TotalBeforeVAT" gives
    // the first. Names match by exact case. The array size must follow the list when a name is
    // added or removed.
    static const std::array<const char16_t *, 27> known = {u"TotalAmount",
                                                           u"InvoiceTotal",
                                                           u"InvoiceTotalSum",
                                                           u"TotalSum",
                                                           u"DocumentTotal",
                                                           u"DocumentSum",
                                                           u"InvoiceSum",
                                                           u"TotalIncludingVAT",
                                                           u"TotalAfterVAT",
                                                           u"TotalBeforeVAT",
                                                           u"GrossAmount",
                                                           u"NetAmount",
                                                           u"TotalInvoice",
                                                           u"TotalToPay",
                                                           u"SumForPay",
                                                           u"PaymentAmount",
                                                           u"DealAmount",
                                                           u"Total",
                                                           u"Sum",
                                                           u"AmountILS",
                                                           u"TotalInNIS",
                                                           u"SumInNIS",
                                                           u"amount",
                                                           u"totalAmount",
                                                           u"invoiceTotal",
                                                           u"Amount",
                                                           u"OperationAmount"};
    for (const char16_t *name : known) {
        const QString key = QString::fromUtf16(name);
        if (!isPresent(copy, key) || valueText(copy.value(key)).trimmed().isEmpty())
            continue;
        const std::optional<double> amount = parseAmountRaw(copy.value(key));
        if (amountMeaningful(amount))
            return amount;
    }
    // Last resort, visiting fields in key order, not in order of relevance; the first one that
    // passes the name tests and holds a non-zero amount is taken.
    for (auto it = copy.begin(); it != copy.end(); ++it) {
        const QString key = it.key();
        // Underscore keys, which include the record's own "_nuvela_" fields, are not amounts to be
        // guessed from. Only the exact key "VAT" is barred here, so that the tax alone does not
        // pass for the total.
        if (key.isEmpty() || key.startsWith(u'_') || key == u"VAT"_s)
            continue;
        const QString lower = key.toLower();
        if (lower.startsWith(u"vatpercent"_s))
            continue;
        // Must come before the money words: "InvoiceNumber" contains "invoice" and would otherwise
        // offer the document number as its amount.
        if (containsAny(lower, {u"number",   u"num",     u"type",     u"id",       u"date",    u"phone",
                                u"email",    u"name",    u"address",  u"status",   u"code",    u"description",
                                u"currency", u"coin",    u"index",    u"count",    u"percent", u"rate",
                                u"terminal", u"account", u"customer", u"supplier", u"zip",     u"postal"}))
            continue;
        if (!containsAny(lower,
                         {u"amount", u"total", u"sum", u"price", u"money", u"vat", u"payment", u"charge", u"debit",
                          u"credit", u"pay", u"balance", u"invoice", u"nis", u"ils", u"gross", u"net", u"shekel"}))
            continue;
        const std::optional<double> amount = parseAmountRaw(it.value());
        if (amountMeaningful(amount))
            return amount;
    }
    return std::nullopt;
}

QString formatAmountDisplay(const QJsonObject &record)
{
    const std::optional<double> amount = documentAmount(record);
    // A record whose amounts are all zero also ends here, since documentAmount reports none for
    // it.
    if (!amount)
        return u"—"_s;
    return groupedAmount(*amount, 2) + u" ₪"_s;
}

// Collects the spellings a user may type when searching: 1234.5 gives "1234.5 1234,5 1,234.5".
// Repeats are left out, so 12.5 gives only "12.5 12,5".
QString amountHay(const QJsonObject &record)
{
    const std::optional<double> amount = documentAmount(record);
    if (!amount)
        return {};
    const QString plain = numberText(*amount);
    QStringList members{plain};
    const QString withComma = QString(plain).replace(u'.', u',');
    if (!members.contains(withComma))
        members << withComma;
    // Three decimals here against two in the display, so this spelling can hold a digit that the
    // list rounds away.
    const QString grouped = groupedAmount(*amount, 3);
    if (!members.contains(grouped))
        members << grouped;
    return members.join(u' ').toLower();
}

std::optional<QString> typeForUrl(const QJsonObject &record)
{
    const QString key = u"_nuvela_document_type_for_url"_s;
    if (!isPresent(record, key))
        return std::nullopt;
    // A present but empty type gives an empty text, not none; only a missing or null one gives
    // none.
    return valueText(record.value(key));
}

std::optional<qint64> numForUrl(const QJsonObject &record)
{
    const QString key = u"_nuvela_document_number"_s;
    if (!isPresent(record, key))
        return std::nullopt;
    const QJsonValue value = record.value(key);
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The same bound as in valueText keeps the cast exact. A fractional number gives none
        // instead of being rounded to another document's number.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15)
            return static_cast<qint64>(number);
        return std::nullopt;
    }
    return strictWholeNumber(valueText(value));
}

// Joins type and number, as in "3|15". A missing type leaves its side empty and a missing number
// reads "null", so records lacking both share the key "|null".
QString rowKey(const QJsonObject &record)
{
    const QString numberKey = u"_nuvela_document_number"_s;
    const QString number = isPresent(record, numberKey) ? valueText(record.value(numberKey)) : u"null"_s;
    return valueText(record.value(u"_nuvela_document_type_for_url"_s)) + u'|' + number;
}

} // namespace nuvela::membership
