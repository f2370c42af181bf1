/*
 * Serves the staff journal from two collections of the store, the work log's entries and the
 * manager's notes, both read and written under the caller's daycare. Handlers that are given an
 * `employee_id` have owner_staff_records check that staff member before they touch the journal.
 * The body's fields are checked next and the store is written last, so a refused request leaves
 * nothing behind. Refusals are thrown as ApiError, while finished requests go back through
 * success(). Both lists share one ordering by `created_at`, and the work log adds the staff
 * clock's days after its own entries.
 */
#include "areas/owner_staff/owner_journal_handlers.h"

#include "areas/owner_staff/owner_staff_records_handlers.h"
#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QTime>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::owner_journal {

namespace {

const QString kWorklog = u"staff_worklog"_s;
const QString kNotes = u"employee_manager_notes"_s;
// The first key doubles as the type of an entry sent without one.
const QStringList kEntryTypes{u"general"_s, u"incident"_s, u"parent_talk"_s, u"health"_s, u"safety"_s, u"other"_s};
// An incident report's severity (with the older keys), whom its notice is
// for and over which channels.
const QStringList kSeverities{u"info"_s, u"notice"_s, u"warning"_s, u"urgent"_s, u"low"_s, u"medium"_s, u"critical"_s};
const QStringList kNotifyTargets{u"parents"_s, u"employees"_s, u"service_contacts"_s, u"all_app_users"_s};
const QStringList kNotifyChannels{u"push"_s, u"sms"_s, u"whatsapp"_s, u"email"_s, u"inapp"_s};

// `body` is taken by value, so the flag is added to a copy; handlers that created something pass
// 201 as the status.
RouteReply success(QJsonObject body = {}, int status = 200)
{
    body.insert(u"success"_s, true);
    return RouteReply::ok(body, status);
}

// Text that is not a whole number, the empty text included, gives 0. Callers must treat 0 as "no
// usable id", not as a record's id.
qint64 idOfText(const QString &text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok ? id : 0;
}

// Trimming matters when one of the names is missing: a first name "Noa" without a last name gives
// "Noa", not "Noa " with the joining space.
QString childName(const QJsonObject &child)
{
    return QString(child.value(u"first_name"_s).toString() + u" "_s + child.value(u"last_name"_s).toString()).trimmed();
}

// Flags may come as a JSON boolean, a number or a text. Of the texts only "1" and "true" mean yes,
// in exactly that spelling; null or a missing value reads as an empty text and so means no.
bool isYes(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toInt() != 0;
    return value.toString() == u"1" || value.toString() == u"true";
}

// The documents newest first by the creation time, then by id.
QJsonArray newestFirstArray(QList<QJsonObject> docs)
{
    // Times are compared as text. That gives the order in time for work log entries because they
    // are written as "yyyy-MM-dd HH:mm:ss", largest unit first and zero-padded. Entries of the
    // same second fall back to the higher id first.
    std::stable_sort(docs.begin(), docs.end(), [](const QJsonObject &a, const QJsonObject &b) {
        const QString ta = a.value(u"created_at"_s).toString(), tb = b.value(u"created_at"_s).toString();
        if (ta != tb)
            return ta > tb;
        return a.value(u"id"_s).toInteger() > b.value(u"id"_s).toInteger();
    });
    QJsonArray out;
    for (const QJsonObject &doc : std::as_const(docs))
        out.append(doc);
    return out;
}

// Built here but thrown by the caller; `params` names the refused field in a list of one.
ApiError invalidParam(const QString &param, const QString &message)
{
    return ApiError(400, u"rest_invalid_param"_s, message, {{u"params"_s, QJsonArray{param}}});
}

// The keys of `list`, each one of `allowed` and kept once, in the order sent.
QJsonArray chosenKeys(const QJsonValue &list, const QStringList &allowed, const QString &param)
{
    // A missing or null list passes as an empty one, so whether a choice is required stays with
    // the caller; another kind of value is refused.
    if (!list.isUndefined() && !list.isNull() && !list.isArray())
        throw invalidParam(param, u"רשימת נמענים לא תקינה."_s);
    QStringList keys;
    // One unknown key refuses the whole list instead of being dropped. An item that is not text
    // reads as empty and is refused too, since no allowed list holds an empty key. ["sms", "push",
    // "sms"] comes out as ["sms", "push"].
    for (const QJsonValue &item : list.toArray()) {
        const QString key = item.toString();
        if (!allowed.contains(key))
            throw invalidParam(param, u"רשימת נמענים לא תקינה."_s);
        if (!keys.contains(key))
            keys.append(key);
    }
    return QJsonArray::fromStringList(keys);
}

// The severity and the notice asked for an incident report, laid over the
// stored entry. The notice is recorded for the backend's sender; the local
// backend sends nothing.
void applyIncidentFields(const QJsonObject &body, QJsonObject &doc)
{
    // `doc` is changed as the checks go along, so a throw further down can leave it half filled.
    // That does no harm as long as the caller stores it only after this returns.
    const QJsonValue severity = body.value(u"severity"_s);
    if (!severity.isUndefined() && !severity.isNull()) {
        if (!kSeverities.contains(severity.toString()))
            throw invalidParam(u"severity"_s, u"דרגת חומרה לא תקינה."_s);
        doc.insert(u"severity"_s, severity.toString());
    }
    const QJsonValue notify = body.value(u"notify"_s);
    if (notify.isUndefined() || notify.isNull())
        return;
    if (!notify.isObject())
        throw invalidParam(u"notify"_s, u"רשימת נמענים לא תקינה."_s);
    // Both lists are checked before either is used, so an unknown channel is refused even when no
    // target was chosen.
    const QJsonArray targets = chosenKeys(notify.toObject().value(u"targets"_s), kNotifyTargets, u"notify"_s);
    const QJsonArray channels = chosenKeys(notify.toObject().value(u"channels"_s), kNotifyChannels, u"notify"_s);
    // Without targets there is no notice to record: chosen channels are dropped and the entry gets
    // none of the three `notify_` fields.
    if (targets.isEmpty())
        return;
    if (channels.isEmpty())
        throw invalidParam(u"notify"_s, u"נבחרו נמענים — יש לסמן לפחות ערוץ אחד."_s);
    doc.insert(u"notify_targets"_s, targets);
    doc.insert(u"notify_channels"_s, channels);
    doc.insert(u"notify_status"_s, u"recorded"_s);
}

} // namespace

RouteReply workLog(RouteRequest &request, Backend &backend)
{
    const QDate start = dayParam(request, u"start_date"_s);
    const QDate end = dayParam(request, u"end_date"_s);
    const QString staffText = request.query.queryItemValue(u"employee_id"_s);
    // Whether a filter was asked for is decided by the text, not by the parsed id. An
    // `employee_id` such as "abc" parses to 0 and still goes to staffMember(), instead of being
    // mistaken for a request about the whole staff.
    const qint64 staffId = staffText.isEmpty() ? 0 : idOfText(staffText);
    if (!staffText.isEmpty())
        owner_staff_records::staffMember(backend, staffId, request.who().daycareId);
    QList<QJsonObject> chosen;
    for (const QJsonObject &doc : backend.store().documents(kWorklog, request.who().daycareId)) {
        if (staffId > 0 && doc.value(u"employee_id"_s).toInteger() != staffId)
            continue;
        // Both ends of the range are included, so equal start and end dates give that one day. An
        // entry whose stored date cannot be read is left out.
        const QDate day = QDate::fromString(doc.value(u"entry_date"_s).toString(), u"yyyy-MM-dd"_s);
        if (!day.isValid() || day < start || day > end)
            continue;
        chosen.append(doc);
    }
    // Only the journal's entries are sorted here; the clock's days are appended afterwards in the
    // order workDays() gives them.
    QJsonArray out = newestFirstArray(std::move(chosen));
    // The days of the staff clock follow the journal's entries.
    for (const QJsonValue &day : owner_staff_records::workDays(backend, request.who().daycareId, start, end, staffId))
        out.append(day);
    return success({{u"entries"_s, out}});
}

RouteReply addWorkLogEntry(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const qint64 daycareId = request.who().daycareId;
    const qint64 staffId = requiredId(body, u"employee_id"_s);
    owner_staff_records::staffMember(backend, staffId, daycareId);
    const QString type = textField(body, u"type"_s).isEmpty() ? u"general"_s : textField(body, u"type"_s);
    if (!kEntryTypes.contains(type))
        throw ApiError(400, u"rest_invalid_param"_s, u"סוג רשומה לא תקין."_s, {{u"params"_s, QJsonArray{u"type"_s}}});
    const QString title = storedText(textField(body, u"title"_s), u"title"_s);
    const QString content = storedText(textField(body, u"content"_s), u"content"_s);
    // Either of the two is enough, so a title alone makes a valid entry.
    if (title.isEmpty() && content.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"נא למלא כותרת או תוכן."_s,
                       {{u"params"_s, QJsonArray{u"content"_s}}});
    const QDateTime now = QDateTime::fromSecsSinceEpoch(backend.now());
    // A date or time that is missing or not in the expected form is not refused: each falls back
    // by itself to the backend's present day or time.
    QDate day = QDate::fromString(textField(body, u"date"_s), u"yyyy-MM-dd"_s);
    if (!day.isValid())
        day = now.date();
    QTime time = QTime::fromString(textField(body, u"time"_s), u"HH:mm:ss"_s);
    if (!time.isValid())
        time = now.time();
    // `created_at` is put together from the entry's own day and time, not from the moment of
    // saving. An entry added later for 2024-03-05 at 08:15:00 gets "2024-03-05 08:15:00" and so
    // takes its place among that day's entries in the list. The author comes from the session, not
    // from the body.
    QJsonObject doc{{u"employee_id"_s, staffId},
                    {u"entry_type"_s, type},
                    {u"title"_s, title},
                    {u"content"_s, content},
                    {u"entry_date"_s, day.toString(u"yyyy-MM-dd"_s)},
                    {u"entry_time"_s, time.toString(u"HH:mm:ss"_s)},
                    {u"created_at"_s, QString(day.toString(u"yyyy-MM-dd"_s) + u" "_s + time.toString(u"HH:mm:ss"_s))},
                    {u"share_with_supervisor"_s, isYes(body.value(u"share_with_supervisor"_s)) ? 1 : 0},
                    {u"author_type"_s, userTypeText(request.who().type)},
                    {u"author_id"_s, request.who().userId}};
    applyIncidentFields(body, doc);
    // The child is looked up within the caller's daycare, and its name is copied into the entry,
    // so the entry keeps the name as it was when written.
    const QJsonValue child = body.value(u"child_id"_s);
    if (!child.isUndefined() && !child.isNull()) {
        const qint64 childId = requiredId(body, u"child_id"_s);
        const std::optional<QJsonObject> record = backend.store().document(u"children"_s, childId, daycareId);
        if (!record)
            throw ApiError(404, u"not_found"_s, u"הילד לא נמצא במעון."_s);
        doc.insert(u"child_id"_s, childId);
        doc.insert(u"child_name"_s, childName(*record));
    }
    const qint64 id = backend.store().insert(kWorklog, daycareId, doc);
    return success({{u"entry_id"_s, id}}, 201);
}

RouteReply managerNotes(RouteRequest &request, Backend &backend)
{
    // A missing and an unreadable id both come out as 0 and get the same answer, since notes are
    // listed for one staff member only.
    const qint64 staffId = idOfText(request.query.queryItemValue(u"employee_id"_s));
    if (staffId <= 0)
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר מזהה עובד."_s,
                       {{u"params"_s, QJsonArray{u"employee_id"_s}}});
    owner_staff_records::staffMember(backend, staffId, request.who().daycareId);
    // A search of nothing but spaces becomes empty and filters nothing. Archived notes are listed
    // along with the others, told apart by `is_archived`.
    const QString search = request.query.queryItemValue(u"search"_s).trimmed();
    QList<QJsonObject> chosen;
    for (const QJsonObject &doc : backend.store().documents(kNotes, request.who().daycareId)) {
        if (doc.value(u"employee_id"_s).toInteger() != staffId)
            continue;
        if (!search.isEmpty() && !doc.value(u"body"_s).toString().contains(search, Qt::CaseInsensitive))
            continue;
        chosen.append(doc);
    }
    return success({{u"notes"_s, newestFirstArray(std::move(chosen))}});
}

RouteReply addManagerNote(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const qint64 staffId = requiredId(body, u"employee_id"_s);
    owner_staff_records::staffMember(backend, staffId, request.who().daycareId);
    const QString text = storedText(requiredText(body, u"body"_s), u"body"_s);
    QJsonObject doc{{u"employee_id"_s, staffId},
                    {u"body"_s, text},
                    {u"is_archived"_s, 0},
                    {u"author_id"_s, request.who().userId},
                    {u"created_at"_s, Backend::formatTime(backend.now())}};
    const qint64 id = backend.store().insert(kNotes, request.who().daycareId, doc);
    // The id is known only after the insert, so it is added to the copy that goes into the reply.
    doc.insert(u"id"_s, id);
    return success({{u"note"_s, doc}}, 201);
}

RouteReply patchManagerNote(RouteRequest &request, Backend &backend)
{
    const qint64 id = request.idParam();
    std::optional<QJsonObject> doc = backend.store().document(kNotes, id, request.who().daycareId);
    if (!doc)
        throw ApiError(404, u"not_found"_s, u"ההערה לא נמצאה."_s);
    const QJsonObject body = request.bodyObject();
    // An absent flag has to be refused: read as a value it would mean no, and an empty body would
    // restore an archived note.
    if (!body.contains(u"is_archived"_s))
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר שדה לעדכון."_s,
                       {{u"params"_s, QJsonArray{u"is_archived"_s}}});
    // The flag is the only thing changed; the note is written back with its text, author and time
    // as stored.
    doc->insert(u"is_archived"_s, isYes(body.value(u"is_archived"_s)) ? 1 : 0);
    backend.store().update(kNotes, id, *doc);
    return success({{u"note"_s, *doc}});
}

} // namespace nuvela::backend::owner_journal
