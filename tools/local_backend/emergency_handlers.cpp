/*
 * Lets a caller raise an alarm if its role allows it, stores one alert under the caller's daycare
 * and answers with the new id. The permission check throws before the insert, so a refused call
 * leaves no alert behind.
 */
#include "emergency_handlers.h"

#include "api_error.h"
#include "backend.h"
#include "record_fields.h"
#include "store.h"

#include <QDateTime>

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
    // The alert is filed under caller.daycareId, so a support administrator needs a daycare to act
    // for.
    case UserType::SupportAdmin:
        return caller.actingForDaycare;
    case UserType::Parent:
        break;
    }
    // Parents end up here, as would a type value outside the cases, so the fallback is refusal.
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
                      {u"created_at"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    const qint64 id = backend.store().insert(u"emergency_alerts"_s, caller.daycareId, alert);
    return RouteReply::ok({{u"ok"_s, true}, {u"alert_id"_s, id}});
}

} // namespace nuvela::backend::emergency
