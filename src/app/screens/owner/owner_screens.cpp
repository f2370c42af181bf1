#include "screens/owner/owner_screens.h"

#include "providers/app_scope.h"
#include "providers/owner_provider.h"
#include "screens/owner/attendance_report_screen.h"
#include "screens/owner/biometric_settings_screen.h"
#include "screens/owner/birthday_reminders_screen.h"
#include "screens/owner/bulk_records_screen.h"
#include "screens/owner/capacity_calc_screen.h"
#include "screens/owner/certificates_screen.h"
#include "screens/owner/child_detail_screen.h"
#include "screens/owner/child_development_screen.h"
#include "screens/owner/child_documents_screen.h"
#include "screens/owner/child_form_screen.h"
#include "screens/owner/child_health_screen.h"
#include "screens/owner/children_report_screen.h"
#include "screens/owner/classes_screen.h"
#include "screens/owner/contracts_screen.h"
#include "screens/owner/employee_attendance_screen.h"
#include "screens/owner/employee_detail_screen.h"
#include "screens/owner/employee_documents_screen.h"
#include "screens/owner/employee_form_screen.h"
#include "screens/owner/employees_report_screen.h"
#include "screens/owner/employment_calc_screen.h"
#include "screens/owner/excel_import_screen.h"
#include "screens/owner/form_parity_screen.h"
#include "screens/owner/gallery_screen.h"
#include "screens/owner/invitations_screen.h"
#include "screens/owner/leave_requests_screen.h"
#include "screens/owner/owner_settings_screen.h"
#include "screens/owner/pending_attendance_screen.h"
#include "screens/owner/qr_generate_screen.h"
#include "screens/owner/qr_scanner_screen.h"
#include "screens/owner/tablet_management_screen.h"
#include "screens/owner/work_hours_approval_screen.h"
#include "widgets/placeholder_page.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

QWidget *create(const QString &screen, const QString &title, const QVariant &arguments)
{
    Q_UNUSED(arguments);
    if (screen == u"OwnerSettingsScreen"_s)
        return new OwnerSettingsScreen(false);
    if (screen == u"BiometricSettingsScreen"_s)
        return new BiometricSettingsScreen;
    if (screen == u"QrScannerScreen"_s)
        return new QrScannerScreen;
    if (screen == u"QrGenerateScreen"_s)
        return new QrGenerateScreen;
    if (screen == u"TabletManagementScreen"_s)
        return new TabletManagementScreen;
    if (screen == u"CapacityCalcScreen"_s) {
        AppScope *scope = AppScope::current();
        return new CapacityCalcScreen(scope ? scope->auth() : nullptr, scope ? scope->owner() : nullptr);
    }
    if (screen == u"ClassesScreen"_s) {
        AppScope *scope = AppScope::current();
        return new ClassesScreen(scope ? scope->auth() : nullptr, scope ? scope->owner() : nullptr);
    }
    if (screen == u"ContractsScreen"_s) {
        AppScope *scope = AppScope::current();
        return new ContractsScreen(scope ? scope->owner() : nullptr);
    }
    if (screen == u"ChildFormScreen"_s) {
        // Without an id a new child; with one the child as last loaded (the
        // form fetches the record again once it is shown).
        AppScope *scope = AppScope::current();
        OwnerProvider *owner = scope ? scope->owner() : nullptr;
        const QVariantMap map = arguments.toMap();
        if (!map.contains(u"id"_s))
            return new ChildFormScreen(std::nullopt, owner);
        Child child;
        child.id = map.value(u"id"_s).toLongLong();
        if (owner)
            for (const Child &known : owner->children())
                if (known.id == child.id)
                    child = known;
        return new ChildFormScreen(child, owner);
    }
    if (screen == u"ChildDetailScreen"_s) {
        AppScope *scope = AppScope::current();
        return new ChildDetailScreen(arguments.toMap().value(u"id"_s).toLongLong(), scope ? scope->owner() : nullptr,
                                     scope ? scope->auth() : nullptr);
    }
    if (screen == u"ChildHealthScreen"_s || screen == u"ChildDocumentsScreen"_s
        || screen == u"ChildDevelopmentScreen"_s) {
        // The child as last listed; its id is what the screens send.
        AppScope *scope = AppScope::current();
        OwnerProvider *owner = scope ? scope->owner() : nullptr;
        Child child;
        child.id = arguments.toMap().value(u"id"_s).toLongLong();
        if (owner)
            for (const Child &known : owner->children())
                if (known.id == child.id)
                    child = known;
        if (screen == u"ChildHealthScreen"_s)
            return new ChildHealthScreen(child, owner);
        if (screen == u"ChildDocumentsScreen"_s)
            return new ChildDocumentsScreen(child, owner);
        return new ChildDevelopmentScreen(child, owner);
    }
    if (screen == u"OwnerMilestonesHubScreen"_s) {
        AppScope *scope = AppScope::current();
        return new OwnerMilestonesHubScreen(scope ? scope->owner() : nullptr);
    }
    if (screen == u"EmployeeFormScreen"_s) {
        // Without an id a new staff member; with one the staff member as last
        // listed (the form fetches the full record once it is shown).
        AppScope *scope = AppScope::current();
        OwnerProvider *owner = scope ? scope->owner() : nullptr;
        AuthProvider *auth = scope ? scope->auth() : nullptr;
        const QVariantMap map = arguments.toMap();
        if (!map.contains(u"id"_s))
            return new EmployeeFormScreen(std::nullopt, owner, auth);
        Employee employee;
        employee.id = map.value(u"id"_s).toLongLong();
        if (owner)
            for (const Employee &known : owner->employees())
                if (known.id == employee.id)
                    employee = known;
        return new EmployeeFormScreen(employee, owner, auth, true);
    }
    if (screen == u"EmployeeDetailScreen"_s) {
        AppScope *scope = AppScope::current();
        return new EmployeeDetailScreen(arguments.toMap().value(u"id"_s).toLongLong(),
                                        scope ? scope->owner() : nullptr);
    }
    if (screen == u"EmployeeDocumentsScreen"_s || screen == u"EmployeeAttendanceScreen"_s) {
        // The staff member as last listed.
        AppScope *scope = AppScope::current();
        OwnerProvider *owner = scope ? scope->owner() : nullptr;
        Employee employee;
        employee.id = arguments.toMap().value(u"id"_s).toLongLong();
        if (owner)
            for (const Employee &known : owner->employees())
                if (known.id == employee.id)
                    employee = known;
        if (screen == u"EmployeeDocumentsScreen"_s)
            return new EmployeeDocumentsScreen(employee, owner);
        return new EmployeeAttendanceScreen(employee, owner);
    }
    if (screen == u"CertificatesScreen"_s) {
        AppScope *scope = AppScope::current();
        return new CertificatesScreen(scope ? scope->owner() : nullptr);
    }
    if (screen == u"BulkRecordsScreen"_s) {
        AppScope *scope = AppScope::current();
        return new BulkRecordsScreen(scope ? scope->owner() : nullptr);
    }
    if (screen == u"GalleryScreen"_s) {
        AppScope *scope = AppScope::current();
        return new GalleryScreen(scope ? scope->auth() : nullptr, scope ? scope->owner() : nullptr);
    }
    if (screen == u"EmploymentCalcScreen"_s)
        return new EmploymentCalcScreen;
    if (screen == u"PendingAttendanceScreen"_s)
        return new PendingAttendanceScreen;
    if (screen == u"InvitationsScreen"_s) {
        AppScope *scope = AppScope::current();
        return new InvitationsScreen(false, scope ? scope->owner() : nullptr);
    }
    if (screen == u"LeaveRequestsScreen"_s) {
        AppScope *scope = AppScope::current();
        return new LeaveRequestsScreen(scope ? scope->owner() : nullptr);
    }
    if (screen == u"ExcelImportScreen"_s || screen == u"ChildrenReportScreen"_s) {
        AppScope *scope = AppScope::current();
        OwnerProvider *owner = scope ? scope->owner() : nullptr;
        if (screen == u"ExcelImportScreen"_s)
            return new ExcelImportScreen(owner);
        return new ChildrenReportScreen(owner);
    }
    if (screen == u"FormParityScreen"_s)
        return new FormParityScreen;
    if (screen == u"BirthdayRemindersScreen"_s) {
        AppScope *scope = AppScope::current();
        return new BirthdayRemindersScreen(scope ? scope->auth() : nullptr);
    }
    if (screen == u"AttendanceReportScreen"_s)
        return new AttendanceReportScreen;
    if (screen == u"EmployeesReportScreen"_s)
        return new EmployeesReportScreen;
    if (screen == u"WorkHoursApprovalScreen"_s)
        return new WorkHoursApprovalScreen(WorkHoursApprovalScreen::argumentsFrom(arguments));
    auto *page = new PlaceholderPage(title);
    page->setObjectName(screen);
    return page;
}

} // namespace nuvela::owner_screens
