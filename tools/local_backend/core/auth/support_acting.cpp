/*
 * Lets a support administrator act for one daycare for a limited time and keeps an audit trail of
 * it. Beginning stores a row with a random acting id, and records made meanwhile can carry that id
 * as a stamp. Ending, whether asked for, by expiry or by a new beginning, takes one path: the row
 * goes, what carries the stamp is stopped, and a line is written. No timer runs here, so expiry
 * takes effect when the acting is next looked up from its own session.
 */
#include "core/auth/support_acting.h"

#include "core/auth/session_tokens.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/route_table.h"

#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

namespace {

const QString kAudit = u"support_audit_log"_s;
const QString kActing = u"support_assumes"_s;

// One row per administrator is enough to look for, as beginning a new acting ends the earlier one
// first.
std::optional<QJsonObject> actingOf(Backend &backend, qint64 adminId)
{
    for (const QJsonObject &doc : backend.store().documents(kActing)) {
        if (doc.value(u"admin_id"_s).toInteger() == adminId)
            return doc;
    }
    return std::nullopt;
}

// Stops what was made while acting: a kiosk tablet is disconnected (its
// code was shown to the administrator only; the owner makes the daycare's
// own), and the sessions of tablets and staff members made then end (their
// people sign in again with their own codes).
void stopWhatWasMade(Backend &backend, const QJsonObject &acting)
{
    const QString actingId = acting.value(u"acting_id"_s).toString();
    const qint64 daycareId = acting.value(u"daycare_id"_s).toInteger();
    // A record without a stamp reads as an empty text, so an empty acting id would match every
    // unstamped tablet and staff member of the daycare.
    if (actingId.isEmpty())
        return;
    const QString tablets = backend.settings().collectionFor(UserType::Tablet);
    // Each tablet is taken as a copy because it is edited before being written back. Its sessions
    // are ended as well as the flag being cleared, so tokens already handed out stop too.
    for (QJsonObject tablet : backend.store().documents(tablets, daycareId)) {
        if (tablet.value(kMadeWhileActing).toString() != actingId)
            continue;
        const qint64 id = tablet.value(u"id"_s).toInteger();
        tablet.insert(u"is_active"_s, 0);
        tablet.insert(u"updated_at"_s, Backend::formatTime(backend.now()));
        backend.store().update(tablets, id, tablet);
        backend.tokens().endSessionsOf(UserType::Tablet, id);
    }
    const QString staff = backend.settings().collectionFor(UserType::Employee);
    for (const QJsonObject &member : backend.store().documents(staff, daycareId)) {
        // Unlike a tablet, the staff record itself stays active and unchanged; only its sessions
        // end.
        if (member.value(kMadeWhileActing).toString() == actingId)
            backend.tokens().endSessionsOf(UserType::Employee, member.value(u"id"_s).toInteger());
    }
}

void endActing(Backend &backend, const Caller &admin, const QJsonObject &acting, const QString &reason)
{
    // The row is removed first, so a look-up from here on no longer finds this acting; the
    // remaining steps work from the `acting` document passed in.
    backend.store().remove(kActing, acting.value(u"id"_s).toInteger());
    stopWhatWasMade(backend, acting);
    // The daycare left is the acting's own, whatever the caller acts for now.
    const qint64 daycareId = acting.value(u"daycare_id"_s).toInteger();
    recordSupportAudit(backend, admin, u"release_assume"_s, u"daycare"_s, daycareId, daycareId,
                       {{u"reason"_s, reason}, {u"started_at"_s, acting.value(u"started_at"_s)}});
}

} // namespace

void recordSupportAudit(Backend &backend, const Caller &admin, const QString &action, const QString &entityType,
                        qint64 entityId, qint64 daycareId, const QJsonObject &details)
{
    QJsonObject entry{
        {u"created_at"_s, Backend::formatTime(backend.now())},
        {u"action"_s, action},
        {u"entity_type"_s, entityType},
        {u"entity_id"_s, entityId},
        // The stored document's own daycare_id is the store's (none).
        {u"target_daycare_id"_s, idOrNull(daycareId)},
        {u"actor_user_id"_s, admin.userId},
        {u"actor_name"_s, displayName(admin.record)},
        {u"actor_phone"_s, admin.record.value(u"phone"_s).toString()},
        {u"details_json"_s,
         details.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(details).toJson(QJsonDocument::Compact))}};
    // Stored under daycare 0, so the line belongs to no daycare in the store; the one concerned is
    // found only in `target_daycare_id`.
    backend.store().insert(kAudit, 0, entry);
}

std::optional<QJsonObject> supportActing(Backend &backend, const Caller &admin)
{
    const std::optional<QJsonObject> acting = actingOf(backend, admin.userId);
    // The acting holds only in the session that began it. Another session of the same
    // administrator gets none, but the row is left alone for the session it belongs to.
    if (!acting || acting->value(u"session_id"_s).toString() != admin.sessionId || admin.sessionId.isEmpty())
        return std::nullopt;
    // The end is exclusive: begun at 1000 with a maximum of 600 seconds, the acting holds through
    // 1599 and is ended at 1600.
    if (backend.now() >= acting->value(u"ends_epoch"_s).toInteger()) {
        endActing(backend, admin, *acting, u"expired"_s);
        return std::nullopt;
    }
    return acting;
}

void beginSupportActing(Backend &backend, const Caller &admin, const QJsonObject &daycare)
{
    // Looked up by administrator, not by session, so an acting left over from another sign-in is
    // closed and audited too.
    if (const std::optional<QJsonObject> earlier = actingOf(backend, admin.userId))
        endActing(backend, admin, *earlier, u"replaced"_s);
    const qint64 daycareId = daycare.value(u"id"_s).toInteger();
    const qint64 now = backend.now();
    const qint64 ends = now + backend.settings().supportAssumeMaxSeconds;
    // The acting id is separate from the session id because one session may begin several actings,
    // and stopping one must not touch what another made. `ends_epoch` is what the expiry check
    // reads; `ends_at` is the same moment as text.
    backend.store().insert(kActing, daycareId,
                           {{u"admin_id"_s, admin.userId},
                            {u"session_id"_s, admin.sessionId},
                            {u"acting_id"_s, randomToken(12)},
                            {u"store_name"_s, daycare.value(u"name"_s).toString()},
                            {u"started_at"_s, Backend::formatTime(now)},
                            {u"ends_at"_s, Backend::formatTime(ends)},
                            {u"ends_epoch"_s, ends}});
}

void endSupportActing(Backend &backend, const Caller &admin, const QString &reason)
{
    if (const std::optional<QJsonObject> acting = actingOf(backend, admin.userId))
        endActing(backend, admin, *acting, reason);
}

std::optional<QString> actingStamp(Backend &backend, const Caller &caller)
{
    // A caller not acting for a daycare gets no stamp, so what they make is not stopped when an
    // acting ends.
    if (!caller.actingForDaycare)
        return std::nullopt;
    const std::optional<QJsonObject> acting = actingOf(backend, caller.userId);
    if (!acting)
        return std::nullopt;
    return acting->value(u"acting_id"_s).toString();
}

void auditActingWrite(Backend &backend, const RouteRequest &request, const RouteReply &reply)
{
    // Reads and refused requests change nothing worth a line, so only replies below 400 to other
    // methods are recorded.
    if (!request.caller || !request.caller->actingForDaycare || request.method == u"GET"_s
        || request.method == u"HEAD"_s || reply.status >= 400)
        return;
    // The administrator's own routes write their own lines.
    if (request.path.startsWith(u"/admin/"_s))
        return;
    const QJsonObject body = reply.body.toObject();
    // The reply's id comes first because a newly created record has none in its route. Without
    // one, the route's `id` is used, and a route without a numeric id gives 0: a reply with id 12
    // logs 12, an empty reply to a route with id 7 logs 7.
    qint64 entityId = body.value(u"id"_s).toInteger();
    if (entityId <= 0)
        entityId = request.params.value(u"id"_s).toLongLong();
    recordSupportAudit(backend, *request.caller, u"acting_write"_s, u"route"_s, entityId, request.caller->daycareId,
                       {{u"method"_s, request.method}, {u"path"_s, request.path}, {u"status"_s, reply.status}});
}

} // namespace nuvela::backend
