#pragma once

// The staff member's own clock: clock-in against the work schedule and the
// daycare's location, clock-out with the supervision ratio of the class,
// the month's attendance history, the leave balance, the week's planned
// slots and the latest clock actions.

#include "core/route_table.h"

namespace nuvela::backend::staff_clock {

RouteReply clockIn(RouteRequest &request, Backend &backend);
// Refuses (403 `hardened_required`) a member the owner put on the verified
// route: their own marks go only through it.
void refuseUnlessDirectClock(const Caller &member);
RouteReply clockOut(RouteRequest &request, Backend &backend);
// The same clock for one staff member of the daycare, whoever marks them
// (the member, a manager, the owner or the kiosk): the same checks, the
// same records and the same notices to the managers.
RouteReply clockInFor(Backend &backend, const Caller &member, const QJsonObject &body);
RouteReply clockOutFor(Backend &backend, const Caller &member, const QJsonObject &body);
// Refuses (400 `gps_out_of_range`) a sent location outside the daycare's
// site and radius; a body without a location passes.
void checkLocation(Backend &backend, const Caller &who, const QJsonObject &body);
// A mark of the verified route (codes and a stamped selfie stand in for
// the location and schedule checks): an arrival ("check_in") or a
// departure ("check_out") of the member, recorded as the clock records
// them, with `extra` kept on the day's row.
RouteReply recordVerifiedMark(Backend &backend, const Caller &member, const QString &action, const QJsonObject &extra);
RouteReply attendanceHistory(RouteRequest &request, Backend &backend);
RouteReply leaveBalance(RouteRequest &request, Backend &backend);
RouteReply workHoursFrame(RouteRequest &request, Backend &backend);
RouteReply recentActivity(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::staff_clock
