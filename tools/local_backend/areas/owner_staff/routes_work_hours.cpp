// A staff member's monthly hours: the owner's approval record, its actions
// and the timesheet, and the staff member's own report and signature, over
// one store (work_hours_store.h).

#include "core/routes.h"

#include "areas/owner_staff/work_hours_handlers.h"
#include "areas/staff/staff_hours_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerWorkHoursRoutes(RouteTable &t)
{
    const QString GET = u"GET"_s;
    const QString POST = u"POST"_s;
    const UserTypes owner = UserType::Owner;
    const QString approval = u"/owner/employees/{id}/work-hours-approval"_s;
    t.add(GET, approval, owner, work_hours::ownerApproval);
    t.add(POST, approval + u"/draft"_s, owner, work_hours::ownerSaveDraft);
    t.add(POST, approval + u"/send"_s, owner, work_hours::ownerSend);
    t.add(POST, approval + u"/sign"_s, owner, work_hours::ownerSign);
    t.add(POST, approval + u"/send-to-accountant"_s, owner, work_hours::ownerSendToAccountant);
    t.add(GET, u"/owner/employees/{id}/timesheet"_s, owner, work_hours::ownerTimesheet);
    t.add(POST, u"/owner/employees/{id}/timesheet"_s, owner, work_hours::ownerSaveTimesheet);
    t.add(GET, u"/owner/channel-preferences"_s, owner, work_hours::channelPreferences);

    // The staff member's own side of the same months.
    const UserTypes staff = UserType::Employee;
    t.add(GET, u"/employee/work-hours-approval"_s, staff, work_hours::employeeApproval, kOwnPersonOnly);
    t.add(POST, u"/employee/work-hours-approval/sign"_s, staff, work_hours::employeeSign, kOwnPersonOnly);

    // The staff member's monthly attendance report and leave requests.
    const QString report = u"/employee/monthly-report/{year}/{month}"_s;
    t.add(GET, report, staff, staff_hours::monthlyReport, kOwnPersonOnly);
    t.add(POST, report + u"/approve"_s, staff, staff_hours::approveMonthlyReport, kOwnPersonOnly);
    t.add(POST, report + u"/dispute"_s, staff, staff_hours::disputeMonthlyReport, kOwnPersonOnly);
    t.add(POST, u"/employee/leave-requests"_s, staff, staff_hours::submitLeaveRequest, kOwnPersonOnly);
}

} // namespace nuvela::backend
