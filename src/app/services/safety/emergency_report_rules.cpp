/*
 * Holds the fixed tables of the report screen and the rules that read loosely typed JSON for it.
 * The subtype functions all go through one table indexed by tab, so title, category and default
 * agree. Past reports and staff records are read field by field through textOf, with a fallback
 * where a value is missing. dossierAddress is the strict one and throws on a reply it cannot
 * accept.
 */
#include "services/safety/emergency_report_rules.h"

#include "services/api/secure_reply_address.h"
#include "utils/errors.h"
#include "utils/json_readers.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::safety {

namespace {

const QList<QList<ReportSubtype>> &subtypeTable()
{
    // The position of a row is its tab index, and the first entry of a row is that tab's default.
    // Choices are stored and looked up by label, so labels must be unique within a row.
    static const QList<QList<ReportSubtype>> table{
        {{u"רפואי"_s, u"health"_s},
         {u"רגשי / התנהגותי"_s, u"incident"_s},
         {u"בטיחות"_s, u"safety"_s},
         {u"אחר"_s, u"other"_s}},
        {{u"פינוי מבנה"_s, u"safety"_s},
         {u"תרגיל פינוי"_s, u"other"_s},
         {u"אירוע חיצוני"_s, u"safety"_s},
         {u"אחר"_s, u"other"_s}},
        {{u"נפילה / חבלה"_s, u"incident"_s},
         {u"פגיעת ראש"_s, u"incident"_s},
         {u"תאונת דרכים (בשטח)"_s, u"safety"_s},
         {u"אחר"_s, u"incident"_s}},
        {{u"חריג תקשורתי"_s, u"other"_s}, {u"חריג מערכתי"_s, u"incident"_s}, {u"אחר"_s, u"other"_s}},
    };
    return table;
}

// A value in its text form: a text as it is, a number in decimal; empty
// when absent or null.
QString textOf(const QJsonValue &value)
{
    return safeString(value).value_or(QString());
}

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

QString tabTitle(int tab)
{
    switch (tab) {
    case 0:
        return u"דוח חירום"_s;
    case 1:
        return u"דוח פינוי"_s;
    case 2:
        return u"דוח תאונה"_s;
    case 3:
        return u"אירוע חריג"_s;
    default:
        return QString();
    }
}

const QList<ReportSubtype> &subtypeOptions(int tab)
{
    // A lasting empty list, because the function returns a reference even for an index outside the
    // table.
    static const QList<ReportSubtype> none;
    const QList<QList<ReportSubtype>> &table = subtypeTable();
    return tab >= 0 && tab < table.size() ? table.at(tab) : none;
}

QString subtypeForTab(int tab, const std::optional<QString> &slot)
{
    const QList<ReportSubtype> &options = subtypeOptions(tab);
    if (options.isEmpty())
        return QString();
    // A stored label that the tab does not offer is treated like no choice and gives the first
    // subtype.
    if (slot)
        for (const ReportSubtype &option : options)
            if (option.label == *slot)
                return option.label;
    return options.constFirst().label;
}

QString categoryForTab(int tab, const std::optional<QString> &slot)
{
    const QList<ReportSubtype> &options = subtypeOptions(tab);
    if (options.isEmpty())
        return u"other"_s;
    // Resolving the label first keeps the category in step with the title. The same label can
    // differ by tab: the last entry is "other" on tab 0 but "incident" on tab 2.
    const QString label = subtypeForTab(tab, slot);
    for (const ReportSubtype &option : options)
        if (option.label == label)
            return option.category;
    return options.constFirst().category;
}

bool tabOffersInsuranceForms(int tab)
{
    return tab == kAccidentTab || tab == kUnusualEventTab;
}

const QList<KeyLabel> &severities()
{
    static const QList<KeyLabel> list{
        {u"info"_s, u"נמוך"_s}, {u"notice"_s, u"בינוני"_s}, {u"warning"_s, u"גבוה"_s}, {u"urgent"_s, u"קריטי"_s}};
    return list;
}

const QList<KeyLabel> &notifyTargets()
{
    static const QList<KeyLabel> list{{u"parents"_s, u"הורים"_s},
                                      {u"employees"_s, u"עובדים"_s},
                                      {u"service_contacts"_s, u"נותני שירות"_s},
                                      {u"all_app_users"_s, u"כולם באפליקציה"_s}};
    return list;
}

const QList<KeyLabel> &notifyChannels()
{
    static const QList<KeyLabel> list{{u"push"_s, u"פוש"_s}, {u"sms"_s, u"SMS"_s}, {u"email"_s, u"מייל"_s}};
    return list;
}

QString entryTypeLabel(const QString &entryType)
{
    if (entryType == u"health")
        return u"בריאות"_s;
    if (entryType == u"incident")
        return u"אירוע"_s;
    if (entryType == u"safety")
        return u"בטיחות"_s;
    if (entryType == u"other")
        return u"אחר"_s;
    // An unknown type is shown as its raw key.
    return entryType;
}

QString severityDisplay(const QJsonValue &severity)
{
    if (isAbsent(severity))
        return u"—"_s;
    const QString key = textOf(severity);
    static const QList<KeyLabel> older{{u"low"_s, u"נמוך"_s}, {u"medium"_s, u"בינוני"_s}, {u"critical"_s, u"קריטי"_s}};
    // Both sets of keys are accepted, so "critical" and "urgent" get the same label. No key is in
    // both tables, so the search order does not affect the result.
    for (const QList<KeyLabel> *table : {&older, &severities()})
        for (const KeyLabel &row : *table)
            if (row.key == key)
                return row.label;
    return key;
}

QString pastReportHeading(const QJsonObject &report)
{
    QString heading = textOf(report.value(u"entry_date"_s));
    const QString time = textOf(report.value(u"entry_time"_s));
    // Cuts the seconds: "08:30:00" becomes "08:30", and a text shorter than five characters stays
    // whole.
    if (!time.isEmpty())
        heading += u' ' + (time.size() >= 5 ? time.left(5) : time);
    return heading;
}

QString pastReportSeverityLine(const QJsonObject &report)
{
    return u"חומרה: "_s + severityDisplay(report.value(u"severity"_s));
}

QString pastReportBody(const QJsonObject &report)
{
    const QJsonValue content = report.value(u"content"_s);
    // Only an absent or null content falls back to the title; an empty text stays empty.
    const QString body = textOf(isAbsent(content) ? report.value(u"title"_s) : content);
    if (body.size() <= kPastReportBodyLength)
        return body;
    // The limit counts UTF-16 units and the ellipsis comes on top of it. back() below needs a
    // non-empty text, so the limit must stay above 0.
    QString cut = body.left(kPastReportBodyLength);
    // Never half of a character outside the basic plane.
    if (cut.back().isHighSurrogate())
        cut.chop(1);
    return cut + u"…"_s;
}

std::optional<qint64> employeeIdOf(const QJsonObject &employee)
{
    const QJsonValue id = employee.value(u"id"_s);
    if (id.isDouble()) {
        const double number = id.toDouble();
        // toInteger() gives 0 for a number with a fraction, so 12.5 fails this comparison while
        // 12.0 yields 12. What fails goes on to the text reading, where " 42 " is trimmed and
        // gives 42.
        if (number == double(id.toInteger()))
            return id.toInteger();
    }
    bool ok = false;
    const qint64 parsed = textOf(id).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

QList<EmployeeOption> reportingEmployeeOptions(const QList<QJsonObject> &employees)
{
    QList<EmployeeOption> out;
    for (const QJsonObject &employee : employees) {
        const qint64 id = employeeIdOf(employee).value_or(0);
        // Leaves out staff whose id is missing, unreadable, zero or negative, so an offered id is
        // above 0.
        if (id <= 0)
            continue;
        // Trimming removes the joining space when one of the names is missing; with neither, the
        // label becomes the id, such as "#12".
        QString label =
            QString(textOf(employee.value(u"first_name"_s)) + u' ' + textOf(employee.value(u"last_name"_s))).trimmed();
        if (label.isEmpty())
            label = u"#"_s + QString::number(id);
        out.append({id, label});
    }
    return out;
}

std::optional<qint64> resolveReportingEmployee(const QList<EmployeeOption> &options,
                                               const std::optional<qint64> &chosen)
{
    if (options.isEmpty())
        return std::nullopt;
    // With options 4 and 9, a choice of 9 gives 9, while 5 or no choice gives 4.
    if (chosen)
        for (const EmployeeOption &option : options)
            if (option.id == *chosen)
                return option.id;
    return options.constFirst().id;
}

std::optional<QUrl> dossierAddress(const QJsonObject &reply)
{
    const QJsonValue value = reply.value(u"pdf_url"_s);
    // An absent, null or blank address means there is none and returns nothing. A value of another
    // type or an address that fails the check throws, so callers must handle both outcomes.
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isString())
        throw ReplyShapeError(u"FormatException: the dossier's pdf_url is not a text"_s);
    const QString address = value.toString().trimmed();
    if (address.isEmpty())
        return std::nullopt;
    // Checked before the QUrl is built, so a refused address is never returned.
    if (!isSecureReplyAddress(address))
        throw AppException(insecureReplyAddressText());
    return QUrl(address, QUrl::StrictMode);
}

} // namespace nuvela::safety
