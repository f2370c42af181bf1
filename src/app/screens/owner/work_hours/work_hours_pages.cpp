/*
 * Registers the work-hours screens in a page table, each under its string key with a factory that
 * builds a new screen. The attendance and approval factories read the arguments they are given;
 * the other three ignore them.
 */
#include "screens/owner/owner_page_table.h"
#include "screens/owner/work_hours/attendance_report_screen.h"
#include "screens/owner/work_hours/bulk_records_screen.h"
#include "screens/owner/work_hours/employee_attendance_screen.h"
#include "screens/owner/work_hours/employees_report_screen.h"
#include "screens/owner/work_hours/work_hours_approval_screen.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerWorkHoursPages(PageTable &table)
{
    // The factories capture nothing, so scopeOwner() is asked when a page is built and not at
    // registration. The lookup of the staff member and the new screen share that one provider.
    table.add(u"EmployeeAttendanceScreen"_s, [](const QVariant &arguments) {
        // The staff member as last listed.
        OwnerProvider *owner = scopeOwner();
        return new EmployeeAttendanceScreen(lastListedEmployee(owner, argumentId(arguments)), owner);
    });
    table.add(u"BulkRecordsScreen"_s, [](const QVariant &) { return new BulkRecordsScreen(scopeOwner()); });
    table.add(u"AttendanceReportScreen"_s, [](const QVariant &) { return new AttendanceReportScreen; });
    table.add(u"EmployeesReportScreen"_s, [](const QVariant &) { return new EmployeesReportScreen; });
    table.add(u"WorkHoursApprovalScreen"_s, [](const QVariant &arguments) {
        return new WorkHoursApprovalScreen(WorkHoursApprovalScreen::argumentsFrom(arguments));
    });
}

} // namespace nuvela::owner_screens
