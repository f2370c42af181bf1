/*
 * Notifications are made on demand: a poll first takes in what the source collections gained since
 * the last poll, writes a queue record for each notification due, and then answers the queue
 * records meant for the caller. The queue, the marks of how far each source was read and the
 * device registrations all live in the store, so the handlers keep nothing between requests. A
 * queue record carries its own audience, either the managers of a daycare or one person, and that
 * is matched against the caller at poll time. The registrations stand apart from the queue: they
 * check the body and then replace the caller's earlier record.
 */
#include "areas/push/push_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"

#include <QJsonArray>
#include <QUrl>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::push {

namespace {

const QString kQueue = u"windows_push_queue"_s;
const QString kChannels = u"wns_channels"_s;
const QString kLiveActivities = u"live_activity_tokens"_s;
const QString kSweeps = u"windows_push_sweeps"_s;
// The audience decides how pushIsFor reads a queue record. Only "managers" is tested for; a record
// with another value is matched by its user_type and user_id.
const QString kAudienceManagers = u"managers"_s;
const QString kAudiencePerson = u"person"_s;

// Serves the source collections as well as the queue. An empty list gives 0, so a source first
// marked while empty counts its later records, from id 1 on, as new.
qint64 pushQueueMaxId(const QList<QJsonObject> &docs)
{
    qint64 top = 0;
    for (const QJsonObject &doc : docs)
        top = std::max(top, doc.value(u"id"_s).toInteger());
    return top;
}

// A notification for the managers of a daycare (its owner and the staff
// members with the manager flag), or for one person.
void pushEnqueue(Backend &backend, qint64 daycareId, QJsonObject audience, const QString &title, const QString &body,
                 QJsonObject data)
{
    // The audience object comes in by value and becomes the queue record itself, so the audience
    // keys and the text end up side by side in one document.
    audience.insert(u"title"_s, storedText(title));
    audience.insert(u"body"_s, storedText(body));
    audience.insert(u"data"_s, withStoredTexts(data));
    audience.insert(u"created_at"_s, Backend::formatTime(backend.now()));
    backend.store().insert(kQueue, daycareId, audience);
}

QJsonObject pushToManagers()
{
    return {{u"audience"_s, kAudienceManagers}};
}

// The type has to be spelled as userTypeText spells it, because pushIsFor compares the two as
// text.
QJsonObject pushToPerson(const QString &userType, qint64 userId)
{
    return {{u"audience"_s, kAudiencePerson}, {u"user_type"_s, userType}, {u"user_id"_s, userId}};
}

QString pushNameIn(const QJsonObject &doc)
{
    // A missing name and one of spaces alone both fall back to the general Hebrew word for a staff
    // member, so that the sentences built around the name still read whole.
    const QString name = doc.value(u"employee_name"_s).toString().trimmed();
    return name.isEmpty() ? u"איש/ת צוות"_s : name;
}

// The title and the body of a notification the managers were sent.
std::pair<QString, QString> pushManagerText(const QJsonObject &doc)
{
    // The texts differ by kind, and each kind draws on its own fields: the schedule kinds on the
    // date, the signed hours on the period, the message and the dispute on the content.
    const QString kind = doc.value(u"kind"_s).toString();
    const QString name = pushNameIn(doc);
    const QString date = doc.value(u"date"_s).toString();
    if (kind == u"schedule_change_request"_s)
        return {u"בקשת שינוי סידור"_s,
                name + u" נכנס/ה למשמרת שאינה בסידור העבודה ("_s + date + u") וממתין/ה לאישור."_s};
    if (kind == u"clock_in_possible_mistake"_s)
        return {u"כניסה מחוץ לסידור"_s, name + u" דיווח/ה כניסה ביום שאינו בסידור העבודה ("_s + date + u")."_s};
    if (kind == u"understaffed_departure_request"_s || kind == u"understaffed_departure"_s)
        return {u"יציאה בחוסר תקן"_s, name + u" דיווח/ה יציאה שמשאירה את הכיתה בחוסר תקן."_s};
    if (kind == u"staff_message"_s)
        return {u"הודעה מ"_s + name, doc.value(u"content"_s).toString()};
    if (kind == u"incident_report"_s)
        return {u"דיווח אירוע"_s, name + u" דיווח/ה על אירוע."_s};
    if (kind == u"work_hours_employee_signed"_s)
        return {u"אישור שעות"_s, name + u" אישר/ה את דוח השעות "_s + doc.value(u"period"_s).toString() + u'.'};
    if (kind == u"monthly_report_disputed"_s)
        return {u"ערעור על דוח חודשי"_s, name + u": "_s + doc.value(u"content"_s).toString()};
    if (kind == u"hardened_attendance"_s)
        return {u"דיווח נוכחות מאומת"_s, name + u" שלח/ה דיווח נוכחות עם צילום."_s};
    // A kind without a text of its own still notifies the managers, under a general title with the
    // staff member's name as the body.
    return {u"התראה להנהלה"_s, name};
}

// Takes in what was recorded since the last pushSweep of each source: the
// managers' notifications, the messages to parents and to the management,
// and the staff members' internal messages. The first pushSweep only marks
// where the sources stand, so the history of the demo data is not sent.
void pushSweep(Backend &backend)
{
    // Where each source stood at the last pushSweep, kept with the data (a
    // reset of the data starts the marks again).
    const QList<QJsonObject> marks = backend.store().documents(kSweeps);
    // Moves the mark of one source to its highest id and returns where the mark stood before; the
    // caller queues only ids above that. With a mark of 7 and records up to 10, it stores 10 and
    // returns 7, so 8, 9 and 10 are queued once. Ask for each source once in a sweep: `marks` was
    // read beforehand and does not show the moves made here.
    const auto since = [&backend, &marks](const QString &collection, const QList<QJsonObject> &docs) {
        const qint64 top = pushQueueMaxId(docs);
        for (const QJsonObject &mark : marks) {
            if (mark.value(u"collection"_s).toString() != collection)
                continue;
            // The marks are compared for difference, not for growth, so a mark also goes down when
            // the newest records were removed: with a mark of 10 and a highest id of 9, it becomes
            // 9.
            const qint64 from = mark.value(u"last_id"_s).toInteger();
            // A source that has not moved keeps its mark as stored.
            if (top != from) {
                QJsonObject moved = mark;
                moved.insert(u"last_id"_s, top);
                backend.store().update(kSweeps, mark.value(u"id"_s).toInteger(), moved);
            }
            return from;
        }
        // The first sight of a source returns its highest id, so no record passes the "newer than"
        // test and nothing is queued. The mark is stored under daycare 0 because it covers the
        // records of every daycare together.
        backend.store().insert(kSweeps, 0, {{u"collection"_s, collection}, {u"last_id"_s, top}});
        return top;
    };

    // The sources are read across all daycares, whoever is polling, so each queued notification
    // takes its daycare from its record and not from the caller. The mark and the loop use the
    // same list; reading the collection again for the loop could queue a record that the mark does
    // not cover, and the next sweep would queue it a second time.
    const QList<QJsonObject> notes = backend.store().documents(u"manager_notifications"_s);
    const qint64 notesFrom = since(u"manager_notifications"_s, notes);
    for (const QJsonObject &doc : notes) {
        if (doc.value(u"id"_s).toInteger() <= notesFrom)
            continue;
        const auto [title, body] = pushManagerText(doc);
        // Only a staff member's message gets a type of its own; the other kinds share one type and
        // are told apart by `kind`.
        QJsonObject data{
            {u"type"_s,
             doc.value(u"kind"_s).toString() == u"staff_message"_s ? u"employee_message"_s : u"manager_notification"_s},
            {u"kind"_s, doc.value(u"kind"_s)},
            {u"notification_id"_s, doc.value(u"id"_s)}};
        pushEnqueue(backend, doc.value(u"daycare_id"_s).toInteger(), pushToManagers(), title, body, data);
    }

    const QList<QJsonObject> messages = backend.store().documents(u"messages"_s);
    const qint64 messagesFrom = since(u"messages"_s, messages);
    for (const QJsonObject &doc : messages) {
        if (doc.value(u"id"_s).toInteger() <= messagesFrom)
            continue;
        // Messages to a parent go to that person, those to the manager or the owner go to all
        // managers of the daycare, and other recipient types queue nothing.
        const QString to = doc.value(u"recipient_type"_s).toString();
        const QString subject = doc.value(u"subject"_s).toString();
        const QString sender = doc.value(u"sender_name"_s).toString();
        const QString title = subject.isEmpty() ? u"הודעה חדשה מ"_s + sender : subject;
        const qint64 daycareId = doc.value(u"daycare_id"_s).toInteger();
        if (to == u"parent"_s) {
            // Read through a variant so that an id kept as text works too: "12" gives 12 here,
            // where toInteger() would give 0. A missing or unreadable id becomes 0 and queues
            // nothing.
            const qint64 parentId = doc.value(u"recipient_id"_s).toVariant().toLongLong();
            if (parentId > 0)
                pushEnqueue(backend, daycareId, pushToPerson(u"parent"_s, parentId), title,
                            doc.value(u"body"_s).toString(),
                            {{u"type"_s, u"manager_message"_s}, {u"message_id"_s, doc.value(u"id"_s)}});
        } else if (to == u"manager"_s || to == u"owner"_s) {
            pushEnqueue(backend, daycareId, pushToManagers(), title, doc.value(u"body"_s).toString(),
                        {{u"type"_s, u"parent_message"_s}, {u"message_id"_s, doc.value(u"id"_s)}});
        }
    }

    const QList<QJsonObject> internal = backend.store().documents(u"internal_messages"_s);
    const qint64 internalFrom = since(u"internal_messages"_s, internal);
    for (const QJsonObject &doc : internal) {
        // A staff member's own messages are left out, since `employee_id` names the person to
        // notify and would send the message back to the staff side.
        if (doc.value(u"id"_s).toInteger() <= internalFrom || doc.value(u"sender_type"_s) == u"employee"_s)
            continue;
        const qint64 employeeId = doc.value(u"employee_id"_s).toInteger();
        if (employeeId <= 0)
            continue;
        const QString subject = doc.value(u"subject"_s).toString();
        pushEnqueue(backend, doc.value(u"daycare_id"_s).toInteger(), pushToPerson(u"employee"_s, employeeId),
                    subject.isEmpty() ? u"הודעה מההנהלה"_s : subject, doc.value(u"content"_s).toString(),
                    {{u"type"_s, u"internal_message"_s}, {u"message_id"_s, doc.value(u"id"_s)}});
    }
}

bool pushIsFor(const QJsonObject &item, const Caller &who)
{
    // Who counts as a manager is judged from the caller's record at the poll, not when the
    // notification was queued. The daycare is not looked at here; pollWindows compares it before
    // asking.
    if (item.value(u"audience"_s) == kAudienceManagers)
        return who.type == UserType::Owner || (who.type == UserType::Employee && isManagerRecord(who.record));
    // Both the type and the id must match, because a parent and a staff member may carry the same
    // number.
    return item.value(u"user_type"_s).toString() == userTypeText(who.type)
        && item.value(u"user_id"_s).toInteger() == who.userId;
}

} // namespace

RouteReply pollWindows(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    // Without `since_id` the poll starts from 0 and answers the caller's whole queue. Text that is
    // no number, a number too large for 64 bits and a negative one are all refused with 400.
    const QString sinceText = request.query.queryItemValue(u"since_id"_s);
    bool ok = true;
    const qint64 since = sinceText.isEmpty() ? 0 : sinceText.toLongLong(&ok);
    if (!ok || since < 0)
        throw ApiError(400, u"rest_invalid_param"_s, u"since_id חייב להיות מספר שלם אי־שלילי."_s,
                       {{u"params"_s, QJsonArray{u"since_id"_s}}});
    // The sweep has to run before the queue is read, or what it has just queued would wait for the
    // next poll.
    pushSweep(backend);
    const QList<QJsonObject> queue = backend.store().documents(kQueue);
    QList<QJsonObject> mine;
    for (const QJsonObject &item : queue) {
        if (item.value(u"id"_s).toInteger() > since && item.value(u"daycare_id"_s).toInteger() == who.daycareId
            && pushIsFor(item, who))
            mine.append(item);
    }
    // The order the store returns is not relied on; sorting by id gives the oldest first.
    std::sort(mine.begin(), mine.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"id"_s).toInteger() < b.value(u"id"_s).toInteger();
    });
    QJsonArray out;
    for (const QJsonObject &item : std::as_const(mine)) {
        out.append(QJsonObject{{u"id"_s, item.value(u"id"_s)},
                               {u"title"_s, item.value(u"title"_s)},
                               {u"body"_s, item.value(u"body"_s)},
                               {u"data"_s, item.value(u"data"_s)}});
    }
    // The id answered is the highest of the whole queue, not of the caller's own items, so the
    // next poll passes over other people's records: if the caller's last item is 12 and the queue
    // stands at 20, it answers 20. It never falls below the `since_id` that was sent.
    return RouteReply::ok({{u"notifications"_s, out}, {u"last_id"_s, std::max(since, pushQueueMaxId(queue))}});
}

RouteReply registerWns(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const QString uri = requiredText(body, u"channel_uri"_s);
    // Strict mode keeps QUrl from repairing a malformed address, so the check below judges the
    // text as it was sent.
    const QUrl url(uri, QUrl::StrictMode);
    if (uri.size() > kMaxStoredText || !url.isValid() || url.scheme() != u"https"_s || url.host().isEmpty())
        throw ApiError(400, u"rest_invalid_param"_s, u"כתובת הערוץ אינה תקינה."_s,
                       {{u"params"_s, QJsonArray{u"channel_uri"_s}}});
    // The expiry may be left out, but one that is given must read as an ISO date and time.
    const QString expires = storedTextField(body, u"expires_at"_s);
    if (!expires.isEmpty() && !QDateTime::fromString(expires, Qt::ISODateWithMs).isValid())
        throw ApiError(400, u"rest_invalid_param"_s, u"מועד התפוגה אינו תקין."_s,
                       {{u"params"_s, QJsonArray{u"expires_at"_s}}});
    const QString deviceType = storedTextField(body, u"device_type"_s, u"windows"_s);
    const Caller &who = request.who();
    // A caller keeps one channel, so the earlier ones go before the new one is stored. This comes
    // after all the checks, so a refused request leaves the old channel in place.
    for (QJsonObject channel : callerDocuments(backend, kChannels, who)) {
        backend.store().remove(kChannels, channel.value(u"id"_s).toInteger());
    }
    insertCallerDocument(backend, kChannels, who,
                         {{u"channel_uri"_s, uri}, {u"expires_at"_s, expires}, {u"device_type"_s, deviceType}});
    return RouteReply::ok({{u"success"_s, true}});
}

RouteReply registerLiveActivity(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const QString activityId = storedText(requiredText(body, u"activity_id"_s), u"activity_id"_s);
    const QString eventType = storedText(requiredText(body, u"event_type"_s), u"event_type"_s);
    const QString pushToken = storedText(requiredText(body, u"push_token"_s), u"push_token"_s);
    const QString kind = storedTextField(body, u"push_token_kind"_s, u"update"_s);
    const Caller &who = request.who();
    // A caller may have several live activities, with one record for each `activity_id`;
    // registering the same activity again replaces its token and leaves the others. The id
    // compared is the result of storedText, the same form that earlier registrations saved.
    for (QJsonObject token : callerDocuments(backend, kLiveActivities, who)) {
        if (token.value(u"activity_id"_s).toString() == activityId)
            backend.store().remove(kLiveActivities, token.value(u"id"_s).toInteger());
    }
    insertCallerDocument(backend, kLiveActivities, who,
                         {{u"activity_id"_s, activityId},
                          {u"event_type"_s, eventType},
                          {u"push_token"_s, pushToken},
                          {u"push_token_kind"_s, kind}});
    return RouteReply::ok({{u"success"_s, true}});
}

QJsonObject queueForTest(Backend &backend, const QJsonObject &body)
{
    // Writes straight to the queue without a sweep, so the notification is there for the next
    // poll. The daycare is 1 when the body names none, and any audience but "managers" is taken as
    // one person.
    const qint64 daycareId = body.value(u"daycare_id"_s).toInteger(1);
    const QJsonObject audience = body.value(u"audience"_s) == kAudienceManagers
        ? pushToManagers()
        : pushToPerson(body.value(u"user_type"_s).toString(), body.value(u"user_id"_s).toInteger());
    pushEnqueue(backend, daycareId, audience, body.value(u"title"_s).toString(), body.value(u"body"_s).toString(),
                body.value(u"data"_s).toObject());
    return {{u"success"_s, true}, {u"last_id"_s, pushQueueMaxId(backend.store().documents(kQueue))}};
}

} // namespace nuvela::backend::push
