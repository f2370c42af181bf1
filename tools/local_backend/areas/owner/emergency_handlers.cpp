#include "areas/owner/emergency_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/record_fields.h"
#include "core/store.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::emergency {

namespace {

bool mayRaise(const Caller &caller)
{
    switch (caller.type) {
    case UserType::Owner:
        return true;
    case UserType::Employee:
        return isManagerRecord(caller.record);
    case UserType::Tablet:
        return caller.record.value(u"tablet_type"_s).toString() == u"manager"_s;
    case UserType::SupportAdmin:
        return caller.actingForDaycare;
    case UserType::Parent:
        break;
    }
    return false;
}

} // namespace

RouteReply triggerPanic(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    if (!mayRaise(caller))
        throw ApiError(403, u"forbidden"_s, u"אין הרשאה לשלוח התראת חירום"_s);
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
        throw ApiError(403, u"forbidden"_s, u"אין הרשאה לשלוח הודעת חירום"_s);
    const QJsonObject body = request.bodyObject();
    QJsonObject row{{u"sent_by_type"_s, userTypeText(caller.type)},
                    {u"sent_by_id"_s, caller.userId},
                    {u"created_at"_s, Backend::formatTime(backend.now())}};
    const QString location = body.value(u"location"_s).toString().trimmed();
    if (!location.isEmpty())
        row.insert(u"location"_s, location);
    const qint64 id = backend.store().insert(u"emergency_broadcasts"_s, caller.daycareId, row);
    return RouteReply::ok({{u"success"_s, true}, {u"broadcast_id"_s, id}});
}

RouteReply logIncident(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    if (!mayRaise(caller))
        throw ApiError(403, u"forbidden"_s, u"אין הרשאה לתעד אירוע חירום"_s);
    const QJsonObject body = request.bodyObject();
    const QString type = body.value(u"type"_s).toString().trimmed();
    const QString description = body.value(u"description"_s).toString().trimmed();
    if (type.isEmpty() || description.isEmpty())
        throw ApiError(400, u"missing_fields"_s, u"חסרים סוג האירוע או תיאורו"_s);
    QJsonObject row{{u"type"_s, type},
                    {u"description"_s, description},
                    {u"severity"_s, body.value(u"severity"_s).toString(u"high"_s)},
                    {u"reported_by_type"_s, userTypeText(caller.type)},
                    {u"reported_by_id"_s, caller.userId},
                    {u"created_at"_s, Backend::formatTime(backend.now())}};
    for (const QString &key : {u"location_lat"_s, u"location_lng"_s}) {
        if (body.value(key).isDouble())
            row.insert(key, body.value(key).toDouble());
    }
    const QString url = body.value(u"location_url"_s).toString().trimmed();
    if (!url.isEmpty())
        row.insert(u"location_url"_s, url);
    const qint64 id = backend.store().insert(u"emergency_incidents"_s, caller.daycareId, row);
    return RouteReply::ok({{u"success"_s, true}, {u"incident_id"_s, id}});
}

} // namespace nuvela::backend::emergency
