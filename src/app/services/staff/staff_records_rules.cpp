/*
 * Turns employee, document, work-log and bulk-grid data into shown texts, states and update
 * bodies, with no state kept between calls. Date texts go through parseDateTime, on which both
 * displayDate and expiringSoon rest, while certStatusFor takes an expiry that is already parsed.
 * The work-log functions read loosely shaped JSON: a null counts as absent, and the first key that
 * holds something decides the result. The bulk functions work as a pair: bulkEmployeeText and
 * bulkChildText give the text of a loaded value, and bulkDiff compares stored with current texts
 * to build the body to send.
 */
#include "services/staff/staff_records_rules.h"

#include <QJsonDocument>
#include <QLocale>
#include <QTimeZone>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::staff_records {

namespace {

QString trimmedOf(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

QString money(double amount, int decimals)
{
    return u"₪"_s + QString::number(amount, 'f', decimals);
}

} // namespace

// The house number counts only beside a street; with no street the free-text address takes its
// place. Street "הרצל", house "5", floor "2" and apartment "7" give "הרצל 5 • קומה 2, דירה 7".
// Blank-only fields count as missing.
std::optional<QString> composedAddress(const Employee &employee)
{
    QStringList parts;
    const QString street = trimmedOf(employee.addressStreet);
    if (!street.isEmpty()) {
        const QString house = trimmedOf(employee.addressHouseNumber);
        parts << (house.isEmpty() ? street : street + u' ' + house);
    } else if (const QString address = trimmedOf(employee.address); !address.isEmpty()) {
        parts << address;
    }
    QStringList details;
    if (const QString entrance = trimmedOf(employee.addressEntrance); !entrance.isEmpty())
        details << u"כניסה "_s + entrance;
    if (const QString floor = trimmedOf(employee.addressFloor); !floor.isEmpty())
        details << u"קומה "_s + floor;
    if (const QString apartment = trimmedOf(employee.addressApartment); !apartment.isEmpty())
        details << u"דירה "_s + apartment;
    if (!details.isEmpty())
        parts << details.join(u", "_s);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u" • "_s);
}

std::optional<QString> moneyOrNull(std::optional<double> amount)
{
    // Written as a negated "greater than" so that NaN, which fails every comparison, is refused
    // together with zero and negative amounts.
    if (!amount || !(*amount > 0))
        return std::nullopt;
    return money(*amount, 2);
}

std::optional<QString> wholeMoneyOrNull(std::optional<double> amount)
{
    if (!amount || !(*amount > 0))
        return std::nullopt;
    // The test above sees the unrounded amount and rounding happens only here: 1999.6 shows as
    // "₪2000".
    return money(*amount, 0);
}

QString realText(double value)
{
    QString text = QString::number(value, 'g', 17);
    // The shortest text that reads back as the same number.
    for (int precision = 1; precision <= 17; ++precision) {
        // Tries ever more digits until the text reads back as the same double: 42 fails at one
        // digit ("4e+01" is 40) and matches at two, and then gets ".0" below.
        const QString candidate = QString::number(value, 'g', precision);
        if (candidate.toDouble() == value) {
            text = candidate;
            break;
        }
    }
    // A round number can match early in exponent form: 100 matches at one digit as "1e+02", and is
    // rewritten here as "100.0".
    if (text.contains(u'e'))
        text = QString::number(value, 'f', 1);
    if (!text.contains(u'.'))
        text += u".0"_s;
    return text;
}

std::optional<QString> labelOf(const QList<std::pair<QString, QString>> &table, const std::optional<QString> &value,
                               bool dropUnknown)
{
    if (!value)
        return std::nullopt;
    // The table is searched in order, so the first entry with a matching key wins.
    for (const auto &[key, label] : table)
        if (key == *value)
            return label;
    if (dropUnknown)
        return std::nullopt;
    return value;
}

// ---- documents ----

const QList<std::pair<QString, QString>> &documentTypes()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const QList<std::pair<QString, QString>> types{
        {u"certificate"_s, u"תעודה"_s}, {u"id_card"_s, u"תעודת זהות"_s},      {u"diploma"_s, u"תואר / הכשרה"_s},
        {u"contract"_s, u"חוזה"_s},     {u"health_form"_s, u"טופס בריאות"_s}, {u"other"_s, u"אחר"_s},
    };
    return types;
}

QString documentTypeLabel(const QString &type)
{
    // With dropUnknown false an unlisted type already comes back as itself, so value_or merely
    // unwraps the result.
    return labelOf(documentTypes(), type, false).value_or(type);
}

std::optional<QDateTime> parseDateTime(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The length check sends longer texts on to the date-time parse, so that a time after the date
    // is not lost.
    if (const QDate day = QDate::fromString(text, Qt::ISODate); day.isValid() && text.size() == 10)
        return QDateTime(day, QTime(0, 0));
    QString normalised = text;
    // Index 10 is the place right after "yyyy-MM-dd"; "2025-03-14 08:30:00" becomes
    // "2025-03-14T08:30:00", the form the ISO parse below expects.
    if (normalised.size() > 10 && normalised.at(10) == u' ')
        normalised[10] = u'T';
    QDateTime at = QDateTime::fromString(normalised, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(normalised, Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    // A text with a zone can change its day here: "2025-03-14T23:30:00Z" is 01:30 on the 15th
    // where local time is two hours ahead of UTC. A text without a zone is already local.
    return at.toLocalTime();
}

bool expiringSoon(const QJsonValue &expiry, const QDateTime &now)
{
    const QString text = expiry.isString() ? expiry.toString() : expiry.toVariant().toString();
    const std::optional<QDateTime> at = parseDateTime(text);
    if (!at)
        return false;
    // Division drops the fraction, so 30 days and 23 hours count as 30 and still pass, while 31
    // full days do not.
    const qint64 days = now.secsTo(*at) / 86400; // whole days, the fraction dropped
    if (days > 30)
        return false;
    // Needed because an expiry 12 hours in the past also divides to 0 days and passes the limit
    // above.
    return *at > now;
}

QString displayDate(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return u"—"_s;
    const QString text = value.isString() ? value.toString() : value.toVariant().toString();
    if (text.trimmed().isEmpty())
        return u"—"_s;
    const std::optional<QDateTime> at = parseDateTime(text);
    // Unreadable text is returned untrimmed, just as it came.
    if (!at)
        return text;
    return at->date().toString(u"dd/MM/yyyy"_s);
}

// ---- the work-log month ----

std::optional<QString> entryText(const QJsonObject &entry, const QString &first, const QString &second)
{
    for (const QString &key : {first, second}) {
        const QJsonValue value = entry.value(key);
        // Only an absent or null value moves on to the second key; an empty text is a value and
        // ends the search.
        if (value.isUndefined() || value.isNull())
            continue;
        if (value.isString())
            return value.toString();
        if (value.isDouble())
            return QString::number(value.toDouble());
        if (value.isBool())
            return value.toBool() ? u"true"_s : u"false"_s;
        // Lists and objects end up here and are shown as compact JSON.
        return QString::fromUtf8(QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact));
    }
    return std::nullopt;
}

std::optional<double> entryHours(const QJsonObject &entry)
{
    for (const QString &key : {u"total_hours"_s, u"hours"_s, u"duration_hours"_s}) {
        const QJsonValue value = entry.value(key);
        if (value.isUndefined() || value.isNull())
            continue;
        // 17 significant digits let a number survive the trip through text unchanged. Values that
        // are neither number nor text give an empty text, which fails the parse below.
        const QString text = value.isDouble() ? QString::number(value.toDouble(), 'g', 17) : value.toString().trimmed();
        bool ok = false;
        const double hours = text.toDouble(&ok);
        // The first present key decides: an unreadable `total_hours` gives none even when `hours`
        // is fine. The finite check keeps texts such as "nan" out of the sum in summarize.
        if (!ok || !std::isfinite(hours))
            return std::nullopt;
        return hours;
    }
    return std::nullopt;
}

QString monthRange(const QDate &firstDay)
{
    // Expects the first of a month; 01/02/2024 plus a month less a day gives 29/02/2024, so month
    // lengths and leap years need no table.
    const QDate last = firstDay.addMonths(1).addDays(-1);
    return firstDay.toString(u"dd/MM/yyyy"_s) + u" – "_s + last.toString(u"dd/MM/yyyy"_s);
}

QJsonValue workLogList(const QJsonObject &reply)
{
    // An empty list counts as present and stops the search; the value's type is left for the
    // caller to check.
    for (const QString &key : {u"entries"_s, u"data"_s, u"logs"_s})
        if (const QJsonValue value = reply.value(key); !value.isUndefined() && !value.isNull())
            return value;
    return {};
}

WorkLogSummary summarize(const QList<QJsonObject> &entries)
{
    WorkLogSummary summary;
    for (const QJsonObject &entry : entries) {
        // An entry without readable hours still counts as a day and lowers the average: 8, 6 and
        // an unreadable one give 3 days, 14 hours and an average of about 4.67.
        ++summary.days;
        summary.hours += entryHours(entry).value_or(0.0);
    }
    summary.average = summary.days > 0 ? summary.hours / summary.days : 0.0;
    return summary;
}

// ---- certificates ----

bool isCertificateDoc(const QJsonObject &document)
{
    const QJsonValue value = document.value(u"document_type"_s);
    const QString type =
        (value.isString() ? value.toString() : (value.isDouble() ? value.toVariant().toString() : QString())).toLower();
    // The longer words may stand anywhere in the lower-cased type, but "cert" must be the whole of
    // it.
    return type.contains(u"certificate"_s) || type.contains(u"תעוד"_s) || type == u"cert"_s;
}

CertStatus certStatusFor(const std::optional<QDateTime> &expiry, const QDateTime &now)
{
    if (!expiry)
        return CertStatus::valid;
    // Compares from midnight in the zone of `now`, so a certificate dated today is not expired
    // until the day is over. Unlike here, expiringSoon compares with the current moment.
    const QDateTime today(now.date(), QTime(0, 0), now.timeZone());
    if (*expiry < today)
        return CertStatus::expired;
    // The far end is included: seen on 14/03 at any hour, an expiry at 13/04 00:00 is still
    // expiringSoon.
    if (*expiry <= today.addSecs(30LL * 24 * 3600))
        return CertStatus::expiringSoon;
    return CertStatus::valid;
}

// ---- bulk records ----

const QStringList kBulkEmployeeKeys{u"first_name"_s,  u"last_name"_s,   u"personal_id"_s, u"phone"_s,
                                    u"email"_s,       u"role"_s,        u"hmo"_s,         u"bank_name"_s,
                                    u"bank_branch"_s, u"bank_account"_s};
// `monthly_payment` is the one key here that bulkDiff sends as a number; the others go as text.
const QStringList kBulkChildKeys{u"first_name"_s,   u"last_name"_s,    u"personal_id"_s,     u"father_phone"_s,
                                 u"mother_phone"_s, u"father_email"_s, u"mother_email"_s,    u"address"_s,
                                 u"city"_s,         u"hmo"_s,          u"monthly_payment"_s, u"status"_s,
                                 u"notes"_s};

QString bulkEmployeeText(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return {};
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    if (value.isDouble()) {
        // The wire keeps no mark of a whole number written as a real one:
        // whole numbers show as their digits.
        const double number = value.toDouble();
        // The bound keeps the cast to qint64 within range and also turns away infinity; larger
        // whole numbers go through realText.
        if (std::floor(number) == number && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return realText(number);
    }
    return QString::fromUtf8(QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact));
}

QString bulkChildText(const QJsonValue &value)
{
    // 1200.0 shows as 1200, 1250.5 as itself.
    return bulkEmployeeText(value);
}

QJsonObject bulkDiff(const QStringList &keys, const QMap<QString, QString> &stored,
                     const QMap<QString, QString> &current)
{
    QJsonObject body;
    for (const QString &key : keys) {
        // Both sides are trimmed, so added blanks alone are no change, and a key missing from a
        // map reads as empty. A cleared text field is therefore sent as an empty text.
        const QString text = current.value(key).trimmed();
        if (text == stored.value(key).trimmed())
            continue;
        if (key != u"monthly_payment") {
            body.insert(key, text);
            continue;
        }
        if (text.isEmpty())
            continue;
        QString number = text;
        // Lets a decimal comma be typed: "1250,5" is sent as the number 1250.5.
        number.replace(u',', u'.');
        bool ok = false;
        const double amount = number.toDouble(&ok);
        // JSON has no form for infinity or NaN, so such input is left out like any other text that
        // is not a number.
        if (ok && std::isfinite(amount))
            body.insert(key, amount);
    }
    return body;
}

} // namespace nuvela::staff_records
