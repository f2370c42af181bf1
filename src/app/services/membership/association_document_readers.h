#pragma once

// Reading the association's billing documents. The card-clearing provider's
// records reach us with their own keys, which differ between kinds of
// documents and versions of its listing; these readers pull out what the
// membership screen's table, filters and sort need. Each takes one record
// and reads nothing else.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace nuvela::membership {

// The plain text form of a value: a text unchanged, a whole number in
// digits, a real number in numberText, true/false, objects and lists as
// {key: value, ...} and [a, b, ...]; absent or null gives the empty text.
QString valueText(const QJsonValue &value);
// The shortest decimal text that reads back as the same number, with at
// least one digit after the point (100 gives "100.0"); exponent notation
// outside 1e-6 .. 1e21.
QString numberText(double value);

// The document number with every whitespace removed; empty when none.
QString docNumStr(const QJsonObject &record);
// The document's type name, or "מסמך".
QString rowTitle(const QJsonObject &record);
std::optional<qint64> invoiceType(const QJsonObject &record);
// "invoice", "credit", "receipt" or "other".
QString kindOfRow(const QJsonObject &record);
// Eight digits for sorting and filtering; "00000000" without a usable date.
QString docDateKey(const QJsonObject &record);
// The date cell: yyyy-MM-dd when the record's date allows it.
QString formatDocDateCell(const QJsonObject &record);

// A lenient amount: numbers as they are, texts with ₪, blanks, thousands
// commas or a decimal comma read as one would read them.
std::optional<double> parseAmountRaw(const QJsonValue &value);
// Present, finite and not zero (negative credit notes count).
bool amountMeaningful(std::optional<double> amount);
// The record with the members of its nested Document, Invoice, Doc, Header
// and Summary objects merged in; the record's own present values win.
QJsonObject scanForAmount(const QJsonObject &record);
std::optional<double> documentAmount(const QJsonObject &record);
// "2,750.46 ₪", or "—" without an amount.
QString formatAmountDisplay(const QJsonObject &record);
// The amount's search text ("2750.5 2750,5 2,750.5"); empty without one.
QString amountHay(const QJsonObject &record);

// The document type and number the backend's document operations expect.
std::optional<QString> typeForUrl(const QJsonObject &record);
std::optional<qint64> numForUrl(const QJsonObject &record);
// "type|number": the identity of a row in the selection.
QString rowKey(const QJsonObject &record);

} // namespace nuvela::membership
