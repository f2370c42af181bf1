#pragma once

// The staff member's own monthly report and leave requests: the month's
// attendance report prepared from the day rows of the monthly hours
// (work_hours_store.h) with the member's answer to it (approved or
// disputed, collection `monthly_reports`, one document per member and
// `period` "YYYY-MM"), and a new leave request in `leave_requests`, which
// the owner's leave list and the member's leave balance read.

#include "core/route_table.h"

namespace nuvela::backend::staff_hours {

// GET /employee/monthly-report/{year}/{month}: `status` ("pending",
// "approved", "disputed"), `summary` (`work_days`, `total_hours`,
// `overtime_hours`), `days` (`date`, `clock_in`, `clock_out`, `hours`) and
// `issues` (a day with an entry and no exit, or the other way round); 404
// `not_found` for a month without any day row.
RouteReply monthlyReport(RouteRequest &request, Backend &backend);
// POST …/approve and …/dispute (`message`): only a pending report, else 409
// `invalid_status`; a dispute tells the managers.
RouteReply approveMonthlyReport(RouteRequest &request, Backend &backend);
RouteReply disputeMonthlyReport(RouteRequest &request, Backend &backend);
// POST /employee/leave-requests: `leave_type` (vacation, sick, personal,
// other), `start_date` and `end_date` ("YYYY-MM-DD", the end not before the
// start) and `reason`; 201 with `request_id`.
RouteReply submitLeaveRequest(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::staff_hours
