/*
 * Stores what staff write down about their day and reads it back as one list. incidentReport saves
 * a report with a notification for the managers, and staffWorklog saves a work-journal entry.
 * unifiedJournal merges the caller's own worklog entries with the child journal entries they
 * wrote. For that, worklogOut and careLogOut bring two different document shapes to the same keys,
 * and the date filter and the sort rely on `date` and `time` being text in the same form in both.
 * Input is checked before the first write, and refusals are thrown as ApiError.
 */
#include "areas/staff/staff_journal_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::staff_journal {

namespace {

const QString kWorklog = u"staff_worklog"_s;
const QString kIncidents = u"incident_reports"_s;

// `full_name` wins when it is not blank. Otherwise the two parts are joined, and the trim removes
// the space left over when one is missing; with both missing the result is empty.
QString childName(const QJsonObject &child)
{
    const QString full = child.value(u"full_name"_s).toString().trimmed();
    if (!full.isEmpty())
        return full;
    return QString(child.value(u"first_name"_s).toString() + u" "_s + child.value(u"last_name"_s).toString()).trimmed();
}

// The child named by `child_id` when one is given (a positive id); 404 for a
// child of another daycare.
std::optional<QJsonObject> optionalChild(Backend &backend, const QJsonObject &body, qint64 daycareId)
{
    const QJsonValue value = body.value(u"child_id"_s);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // The id may arrive as 12 or "12". Text that is not a whole number converts to 0 and is
    // treated as no child, whereas a positive id that is not found is refused.
    const qint64 id = value.isString() ? value.toString().toLongLong() : value.toInteger();
    if (id <= 0)
        return std::nullopt;
    const std::optional<QJsonObject> child = backend.store().document(u"children"_s, id, daycareId);
    if (!child)
        throw ApiError(404, u"not_found"_s, u"הילד לא נמצא במעון."_s);
    return child;
}

// A work-journal document as the journal lists it.
QJsonObject worklogOut(const QJsonObject &doc)
{
    QString title = doc.value(u"title"_s).toString();
    // An entry saved without a title shows its custom type label instead, so the list keeps a
    // heading where one exists.
    if (title.isEmpty())
        title = doc.value(u"custom_type_label"_s).toString();
    // The time is cut to "HH:MM", so "14:05:30" becomes "14:05". careLogOut gives the same width,
    // which the merged sort compares as text.
    QJsonObject out{{u"id"_s, doc.value(u"id"_s)},
                    {u"source"_s, u"staff_worklog"_s},
                    {u"entry_type"_s, doc.value(u"entry_type"_s)},
                    {u"title"_s, title},
                    {u"content"_s, doc.value(u"content"_s).toString()},
                    {u"date"_s, doc.value(u"entry_date"_s)},
                    {u"time"_s, doc.value(u"entry_time"_s).toString().left(5)}};
    if (doc.contains(u"custom_type_label"_s))
        out.insert(u"custom_type_label"_s, doc.value(u"custom_type_label"_s));
    // A missing `child_id` reads as 0, so entries about no child carry neither child key.
    if (doc.value(u"child_id"_s).toInteger() > 0) {
        out.insert(u"child_id"_s, doc.value(u"child_id"_s));
        out.insert(u"child_name"_s, doc.value(u"child_name"_s));
    }
    return out;
}

// The Hebrew name of a child journal entry's type (the journal's own types
// and the quick care log's); none for a type of its own.
QString careLogTypeLabel(const QString &type)
{
    static const QHash<QString, QString> kLabels{
        {u"general"_s, u"כללי"_s},
        {u"meal"_s, u"ארוחה"_s},
        {u"sleep"_s, u"שינה"_s},
        {u"diaper"_s, u"חיתול"_s},
        {u"mood"_s, u"מצב רוח"_s},
        {u"drink"_s, u"שתייה"_s},
        {u"incident"_s, u"אירוע חריג"_s},
        {u"safety"_s, u"בטיחות"_s},
        {u"health"_s, u"בריאות"_s},
        {u"illness"_s, u"מחלה"_s},
        {u"behavior"_s, u"התנהגות"_s},
        {u"milestone"_s, u"אבן דרך"_s},
        {u"parent_communication"_s, u"תקשורת הורים"_s},
        {u"other"_s, u"אחר"_s},
    };
    // An unknown type gives an empty string, which careLogOut takes as the sign to use the plain
    // title.
    return kLabels.value(type);
}

// A child journal entry that the staff member wrote (the quick care log),
// titled by its type's Hebrew name.
QJsonObject careLogOut(const QJsonObject &doc, const QHash<qint64, QString> &children)
{
    const QString created = doc.value(u"created_at"_s).toString();
    const qint64 childId = doc.value(u"child_id"_s).toInteger();
    // `notes` comes first, and `content` is used only when it is empty.
    QString content = doc.value(u"notes"_s).toString();
    if (content.isEmpty())
        content = doc.value(u"content"_s).toString();
    const QString label = careLogTypeLabel(doc.value(u"entry_type"_s).toString());
    // Without an `entry_date`, the day is the first ten characters of `created_at`. The time is
    // always cut from `created_at`: "2025-03-04 09:15:00" gives "09:15", and text shorter than 16
    // characters gives an empty time. A child missing from the map gets an empty name.
    return {{u"id"_s, doc.value(u"id"_s)},
            {u"source"_s, u"child_journal"_s},
            {u"entry_type"_s, doc.value(u"entry_type"_s)},
            {u"title"_s, label.isEmpty() ? u"יומן ילד"_s : QString(u"יומן ילד: "_s + label)},
            {u"content"_s, content},
            {u"date"_s, doc.value(u"entry_date"_s).toString(created.left(10))},
            {u"time"_s, created.size() >= 16 ? created.mid(11, 5) : QString()},
            {u"child_id"_s, childId},
            {u"child_name"_s, children.value(childId)}};
}

} // namespace

RouteReply incidentReport(RouteRequest &request, Backend &backend)
{
    static const QStringList kTypes{u"medical"_s, u"behavioral"_s, u"safety"_s, u"other"_s};
    static const QStringList kChannels{u"push"_s, u"inapp"_s, u"whatsapp"_s, u"email"_s};
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const QString type = requiredChoice(body, u"incident_type"_s, kTypes, u"סוג אירוע לא תקין."_s);
    const QString description = storedText(requiredText(body, u"description"_s), u"description"_s);
    const std::optional<QJsonObject> child = optionalChild(backend, body, who.daycareId);
    QJsonArray channels;
    // Unknown channels are dropped without an error and repeated ones kept once, so ["push",
    // "push", "fax"] becomes ["push"]. If nothing remains, the report goes to "inapp".
    for (const QJsonValue &channel : body.value(u"channels"_s).toArray()) {
        if (kChannels.contains(channel.toString()) && !channels.contains(channel))
            channels.append(channel);
    }
    if (channels.isEmpty())
        channels.append(u"inapp"_s);
    QJsonObject doc{{u"incident_type"_s, type},
                    {u"description"_s, description},
                    {u"channels"_s, channels},
                    {u"employee_id"_s, who.userId},
                    {u"employee_name"_s, displayName(who.record)}};
    if (child) {
        doc.insert(u"child_id"_s, child->value(u"id"_s));
        doc.insert(u"child_name"_s, childName(*child));
    }
    // The report must be inserted first, because its id goes into the notification. The same
    // object is then reused with `kind` and `report_id` added, so the stored report itself has
    // neither key.
    const qint64 id = insertCallerDocument(backend, kIncidents, who, doc);
    doc.insert(u"kind"_s, u"incident_report"_s);
    doc.insert(u"report_id"_s, id);
    insertCallerDocument(backend, u"manager_notifications"_s, who, doc);
    return RouteReply::ok({{u"success"_s, true}, {u"report_id"_s, id}}, 201);
}

RouteReply unifiedJournal(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    // Both bounds become ISO text, whose alphabetical order is also date order. inRange can
    // therefore compare strings, and both end days are included.
    const QString from = dayParam(request, u"date_from"_s).toString(Qt::ISODate);
    const QString to = dayParam(request, u"date_to"_s).toString(Qt::ISODate);
    // Any other value, or none, lists the oldest first.
    const bool newestFirst = request.query.queryItemValue(u"list_order"_s) == u"newest_first"_s;
    // Names are collected once for the whole daycare, since a care log entry is given its name
    // from here. Children are not filtered by isActiveRecord, so entries about those who are no
    // longer active keep their names.
    QHash<qint64, QString> children;
    for (const QJsonObject &child : backend.store().documents(u"children"_s, who.daycareId))
        children.insert(child.value(u"id"_s).toInteger(), childName(child));
    QList<QJsonObject> entries;
    const auto inRange = [&](const QJsonObject &entry) {
        const QString day = entry.value(u"date"_s).toString();
        return day >= from && day <= to;
    };
    for (const QJsonObject &doc : backend.store().documents(kWorklog, who.daycareId)) {
        if (doc.value(u"employee_id"_s).toInteger() == who.userId) {
            const QJsonObject entry = worklogOut(doc);
            if (inRange(entry))
                entries.append(entry);
        }
    }
    for (const QJsonObject &doc : backend.store().documents(u"journal_entries"_s, who.daycareId)) {
        // The id is matched together with the author type, so an entry by a user of another type
        // with the same number stays out.
        if (doc.value(u"author_type"_s).toString() == userTypeText(who.type)
            && doc.value(u"author_id"_s).toInteger() == who.userId) {
            const QJsonObject entry = careLogOut(doc, children);
            if (inRange(entry))
                entries.append(entry);
        }
    }
    // The key joins date and time, as in "2025-03-0409:15", so text order is time order. An entry
    // without a time comes before the timed ones of its day when the oldest are first, and after
    // them when the newest are. Equal keys keep the order of collection in both directions:
    // worklog entries, then care log entries.
    std::stable_sort(entries.begin(), entries.end(), [newestFirst](const QJsonObject &a, const QJsonObject &b) {
        const QString left = a.value(u"date"_s).toString() + a.value(u"time"_s).toString();
        const QString right = b.value(u"date"_s).toString() + b.value(u"time"_s).toString();
        return newestFirst ? left > right : left < right;
    });
    QJsonArray out;
    for (const QJsonObject &entry : std::as_const(entries))
        out.append(entry);
    return RouteReply::ok({{u"success"_s, true}, {u"entries"_s, out}});
}

RouteReply worklogChildren(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    QJsonArray children;
    // Only the id and the display name are sent, so the rest of the child's record stays out of
    // the reply.
    for (const QJsonObject &child : backend.store().documents(u"children"_s, who.daycareId)) {
        if (isActiveRecord(child))
            children.append(QJsonObject{{u"id"_s, child.value(u"id"_s)}, {u"full_name"_s, childName(child)}});
    }
    return RouteReply::ok({{u"success"_s, true}, {u"children"_s, children}});
}

RouteReply staffWorklog(RouteRequest &request, Backend &backend)
{
    static const QStringList kTypes{u"general"_s, u"incident"_s, u"parent_talk"_s,
                                    u"health"_s,  u"safety"_s,   u"other"_s};
    // A 24-hour time with two-digit hours and optional seconds: "07:30" and "23:59:59" pass,
    // "7:30" and "24:00" do not.
    static const QRegularExpression kTime(u"^([01][0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9])?$"_s);
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const QString type = requiredChoice(body, u"entry_type"_s, kTypes, u"סוג רשומה לא תקין."_s);
    const QString title = storedText(textField(body, u"title"_s), u"title"_s);
    const QString content = storedText(textField(body, u"content"_s), u"content"_s);
    // Either field alone is enough; only an entry with both empty is refused.
    if (title.isEmpty() && content.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"נא למלא לפחות כותרת או תוכן"_s,
                       {{u"params"_s, QJsonArray{u"title"_s, u"content"_s}}});
    const QString today = backend.today().toString(Qt::ISODate);
    QString date = textField(body, u"entry_date"_s);
    if (date.isEmpty())
        date = today;
    // The validity check comes first, so the text comparison with today only decides for real
    // dates in the same fixed-width form. If today is 2025-03-04, that day is accepted and
    // 2025-03-05 is refused.
    if (!QDate::fromString(date, u"yyyy-MM-dd"_s).isValid() || date > today)
        throw ApiError(400, u"rest_invalid_param"_s, u"תאריך לא תקין."_s, {{u"params"_s, QJsonArray{u"entry_date"_s}}});
    QString time = textField(body, u"entry_time"_s);
    // Dropping the first 11 characters, the date and its separator, leaves the time of day. It
    // then passes through the same pattern as a time that was sent.
    if (time.isEmpty())
        time = Backend::formatTime(backend.now()).mid(11);
    if (!kTime.match(time).hasMatch())
        throw ApiError(400, u"rest_invalid_param"_s, u"שעה לא תקינה."_s, {{u"params"_s, QJsonArray{u"entry_time"_s}}});
    QJsonObject doc{{u"employee_id"_s, who.userId},
                    {u"entry_type"_s, type},
                    {u"title"_s, title},
                    {u"content"_s, content},
                    {u"entry_date"_s, date},
                    {u"entry_time"_s, time},
                    {u"created_at"_s, Backend::formatTime(backend.now())}};
    // A label sent with any other type is ignored.
    if (type == u"other"_s)
        doc.insert(u"custom_type_label"_s, storedText(textField(body, u"custom_type_label"_s), u"custom_type_label"_s));
    // The child is looked up before the insert, so an unknown id ends in 404 with nothing stored.
    // The name is saved with the entry, and worklogOut shows it as it was at that moment.
    if (const std::optional<QJsonObject> child = optionalChild(backend, body, who.daycareId)) {
        doc.insert(u"child_id"_s, child->value(u"id"_s));
        doc.insert(u"child_name"_s, childName(*child));
    }
    const qint64 id = backend.store().insert(kWorklog, who.daycareId, doc);
    // The id exists only after the insert. Adding it lets worklogOut build the reply in the same
    // shape the entry has in the unified journal.
    doc.insert(u"id"_s, id);
    return RouteReply::ok({{u"success"_s, true}, {u"entry"_s, worklogOut(doc)}}, 201);
}

} // namespace nuvela::backend::staff_journal
