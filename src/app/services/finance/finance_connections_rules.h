#pragma once

// What the finance tags and connections tabs derive without widgets: a
// document tag's fields, its colour and the editor's palette; the mail
// accounts, cloud connections and accountant of the connections reply, the
// dates it shows and the mail providers the backend supports.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace nuvela::finance_links {

// ---- Document tags ----

// `id` as a whole number; 0 when absent or not numeric.
qint64 tagId(const QJsonObject &tag);
QString tagName(const QJsonObject &tag);
QString tagDescription(const QJsonObject &tag);
// `color`, else `fallback` ("#999999" on the list, "#1976D2" in the editor).
QString tagColor(const QJsonObject &tag, const QString &fallback);
// `usage_count` as a whole number; 0 otherwise.
int tagUsage(const QJsonObject &tag);
// The description, else "נעשה שימוש {n} פעמים" for a used tag, else empty.
QString tagSubtitle(const QJsonObject &tag);
// "למחוק את התגית "{name}"?" ("תגית" for a tag without a name).
QString deleteQuestion(const QJsonObject &tag);
// A colour text ("#1976D2", "80D32F2F") as ARGB: six digits are opaque,
// anything but eight digits then the standard grey, digits that are no
// hexadecimal number 0xFF999999.
quint32 parseHexColor(const QString &text);
// The editor's ten colours, in order.
const QStringList &tagPalette();
// The `tags` of a list reply; throws when it is no list or holds a non-record.
QList<QJsonObject> readTags(const QJsonObject &reply);

// ---- Connections ----

// The records of a value: none for a value that is no list; a non-record
// element and an empty record are dropped.
QList<QJsonObject> mapList(const QJsonValue &value);
// "dd/MM/yyyy HH:mm" of a date-time (a zone or "Z" shown at its UTC clock,
// none as written); "—" when absent; text that does not parse as it is.
QString formatDate(const QJsonValue &value);

struct EmailAccount {
    qint64 id = 0;
    QString address;
    QString provider; // "Gmail" when absent
    QString lastSync; // formatted, "—" when absent
    bool syncEnabled = false;
};
EmailAccount readEmailAccount(const QJsonObject &account);

struct CloudConnection {
    QString provider;
    QString email;
    bool primary = false;
};
CloudConnection readCloudConnection(const QJsonObject &connection);

struct AccountantRow {
    QString label;
    QString value;
};
// A record with a non-empty `office_name`.
bool accountantConfigured(const QJsonValue &accountant);
// "משרד", "איש קשר", "טלפון", "מייל", "תוכנה", each with a value.
QList<AccountantRow> accountantRows(const QJsonValue &accountant);

struct ProviderInfo {
    QString name;
    QString method;
    QString key;
};
// The six mail providers, the fifth the web-mail provider of the build.
const QList<ProviderInfo> &providers();
// The accounts per provider key (the provider in lower case, "gmail" when absent).
QMap<QString, int> providerCounts(const QList<QJsonObject> &accounts);

} // namespace nuvela::finance_links
