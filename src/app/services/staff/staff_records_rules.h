#pragma once

// What the owner's staff record screens work out without a screen: the
// card's composed address and money lines, the documents' expiry mark, the
// work-log month's readers and summary, the certificates' selection and
// expiry state, and the bulk grids' cell texts and update bodies.

#include "models/employee.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::staff_records {

// ---- the card ----

// "<street> <house>" (else the free-text address), then the entrance, floor
// and apartment joined with ", ", all joined with " • "; none when nothing is
// there.
std::optional<QString> composedAddress(const Employee &employee);
// "₪" with two decimals when above 0, else none.
std::optional<QString> moneyOrNull(std::optional<double> amount);
// "₪" with no decimals when above 0, else none.
std::optional<QString> wholeMoneyOrNull(std::optional<double> amount);
// A number in its shortest text with a decimal point: 42 → "42.0", 7.5 → "7.5".
QString realText(double value);
// The label of `value` in a table of stored values and shown texts; none
// when the value is missing, and the value itself (or none, when
// `dropUnknown`) when the table does not hold it.
std::optional<QString> labelOf(const QList<std::pair<QString, QString>> &table, const std::optional<QString> &value,
                               bool dropUnknown);

// ---- documents ----

// The label of a document type of the upload list; any other type as itself.
QString documentTypeLabel(const QString &type);
const QList<std::pair<QString, QString>> &documentTypes();
// Later than `now` and less than 31 whole days away.
bool expiringSoon(const QJsonValue &expiry, const QDateTime &now);
// "dd/MM/yyyy" of a date or date-time text; "—" for none or empty; the text
// itself when it is not a date.
QString displayDate(const QJsonValue &value);
// A date or date-time text read as local time (a date alone is midnight).
std::optional<QDateTime> parseDateTime(const QString &text);

// ---- the work-log month ----

// The first value of the keys that is present and not null, as text; none when all are absent.
std::optional<QString> entryText(const QJsonObject &entry, const QString &first, const QString &second);
// `total_hours`, else `hours`, else `duration_hours`, read from its text as a number.
std::optional<double> entryHours(const QJsonObject &entry);
// The month's first day and last day: "dd/MM/yyyy – dd/MM/yyyy".
QString monthRange(const QDate &firstDay);
// The entries of a reply: `entries`, else `data`, else `logs`.
QJsonValue workLogList(const QJsonObject &reply);
struct WorkLogSummary {
    int days = 0;
    double hours = 0;
    double average = 0;
};
WorkLogSummary summarize(const QList<QJsonObject> &entries);

// ---- certificates ----

enum class CertStatus { valid, expiringSoon, expired };
bool isCertificateDoc(const QJsonObject &document);
CertStatus certStatusFor(const std::optional<QDateTime> &expiry, const QDateTime &now);

// ---- bulk records ----

extern const QStringList kBulkEmployeeKeys;
extern const QStringList kBulkChildKeys;
// The text a loaded staff value shows (a real number with a decimal point).
QString bulkEmployeeText(const QJsonValue &value);
// The text a loaded child value shows (a whole real number without one).
QString bulkChildText(const QJsonValue &value);
// Only the changed keys, each with its trimmed text; `monthly_payment` as a
// number ("," read as ".") and not at all when empty or not a number.
QJsonObject bulkDiff(const QStringList &keys, const QMap<QString, QString> &stored,
                     const QMap<QString, QString> &current);

} // namespace nuvela::staff_records
