/*
 * Fills the page table with one factory for each staff page, keyed by the screen's name. A factory
 * gets the page's arguments as a QVariant and returns a new widget. It asks scopeOwner and
 * scopeAuth for its providers when it runs, not at registration, so the table holds no provider
 * pointers.
 */
#include "screens/owner/owner_page_table.h"
#include "screens/owner/staff/certificates_screen.h"
#include "screens/owner/staff/contracts_screen.h"
#include "screens/owner/staff/employee_detail_screen.h"
#include "screens/owner/staff/employee_documents_screen.h"
#include "screens/owner/staff/employee_form_screen.h"
#include "screens/owner/staff/employment_calc_screen.h"
#include "screens/owner/staff/invitations_screen.h"
#include "screens/owner/staff/leave_requests_screen.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerStaffPages(PageTable &table)
{
    table.add(u"ContractsScreen"_s, [](const QVariant &) { return new ContractsScreen(scopeOwner()); });
    table.add(u"EmployeeFormScreen"_s, [](const QVariant &arguments) -> QWidget * {
        // Without an id a new staff member; with one the staff member as last
        // listed (the form fetches the full record once it is shown).
        OwnerProvider *owner = scopeOwner();
        // Only the presence of the key decides. A map that has "id" takes the edit path whatever
        // its value, and a missing or non-map argument gives an empty map and so a new form.
        if (!arguments.toMap().contains(u"id"_s))
            return new EmployeeFormScreen(std::nullopt, owner, scopeAuth());
        return new EmployeeFormScreen(lastListedEmployee(owner, argumentId(arguments)), owner, scopeAuth(), true);
    });
    table.add(u"EmployeeDetailScreen"_s,
              [](const QVariant &arguments) { return new EmployeeDetailScreen(argumentId(arguments), scopeOwner()); });
    table.add(u"EmployeeDocumentsScreen"_s, [](const QVariant &arguments) {
        OwnerProvider *owner = scopeOwner();
        // The same lookup as the form's edit path, so this page too starts from the listed staff
        // member and not from a bare id.
        return new EmployeeDocumentsScreen(lastListedEmployee(owner, argumentId(arguments)), owner);
    });
    table.add(u"CertificatesScreen"_s, [](const QVariant &) { return new CertificatesScreen(scopeOwner()); });
    table.add(u"EmploymentCalcScreen"_s, [](const QVariant &) { return new EmploymentCalcScreen; });
    table.add(u"InvitationsScreen"_s, [](const QVariant &) { return new InvitationsScreen(false, scopeOwner()); });
    table.add(u"LeaveRequestsScreen"_s, [](const QVariant &) { return new LeaveRequestsScreen(scopeOwner()); });
}

} // namespace nuvela::owner_screens
