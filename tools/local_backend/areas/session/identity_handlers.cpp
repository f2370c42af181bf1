/*
 * Finds the records that belong to the person behind a session, lets the session move between
 * them, and lets a support administrator act for a daycare. The parent and linked-role handlers
 * rest on one lookup by the phone proved at sign-in, so the request itself cannot name a record
 * outside that set. Switching a parent's daycare re-points the tokens the session has, while
 * asking for linked roles issues further tokens within the same session. Support acting is a state
 * of its own, begun and ended through separate calls and read back for the replies.
 */
#include "areas/session/identity_handlers.h"

#include "core/api_error.h"
#include "core/auth/support_acting.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::identity {

namespace {

// Gives 0 for a document without a numeric id, and daycareIdOf does the same for its field.
qint64 idOf(const QJsonObject &doc)
{
    return doc.value(u"id"_s).toInteger();
}

qint64 daycareIdOf(const QJsonObject &doc)
{
    return doc.value(u"daycare_id"_s).toInteger();
}

// The active records of the role that belong to the caller's person: those
// whose phone is the one the session's sign-in proved by its code (a record
// whose phone changed since holds no session), at the caller's daycare
// first. None for a session that proved no phone, and none while the
// caller's own record no longer has that phone.
QList<QJsonObject> samePerson(Backend &backend, UserType type, const Caller &caller)
{
    // Two lists keep the order the callers depend on: linkedRoles takes the first record. For a
    // session at daycare 7 with owner records at 3 and 7, the result is 7, then 3.
    QList<QJsonObject> here;
    QList<QJsonObject> elsewhere;
    const QString phone = caller.verifiedPhone;
    // The record's phone goes through digitsOnly and the verified one does not, so the verified
    // phone must already be in that form to match.
    if (phone.isEmpty() || digitsOnly(caller.record.value(u"phone"_s).toString()) != phone)
        return {};
    for (const QJsonObject &doc : peopleWithPhone(backend, type, phone)) {
        if (!isActiveRecord(doc))
            continue;
        (daycareIdOf(doc) == caller.daycareId ? here : elsewhere).append(doc);
    }
    return here + elsewhere;
}

// The parent's children at the parent record's daycare.
QList<QJsonObject> childrenOf(Backend &backend, const QJsonObject &parent)
{
    // The ids are looked up only among the children of the parent's own daycare, so an id that
    // points elsewhere, or to an inactive child, drops out silently. The result follows the order
    // of the store, not of `child_ids`, and an id listed twice gives one child.
    QList<qint64> ids;
    for (const QJsonValue &id : parent.value(u"child_ids"_s).toArray())
        ids.append(id.toInteger());
    QList<QJsonObject> children;
    for (const QJsonObject &child : backend.store().documents(u"children"_s, daycareIdOf(parent))) {
        if (ids.contains(idOf(child)) && isActiveRecord(child))
            children.append(child);
    }
    return children;
}

// `profile_photo_url` wins over `photo`; the result is empty when the record has neither.
QString photoOf(const QJsonObject &doc)
{
    const QString photo = doc.value(u"profile_photo_url"_s).toString();
    return photo.isEmpty() ? doc.value(u"photo"_s).toString() : photo;
}

// Must run before the identity is inserted into a reply, because the insert copies the object and
// later changes would not reach it.
void addTokens(QJsonObject &identity, const SessionTokens::Issued &issued)
{
    identity.insert(u"token"_s, issued.token);
    identity.insert(u"refresh_token"_s, issued.refreshToken);
    identity.insert(u"expires_at"_s, Backend::formatTime(issued.expiresAt));
}

// The inactive form still carries `daycare_id` and `store_name`, as null and empty, so a client
// can read both keys in either state. The two times are there only while acting.
QJsonObject assumeReply(const std::optional<QJsonObject> &acting)
{
    if (!acting) {
        return {{u"active"_s, false}, {u"daycare_id"_s, QJsonValue::Null}, {u"store_name"_s, QString()}};
    }
    return {{u"active"_s, true},
            {u"daycare_id"_s, acting->value(u"daycare_id"_s)},
            {u"store_name"_s, acting->value(u"store_name"_s)},
            {u"started_at"_s, acting->value(u"started_at"_s)},
            {u"ends_at"_s, acting->value(u"ends_at"_s)}};
}

} // namespace

// Gives one entry per parent record, each with its own `parent_id` and children. A session without
// a verified phone gets an empty list and still a success.
RouteReply parentDaycares(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    QJsonArray daycares;
    for (const QJsonObject &parent : samePerson(backend, UserType::Parent, caller)) {
        const QJsonObject daycare = daycareOf(backend, daycareIdOf(parent));
        // Skips a parent record whose daycare is missing or no longer active; switchParentDaycare
        // refuses the same daycares, so the list offers none that the switch would turn down for
        // that reason.
        if (daycare.isEmpty() || !isActiveRecord(daycare))
            continue;
        QJsonArray children;
        for (const QJsonObject &child : childrenOf(backend, parent)) {
            children.append(QJsonObject{{u"id"_s, idOf(child)},
                                        {u"first_name"_s, child.value(u"first_name"_s).toString()},
                                        {u"last_name"_s, child.value(u"last_name"_s).toString()}});
        }
        daycares.append(QJsonObject{{u"id"_s, idOf(daycare)},
                                    {u"name"_s, daycare.value(u"name"_s).toString()},
                                    {u"logo_url"_s, daycare.value(u"logo_url"_s).toString()},
                                    {u"parent_id"_s, idOf(parent)},
                                    {u"is_current"_s, idOf(daycare) == caller.daycareId},
                                    {u"children"_s, children}});
    }
    return RouteReply::ok(
        {{u"success"_s, true}, {u"current_daycare_id"_s, caller.daycareId}, {u"daycares"_s, daycares}});
}

// The requested daycare is only matched against the caller's own parent records, so an id from the
// body cannot open a daycare where this person is not a parent.
RouteReply switchParentDaycare(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    const qint64 daycareId = requiredId(request.bodyObject(), u"daycare_id"_s);
    std::optional<QJsonObject> target;
    for (const QJsonObject &parent : samePerson(backend, UserType::Parent, caller)) {
        if (daycareIdOf(parent) == daycareId)
            target = parent;
    }
    const QJsonObject daycare = daycareOf(backend, daycareId);
    // No parent record there, a missing daycare and an inactive one all give the same 403, so the
    // answer does not tell which it was.
    if (!target || daycare.isEmpty() || !isActiveRecord(daycare))
        throw ApiError(403, u"daycare_not_linked"_s, u"אינך רשום/ה כהורה בגן זה."_s);

    // The session keeps its token; from now on it belongs to the parent record at that daycare.
    backend.store().rescopeTokens(caller.sessionId, userTypeText(UserType::Parent), caller.userId, idOf(*target),
                                  daycareId);
    // The parent has a different record at each daycare, so the client must replace its
    // `parent_id` with this one along with the daycare.
    return RouteReply::ok({{u"success"_s, true},
                           {u"daycare_id"_s, daycareId},
                           {u"daycare_name"_s, daycare.value(u"name"_s).toString()},
                           {u"daycare_logo_url"_s, daycare.value(u"logo_url"_s).toString()},
                           {u"parent_id"_s, idOf(*target)}});
}

// Looks for the person's records in the roles other than the caller's own. A role that is found
// adds its `also_…` key with tokens of its own; a role without a record leaves the key out. This
// is more than a lookup, since each call issues tokens again for the roles it finds.
RouteReply linkedRoles(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    QJsonObject reply{{u"success"_s, true},
                      {u"primary"_s,
                       QJsonObject{{u"user_type"_s, userTypeText(caller.type)},
                                   {u"user_id"_s, caller.userId},
                                   {u"daycare_id"_s, caller.daycareId},
                                   {u"phone"_s, caller.record.value(u"phone"_s).toString()}}}};
    // Keeps the caller's session id but takes the user and daycare from the linked record: a
    // parent at daycare 7 who owns daycare 3 gets an owner token for 3.
    const auto issue = [&](UserType type, const QJsonObject &doc) {
        return backend.tokens().issueInSession(caller.sessionId, type, idOf(doc), daycareIdOf(doc), backend.now());
    };

    if (caller.type != UserType::Owner) {
        if (const QList<QJsonObject> owners = samePerson(backend, UserType::Owner, caller); !owners.isEmpty()) {
            // Refers into `owners`, which lives until the end of this if; the blocks for the other
            // two roles work the same way.
            const QJsonObject &owner = owners.first();
            QJsonObject identity{{u"wp_user_id"_s, idOf(owner)},
                                 {u"store_id"_s, daycareIdOf(owner)},
                                 {u"store_name"_s, daycareOf(backend, daycareIdOf(owner)).value(u"name"_s).toString()},
                                 {u"photo_url"_s, photoOf(owner)}};
            addTokens(identity, issue(UserType::Owner, owner));
            reply.insert(u"also_owner"_s, identity);
        }
    }
    if (caller.type != UserType::Employee) {
        if (const QList<QJsonObject> staff = samePerson(backend, UserType::Employee, caller); !staff.isEmpty()) {
            const QJsonObject &member = staff.first();
            QJsonObject identity{{u"id"_s, idOf(member)},
                                 {u"first_name"_s, member.value(u"first_name"_s).toString()},
                                 {u"last_name"_s, member.value(u"last_name"_s).toString()},
                                 {u"role"_s, member.value(u"role"_s).toString()},
                                 {u"is_manager"_s, isManagerRecord(member)},
                                 {u"daycare_id"_s, daycareIdOf(member)},
                                 {u"photo_url"_s, photoOf(member)}};
            addTokens(identity, issue(UserType::Employee, member));
            reply.insert(u"also_employee"_s, identity);
        }
    }
    if (caller.type != UserType::Parent) {
        if (const QList<QJsonObject> parents = samePerson(backend, UserType::Parent, caller); !parents.isEmpty()) {
            const QJsonObject &parent = parents.first();
            QJsonArray children;
            // Covers only the daycare of the chosen parent record. Children at the person's other
            // daycares are listed by parentDaycares.
            for (const QJsonObject &child : childrenOf(backend, parent)) {
                children.append(QJsonObject{{u"id"_s, idOf(child)},
                                            {u"first_name"_s, child.value(u"first_name"_s).toString()},
                                            {u"last_name"_s, child.value(u"last_name"_s).toString()},
                                            {u"daycare_id"_s, daycareIdOf(child)}});
            }
            QJsonObject identity{{u"id"_s, idOf(parent)},
                                 {u"daycare_id"_s, daycareIdOf(parent)},
                                 {u"children"_s, children},
                                 {u"photo_url"_s, photoOf(parent)}};
            addTokens(identity, issue(UserType::Parent, parent));
            reply.insert(u"also_parent"_s, identity);
        }
    }
    return RouteReply::ok(reply);
}

RouteReply supportAssumeState(RouteRequest &request, Backend &backend)
{
    return RouteReply::ok({{u"success"_s, true}, {u"assume"_s, assumeReply(supportActing(backend, request.who()))}});
}

RouteReply supportAssumeDaycare(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const qint64 daycareId = requiredId(body, u"daycare_id"_s);
    // Only the JSON value true passes; a missing field, 1 or the text "true" is refused. This
    // comes before the lookup, so nothing about the daycare is answered without the
    // acknowledgement.
    if (body.value(u"gdpr_ack"_s) != QJsonValue(true)) {
        throw ApiError(400, u"gdpr_ack_required"_s, u"יש לאשר את הצהרת הפרטיות לפני הכניסה למעון."_s,
                       {{u"params"_s, QJsonArray{u"gdpr_ack"_s}}});
    }
    // The daycare only has to exist; unlike in the parent handlers, its active state is not tested
    // here.
    const QJsonObject daycare = daycareOf(backend, daycareId);
    if (daycare.isEmpty())
        throw ApiError(404, u"daycare_not_found"_s, u"המעון לא נמצא."_s);
    beginSupportActing(backend, request.who(), daycare);
    // Written after the acting has begun, so a begin that throws leaves no audit entry for it.
    recordSupportAudit(backend, request.who(), u"assume_daycare"_s, u"daycare"_s, daycareId, daycareId,
                       {{u"gdpr_ack"_s, true}});
    // The state is read back instead of being built from the daycare, so the reply shows the start
    // and end times that are really in force.
    return RouteReply::ok({{u"success"_s, true},
                           {u"message"_s, QString(u"נכנסת למעון: "_s + daycare.value(u"name"_s).toString())},
                           {u"assume"_s, assumeReply(supportActing(backend, request.who()))}});
}

RouteReply supportReleaseAssume(RouteRequest &request, Backend &backend)
{
    // Only the session that acts ends its acting; another session of the
    // same administrator has nothing to release.
    if (supportActing(backend, request.who()))
        endSupportActing(backend, request.who(), u"release"_s);
    return RouteReply::ok({{u"success"_s, true}, {u"assume"_s, assumeReply(std::nullopt)}});
}

} // namespace nuvela::backend::identity
