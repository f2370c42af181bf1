/*
 * Records a daycare's emergencies and spreads the word about them. Each handler first puts the
 * caller through mayRaise, then builds one row stamped with the backend's clock, inserts it under
 * the caller's daycare and answers with the new row's id. Only the broadcast goes further: once
 * its own row is stored, deliverBroadcast writes one message to the parents and one internal
 * message per active staff member. Refusals are thrown before the first insert, so a refused call
 * leaves no row behind.
 */
#include "areas/owner/emergency_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::emergency {

namespace {

// Judges by the caller's type and, for staff members and tablets, by the manager mark in their own
// record as well. A type without a case of its own ends at the last return and is refused, just as
// a parent is.
bool mayRaise(const Caller &caller)
{
    switch (caller.type) {
    case UserType::Owner:
        return true;
    case UserType::Employee:
        return isManagerRecord(caller.record);
    case UserType::Tablet:
        return isManagerTablet(caller.record);
    case UserType::SupportAdmin:
        // The rows are filed under caller.daycareId, so a support administrator counts only while
        // acting for a daycare.
        return caller.actingForDaycare;
    case UserType::Parent:
        break;
    }
    return false;
}

// The emergency message as the daycare's parents read it (a message to all
// parents) and as each active staff member reads it (an internal message),
// the sender left out.
void deliverBroadcast(Backend &backend, const Caller &caller, const QString &location, const QString &now)
{
    const QJsonObject daycare = daycareOf(backend, caller.daycareId);
    const QString daycareName = daycare.value(u"name"_s).toString().trimmed();
    QString sender = displayName(caller.record).trimmed();
    // A display name of nothing but spaces counts as missing after the trim. The daycare's name
    // then stands in, and a general text for the management when that is blank too, so readers
    // always see some sender.
    if (sender.isEmpty())
        sender = daycareName.isEmpty() ? u"הנהלת המעון"_s : daycareName;
    const QString title = u"🚨 הודעת חירום מהמעון"_s;
    QString content = (daycareName.isEmpty() ? u"הנהלת המעון"_s : u"הנהלת "_s + daycareName)
        + u" שלחה הודעת חירום. נא להישאר זמינים בטלפון ולעקוב אחר העדכונים מהמעון."_s;
    // Added to the shared text before either kind of message is written, so parents and staff read
    // the same location.
    if (!location.isEmpty())
        content += u"\nמיקום: "_s + location;
    // One row addresses the parents as a group, unlike the staff below, who get a row each with an
    // is_read of its own.
    backend.store().insert(u"messages"_s, caller.daycareId,
                           {{u"title"_s, title},
                            {u"content"_s, content},
                            {u"sender_type"_s, userTypeText(caller.type)},
                            {u"sender_name"_s, sender},
                            {u"recipient_type"_s, u"parents"_s},
                            {u"message_type"_s, u"emergency"_s},
                            {u"created_at"_s, now},
                            {u"is_read"_s, 0}});
    for (const QJsonObject &staff : backend.store().documents(u"employees"_s, caller.daycareId)) {
        const qint64 staffId = staff.value(u"id"_s).toInteger();
        // The caller's id is compared with staff ids only when the caller is an employee. An owner
        // whose userId is 7 does not keep staff member 7 from getting the message, while employee
        // 7 gets no copy of their own broadcast.
        if (!isActiveRecord(staff) || (caller.type == UserType::Employee && staffId == caller.userId))
            continue;
        backend.store().insert(u"internal_messages"_s, caller.daycareId,
                               {{u"employee_id"_s, staffId},
                                {u"subject"_s, title},
                                {u"content"_s, content},
                                {u"sender_type"_s, userTypeText(caller.type)},
                                {u"sender_id"_s, caller.userId},
                                {u"sender_name"_s, sender},
                                {u"is_read"_s, 0},
                                {u"created_at"_s, now}});
    }
}

} // namespace

// Only the alert row is written here; no message goes to parents or staff, which is what
// sendBroadcast does.
RouteReply triggerPanic(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    if (!mayRaise(caller))
        throw roleRefusal(u"אין הרשאה לשלוח התראת חירום"_s, u"forbidden"_s);
    QJsonObject alert{{u"raised_by_type"_s, userTypeText(caller.type)},
                      {u"raised_by_id"_s, caller.userId},
                      {u"created_at"_s, Backend::formatTime(backend.now())}};
    const qint64 id = backend.store().insert(u"emergency_alerts"_s, caller.daycareId, alert);
    return RouteReply::ok({{u"ok"_s, true}, {u"alert_id"_s, id}});
}

RouteReply sendBroadcast(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    if (!mayRaise(caller))
        throw roleRefusal(u"אין הרשאה לשלוח הודעת חירום"_s, u"forbidden"_s);
    const QJsonObject body = request.bodyObject();
    QJsonObject row{{u"sent_by_type"_s, userTypeText(caller.type)},
                    {u"sent_by_id"_s, caller.userId},
                    {u"created_at"_s, Backend::formatTime(backend.now())}};
    const QString location = storedTextField(body, u"location"_s);
    // Without a location the key is left out of the row altogether rather than stored as an empty
    // text.
    if (!location.isEmpty())
        row.insert(u"location"_s, location);
    const qint64 id = backend.store().insert(u"emergency_broadcasts"_s, caller.daycareId, row);
    // The time is read back from the row instead of asking the clock again, so the broadcast and
    // its messages carry the same created_at.
    deliverBroadcast(backend, caller, location, row.value(u"created_at"_s).toString());
    return RouteReply::ok({{u"success"_s, true}, {u"broadcast_id"_s, id}});
}

RouteReply logIncident(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    if (!mayRaise(caller))
        throw roleRefusal(u"אין הרשאה לתעד אירוע חירום"_s, u"forbidden"_s);
    const QJsonObject body = request.bodyObject();
    const QString type = storedTextField(body, u"type"_s);
    const QString description = storedTextField(body, u"description"_s);
    // Both texts are checked before the row is built, so an incident is stored with a type and a
    // description or not at all.
    if (type.isEmpty() || description.isEmpty())
        throw ApiError(400, u"missing_fields"_s, u"חסרים סוג האירוע או תיאורו"_s);
    QJsonObject row{{u"type"_s, type},
                    {u"description"_s, description},
                    {u"severity"_s, storedTextField(body, u"severity"_s, u"high"_s)},
                    {u"reported_by_type"_s, userTypeText(caller.type)},
                    {u"reported_by_id"_s, caller.userId},
                    {u"created_at"_s, Backend::formatTime(backend.now())}};
    for (const QString &key : {u"location_lat"_s, u"location_lng"_s}) {
        // A coordinate is kept only when it came as a JSON number: 32.1 is stored, the text "32.1"
        // is passed over without an error. Each is judged by itself, so one may be stored without
        // the other.
        if (body.value(key).isDouble())
            row.insert(key, body.value(key).toDouble());
    }
    const QString url = storedTextField(body, u"location_url"_s);
    if (!url.isEmpty())
        row.insert(u"location_url"_s, url);
    const qint64 id = backend.store().insert(u"emergency_incidents"_s, caller.daycareId, row);
    return RouteReply::ok({{u"success"_s, true}, {u"incident_id"_s, id}});
}

} // namespace nuvela::backend::emergency
