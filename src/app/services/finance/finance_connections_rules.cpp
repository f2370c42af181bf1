/*
 * Reads the JSON records of document tags, mail accounts, cloud connections and the accountant
 * into texts, numbers and small structs. The small link helpers settle how a missing, null or
 * oddly typed value is read, and the public readers build on them. readTags throws on a malformed
 * reply, while mapList drops what it cannot use. providerCounts goes through readEmailAccount, so
 * its keys follow the same default provider, and they compare with the lower-case keys in
 * providers().
 */
#include "services/finance/finance_connections_rules.h"

#include "utils/errors.h"
#include "utils/iso_date_time.h"
#include "utils/json_readers.h"
#include "utils/number_text.h"

#include <QJsonArray>
#include <QTimeZone>

#ifndef NUVELA_WEBMAIL_PROVIDER
// Used only when the build defines no provider of its own. providers() derives both the key and
// the shown name from it: "mailbox.example" is shown as "Mailbox.example".
#define NUVELA_WEBMAIL_PROVIDER "mailbox.example"
#endif

using namespace Qt::Literals::StringLiterals;

namespace nuvela::finance_links {

namespace {

QString linkText(const QJsonObject &record, const QString &key)
{
    return safeString(record.value(key)).value_or(QString());
}

// The first of the keys whose value is there (not null), as text.
QString linkFirstText(const QJsonObject &record, const QString &first, const QString &second)
{
    const QJsonValue value = record.value(first);
    // Only a missing or null first value leads to the second key. An empty text under the first
    // key still wins over a filled second one.
    return linkText(record, value.isUndefined() || value.isNull() ? second : first);
}

std::optional<qint64> linkWhole(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The cast drops the fraction, so comparing back finds whole numbers: 12.0 gives 12, while
        // 12.5 becomes 12, differs and gives none.
        return number == double(qint64(number)) ? std::optional<qint64>(qint64(number)) : std::nullopt;
    }
    return value.isString() ? strictWholeNumber(value.toString()) : std::nullopt;
}

// True, or the number 1; a text "1" does not count.
bool linkOnFlag(const QJsonValue &value)
{
    return value == QJsonValue(true) || (value.isDouble() && value.toDouble() == 1);
}

} // namespace

qint64 tagId(const QJsonObject &tag)
{
    return linkWhole(tag.value(u"id"_s)).value_or(0);
}

QString tagName(const QJsonObject &tag)
{
    return linkText(tag, u"name"_s);
}

QString tagDescription(const QJsonObject &tag)
{
    return linkText(tag, u"description"_s);
}

QString tagColor(const QJsonObject &tag, const QString &fallback)
{
    const QString color = linkText(tag, u"color"_s);
    return color.isEmpty() ? fallback : color;
}

int tagUsage(const QJsonObject &tag)
{
    return int(linkWhole(tag.value(u"usage_count"_s)).value_or(0));
}

QString tagSubtitle(const QJsonObject &tag)
{
    const QString description = tagDescription(tag);
    if (!description.isEmpty())
        return description;
    const int used = tagUsage(tag);
    // Zero and negative counts give no subtitle, the same as a missing count.
    return used >= 1 ? u"נעשה שימוש %1 פעמים"_s.arg(used) : QString();
}

QString deleteQuestion(const QJsonObject &tag)
{
    const QString name = tagName(tag);
    return u"למחוק את התגית \"%1\"?"_s.arg(name.isEmpty() ? u"תגית"_s : name);
}

quint32 parseHexColor(const QString &text)
{
    QString digits = text;
    // Every "#" goes, and the length is checked only after trimming, so " #1976D2 " still counts
    // as six digits. It becomes "FF1976D2" and reads as 0xFF1976D2.
    digits.remove(u'#');
    digits = digits.trimmed();
    if (digits.size() == 6)
        digits.prepend(u"FF"_s);
    // Short forms such as "#FFF" end here as well; they are not expanded.
    if (digits.size() != 8)
        return 0xFF9E9E9E;
    bool ok = false;
    // Eight hexadecimal digits fill the 32 bits exactly, so the value cannot overflow.
    const uint value = digits.toUInt(&ok, 16);
    return ok ? quint32(value) : 0xFF999999;
}

const QStringList &tagPalette()
{
    static const QStringList palette{u"#1976D2"_s, u"#388E3C"_s, u"#D32F2F"_s, u"#F57C00"_s, u"#7B1FA2"_s,
                                     u"#0097A7"_s, u"#5D4037"_s, u"#455A64"_s, u"#FBC02D"_s, u"#C2185B"_s};
    return palette;
}

QList<QJsonObject> readTags(const QJsonObject &reply)
{
    const QJsonValue tags = reply.value(u"tags"_s);
    QList<QJsonObject> out;
    // A reply without tags is an ordinary empty list; only a value of the wrong type is an error.
    if (tags.isUndefined() || tags.isNull())
        return out;
    if (!tags.isArray())
        throw AppException(u"תשובה לא תקינה מהשרת."_s);
    for (const QJsonValue &tag : tags.toArray()) {
        // One bad element rejects the whole reply, so a caller never gets a partial list.
        if (!tag.isObject())
            throw AppException(u"תשובה לא תקינה מהשרת."_s);
        out.append(tag.toObject());
    }
    return out;
}

QList<QJsonObject> mapList(const QJsonValue &value)
{
    QList<QJsonObject> out;
    // toArray gives an empty list for anything but an array, and toObject an empty object for
    // anything but an object, so the one emptiness test below covers both kinds of unusable
    // element.
    for (const QJsonValue &element : value.toArray()) {
        const QJsonObject record = element.toObject();
        if (!record.isEmpty())
            out.append(record);
    }
    return out;
}

QString formatDate(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return u"—"_s;
    const QString text = safeString(value).value_or(QString());
    const std::optional<QDateTime> parsed = parseIsoDateTime(text);
    if (!parsed)
        return text;
    // A time with a zone shows its UTC clock; one without is shown as written.
    const QDateTime shown = parsed->timeSpec() == Qt::LocalTime ? *parsed : parsed->toUTC();
    // A time written as 10:00+02:00 therefore shows as 08:00.
    return shown.toString(u"dd/MM/yyyy HH:mm"_s);
}

EmailAccount readEmailAccount(const QJsonObject &account)
{
    EmailAccount out;
    // An id of 0 means that the record held no usable whole number.
    out.id = linkWhole(account.value(u"id"_s)).value_or(0);
    out.address = linkFirstText(account, u"email"_s, u"address"_s);
    const QString provider = linkText(account, u"provider"_s);
    // The default applies only to a missing or null provider; an empty text stays empty.
    out.provider =
        account.value(u"provider"_s).isUndefined() || account.value(u"provider"_s).isNull() ? u"Gmail"_s : provider;
    const QJsonValue last = account.value(u"last_sync"_s);
    // The choice between the two keys is made on the raw value. After formatDate a missing
    // `last_sync` would already be "—" and would hide `last_sync_at`.
    out.lastSync = formatDate(last.isUndefined() || last.isNull() ? account.value(u"last_sync_at"_s) : last);
    out.syncEnabled = linkOnFlag(account.value(u"sync_enabled"_s));
    return out;
}

CloudConnection readCloudConnection(const QJsonObject &connection)
{
    // The values fill the struct by position, so they must keep the order of its members.
    return {linkFirstText(connection, u"provider"_s, u"provider_name"_s),
            linkFirstText(connection, u"email"_s, u"account_email"_s), linkOnFlag(connection.value(u"is_primary"_s))};
}

bool accountantConfigured(const QJsonValue &accountant)
{
    // Anything but an object becomes an empty record, which counts as not configured.
    const QJsonObject record = accountant.toObject();
    return !record.isEmpty() && !linkText(record, u"office_name"_s).isEmpty();
}

QList<AccountantRow> accountantRows(const QJsonValue &accountant)
{
    const QJsonObject record = accountant.toObject();
    // The full list fixes the order of the rows; the loop below only leaves out those without a
    // value.
    const QList<AccountantRow> all{{u"משרד"_s, linkText(record, u"office_name"_s)},
                                   {u"איש קשר"_s, linkFirstText(record, u"contact_name"_s, u"contact"_s)},
                                   {u"טלפון"_s, linkText(record, u"phone"_s)},
                                   {u"מייל"_s, linkText(record, u"email"_s)},
                                   {u"תוכנה"_s, linkText(record, u"software"_s)}};
    QList<AccountantRow> out;
    for (const AccountantRow &row : all)
        if (!row.value.isEmpty())
            out.append(row);
    return out;
}

const QList<ProviderInfo> &providers()
{
    // Built once, on the first call, and shared by reference afterwards.
    static const QList<ProviderInfo> list = [] {
        const QString domain = QString::fromUtf8(NUVELA_WEBMAIL_PROVIDER).trimmed().toLower();
        QString name = domain;
        // A provider defined as blank leaves no first letter to raise.
        if (!name.isEmpty())
            name[0] = name.at(0).toUpper();
        // The fifth entry uses the domain itself as its key, already in lower case like the other
        // keys.
        return QList<ProviderInfo>{{u"Gmail"_s, u"OAuth 2.0"_s, u"gmail"_s},
                                   {u"Outlook"_s, u"OAuth 2.0"_s, u"outlook"_s},
                                   {u"Yahoo"_s, u"OAuth 2.0"_s, u"yahoo"_s},
                                   {u"Walla"_s, u"IMAP"_s, u"walla"_s},
                                   {name, u"IMAP"_s, domain},
                                   {u"iCloud"_s, u"App Password"_s, u"icloud"_s}};
    }();
    return list;
}

QMap<QString, int> providerCounts(const QList<QJsonObject> &accounts)
{
    QMap<QString, int> counts;
    // Reading the whole account brings in the default, so one without a provider counts under
    // "gmail". A new key starts at 0 before the increment.
    for (const QJsonObject &account : accounts)
        ++counts[readEmailAccount(account).provider.toLower()];
    return counts;
}

} // namespace nuvela::finance_links
