#pragma once

// The monthly hours of a staff member, over the store of work_hours_store.h:
// the owner's side (the approval record and its four actions, the day-by-day
// timesheet, the daycare's channel preferences) and the staff member's own
// side (the month's report and the signature).

#include "core/route_table.h"

namespace nuvela::backend::work_hours {

// GET /owner/employees/{id}/work-hours-approval?year=&month=
RouteReply ownerApproval(RouteRequest &request, Backend &backend);
// POST …/draft?year=&month= {hours_json}: none, draft or disputed → draft.
RouteReply ownerSaveDraft(RouteRequest &request, Backend &backend);
// POST …/send {year, month, channels?, override_email?, override_phone?}:
// none, draft, disputed or pending_employee → pending_employee.
RouteReply ownerSend(RouteRequest &request, Backend &backend);
// POST …/sign {year, month, note?}: employee_signed → manager_signed.
RouteReply ownerSign(RouteRequest &request, Backend &backend);
// POST …/send-to-accountant {year, month}: manager_signed → sent_to_accountant.
RouteReply ownerSendToAccountant(RouteRequest &request, Backend &backend);
// GET and POST /owner/employees/{id}/timesheet.
RouteReply ownerTimesheet(RouteRequest &request, Backend &backend);
RouteReply ownerSaveTimesheet(RouteRequest &request, Backend &backend);
// GET /owner/channel-preferences: `masters` and `prefs` of the daycare.
RouteReply channelPreferences(RouteRequest &request, Backend &backend);

// GET /employee/work-hours-approval?year=&month= and POST …/sign {year, month, note?}.
RouteReply employeeApproval(RouteRequest &request, Backend &backend);
RouteReply employeeSign(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::work_hours
