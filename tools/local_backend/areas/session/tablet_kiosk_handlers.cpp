/*
 * Serves the kiosk's staff list, records notifications and signs children's attendance codes. Each
 * handler takes the daycare from request.who() and never from the request's body or address, which
 * keeps it within the caller's own daycare. The staff list and the recipient count both come from
 * activePeople, so the two agree on who is active. Only sendNotification writes to the store.
 */
#include "areas/session/tablet_kiosk_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::tablet_kiosk {

namespace {

const QString kHistory = u"owner_notification_history"_s;

// The daycare's records of one type, without the inactive ones, in the order the store returns
// them.
QList<QJsonObject> activePeople(Backend &backend, UserType type, qint64 daycareId)
{
    QList<QJsonObject> out;
    for (const QJsonObject &doc : backend.store().documents(backend.settings().collectionFor(type), daycareId))
        if (isActiveRecord(doc))
            out.append(doc);
    return out;
}

} // namespace

RouteReply employees(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    QJsonArray out;
    for (const QJsonObject &doc : activePeople(backend, UserType::Employee, caller.daycareId)) {
        QJsonObject entry{{u"id"_s, doc.value(u"id"_s)}, {u"name"_s, displayName(doc)}};
        const QString photo = doc.value(u"profile_photo_url"_s).toString();
        // The key is left out when there is no photo, so a client must test for it and not expect
        // empty text.
        if (!photo.isEmpty())
            entry.insert(u"photo"_s, photo);
        out.append(entry);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"employees"_s, out}});
}

// Adds one row to the history and answers with its id. No delivery takes place here: `total_sent`
// is a count of active records, not of messages received.
RouteReply sendNotification(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    const QJsonObject body = request.bodyObject();
    const QString title = textField(body, u"title"_s);
    const QString message = requiredText(body, u"message"_s);
    // An absent target means "all", but one that is present and empty is refused below.
    QString target = body.contains(u"target"_s) ? textField(body, u"target"_s) : u"all"_s;
    static const QStringList kTargets{u"all"_s, u"parents"_s, u"employees"_s};
    // The target is checked before a class tablet's is replaced, so a wrong value is refused even
    // where it would have been overridden.
    if (!kTargets.contains(target)) {
        throw ApiError(400, u"rest_invalid_param"_s, u"יעד ההודעה אינו תקין."_s,
                       {{u"params"_s, QJsonArray{u"target"_s}}});
    }
    // A class tablet reaches its class only: its kiosk's emergency alert goes
    // to the daycare's staff, never to every parent.
    if (tabletClassOf(caller))
        target = u"employees"_s;
    // Counts the audience as it is now. With 20 active parents and 6 active staff members, "all"
    // gives 26, "parents" 20 and "employees" 6.
    qint64 recipients = 0;
    if (target != u"employees")
        recipients += activePeople(backend, UserType::Parent, caller.daycareId).size();
    if (target != u"parents")
        recipients += activePeople(backend, UserType::Employee, caller.daycareId).size();
    // Formatted once, so that created_at and sent_at are identical.
    const QString now = Backend::formatTime(backend.now());
    QJsonObject row{{u"title"_s, storedText(title)},
                    {u"body"_s, storedText(message)},
                    {u"notification_type"_s, u"general"_s},
                    {u"target"_s, target},
                    {u"status"_s, u"sent"_s},
                    {u"total_sent"_s, recipients},
                    {u"sent_by_type"_s, userTypeText(caller.type)},
                    {u"sent_by_id"_s, caller.userId},
                    {u"created_at"_s, now},
                    {u"sent_at"_s, now}};
    const qint64 id = backend.store().insert(kHistory, caller.daycareId, row);
    return RouteReply::ok({{u"success"_s, true}, {u"notification_id"_s, id}, {u"total_sent"_s, recipients}});
}

RouteReply childQr(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    const qint64 childId = request.idParam();
    // Asked for together with the daycare, so a child of another daycare gets the same 404 as one
    // that does not exist.
    const std::optional<QJsonObject> child = backend.store().document(u"children"_s, childId, caller.daycareId);
    if (!child)
        throw ApiError(404, u"not_found"_s, u"הילד לא נמצא במעון."_s);
    const std::optional<QJsonObject> daycare = backend.store().document(u"daycares"_s, caller.daycareId);
    const QString secret = daycare ? daycare->value(u"qr_secret"_s).toString() : QString();
    // The exact bytes that are signed: child 17 of daycare 3 gives "3:child:17". Whatever checks
    // the code must rebuild this text from `d` and `c`, so changing its form invalidates codes
    // already printed.
    const QByteArray signed_ = QByteArray::number(caller.daycareId) + ":child:" + QByteArray::number(childId);
    const QString signature = QString::fromLatin1(
        QMessageAuthenticationCode::hash(signed_, secret.toUtf8(), QCryptographicHash::Sha256).toHex());
    const QJsonObject payload{{u"v"_s, 1}, {u"d"_s, caller.daycareId}, {u"c"_s, childId}, {u"s"_s, signature}};
    // Trimming removes the joining space when either name is missing.
    const QString fullName = child->value(u"first_name"_s).toString() + u' ' + child->value(u"last_name"_s).toString();
    const QString name = fullName.trimmed();
    return RouteReply::ok({{u"success"_s, true},
                           {u"qr_data"_s, QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact))},
                           {u"child_name"_s, name}});
}

} // namespace nuvela::backend::tablet_kiosk
