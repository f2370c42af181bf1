// The owner's month board of work-hours approvals and the reports computed
// from the day rows (work_hours_reports_handlers.h).

#include "core/routes.h"

#include "areas/owner_staff/work_hours_reports_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// Binds the month board, its two batch actions, the reports and their exports to the
// work_hours_reports handlers. The owner is the caller throughout, except that the attendance
// report also admits manager tablets and the export download is public.
void registerWorkHoursReportRoutes(RouteTable &t)
{
    const QString GET = u"GET"_s;
    const QString POST = u"POST"_s;
    const UserTypes owner = UserType::Owner;
    const QString board = u"/owner/work-hours-approval"_s;
    t.add(GET, board + u"/month-board"_s, owner, work_hours_reports::monthBoard);
    t.add(POST, board + u"/batch-send"_s, owner, work_hours_reports::batchSend);
    t.add(POST, board + u"/bulk-send-to-accountant"_s, owner, work_hours_reports::bulkSendToAccountant);

    t.add(GET, u"/owner/reports/work-hours-variance"_s, owner, work_hours_reports::variance);
    t.add(GET, u"/owner/reports/attendance-anomalies"_s, owner, work_hours_reports::anomalies);
    // The days of presence, no pay: the manager tablet's attendance report.
    t.add(GET, u"/owner/reports/attendance"_s, owner | kManagerTablets, work_hours_reports::attendanceReport);
    t.add(GET, u"/owner/reports/employees"_s, owner, work_hours_reports::employeesReport);
    // `type` is marked as text because it carries a word, unlike the plain `{year}`, `{month}` and
    // `{id}` parameters of the neighbouring paths.
    t.add(GET, u"/owner/reports/management/{type:text}"_s, owner, work_hours_reports::managementReport);
    t.add(GET, u"/owner/reports/management/{type:text}/export"_s, owner, work_hours_reports::managementExport);
    t.add(GET, u"/owner/reports/accountant/{year}/{month}"_s, owner, work_hours_reports::accountantReport);
    t.add(GET, u"/owner/reports/accountant/{year}/{month}/export"_s, owner, work_hours_reports::accountantExport);
    // Registered as kPublic rather than for the owner, so the path itself brings the id, the key
    // and the name that the handler works from.
    t.add(GET, u"/exports/{id}/{key:text}/{name:text}"_s, kPublic, work_hours_reports::downloadExport);
}

} // namespace nuvela::backend
