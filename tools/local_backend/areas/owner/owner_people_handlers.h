#pragma once

// The owner's people and their day: corrections of today's attendance of a
// child or a staff member, the staffing of every class against what it
// needs, the marks held back for approval, deleting a child or a staff
// member, and invitations to the app. Always within the caller's daycare:
// a person of another daycare is not found (404).

#include "core/route_table.h"

namespace nuvela::backend::owner_people {

// Today's row of every child and staff member, added to the owner's lists:
// a child's `attendance_status` ("present" for in, "absent" before any
// mark; and its parents' names and phones when the record has none); a staff member's `today_status`, `clock_in`,
// `clock_out`.
void addTodayToChildren(Backend &backend, qint64 daycareId, QList<QJsonObject> &children);
void addTodayToEmployees(Backend &backend, qint64 daycareId, QList<QJsonObject> &employees);

RouteReply childAttendance(RouteRequest &request, Backend &backend);
RouteReply employeeAttendance(RouteRequest &request, Backend &backend);
// `week` is the Sunday of the week ("yyyy-MM-dd").
RouteReply staffingStatus(RouteRequest &request, Backend &backend);
RouteReply pendingAttendance(RouteRequest &request, Backend &backend);
RouteReply approvePending(RouteRequest &request, Backend &backend);
RouteReply rejectPending(RouteRequest &request, Backend &backend);
RouteReply deleteChild(RouteRequest &request, Backend &backend);
RouteReply deleteEmployee(RouteRequest &request, Backend &backend);
RouteReply invitations(RouteRequest &request, Backend &backend);
// A new invitation waits for the invitee ("pending_invitee"), or, when the
// phone belongs to a person of another daycare, for the owner ("conflict").
RouteReply sendInvitation(RouteRequest &request, Backend &backend);
// `resolution`: "child_transfer" or "employee_leaving" (back to the
// invitee) or "mistake" (cancelled); only for a conflict.
RouteReply resolveInvitation(RouteRequest &request, Backend &backend);
// A waiting or conflicting invitation is cancelled; a closed one gives 409.
RouteReply cancelInvitation(RouteRequest &request, Backend &backend);
RouteReply resendInvitation(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::owner_people
