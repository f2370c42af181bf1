/*
 * Registers the children pages of the owner area in a table, each under its name with a function
 * that builds the screen. The functions look up the shared providers when they run, not at
 * registration. Pages about one child read its id from the arguments, and most of those turn it
 * into the child as last listed.
 */
#include "screens/owner/children/birthday_reminders_screen.h"
#include "screens/owner/children/child_detail_screen.h"
#include "screens/owner/children/child_development_screen.h"
#include "screens/owner/children/child_documents_screen.h"
#include "screens/owner/children/child_form_screen.h"
#include "screens/owner/children/child_health_screen.h"
#include "screens/owner/children/children_report_screen.h"
#include "screens/owner/children/excel_import_screen.h"
#include "screens/owner/children/form_parity_screen.h"
#include "screens/owner/owner_page_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerChildrenPages(PageTable &table)
{
    table.add(u"ChildFormScreen"_s, [](const QVariant &arguments) -> QWidget * {
        // Without an id a new child; with one the child as last loaded (the
        // form fetches the record again once it is shown).
        OwnerProvider *owner = scopeOwner();
        // The test is for the key itself, not its value: a map holding "id" takes the path of an
        // existing child.
        if (!arguments.toMap().contains(u"id"_s))
            return new ChildFormScreen(std::nullopt, owner);
        return new ChildFormScreen(lastListedChild(owner, argumentId(arguments)), owner);
    });
    // This screen gets the bare id instead of a listed child, and the auth provider as well.
    table.add(u"ChildDetailScreen"_s, [](const QVariant &arguments) {
        return new ChildDetailScreen(argumentId(arguments), scopeOwner(), scopeAuth());
    });
    // The child as last listed; its id is what the screens send.
    table.add(u"ChildHealthScreen"_s, [](const QVariant &arguments) {
        // One provider serves both the lookup and the screen, so the child and the later requests
        // belong together.
        OwnerProvider *owner = scopeOwner();
        return new ChildHealthScreen(lastListedChild(owner, argumentId(arguments)), owner);
    });
    table.add(u"ChildDocumentsScreen"_s, [](const QVariant &arguments) {
        OwnerProvider *owner = scopeOwner();
        return new ChildDocumentsScreen(lastListedChild(owner, argumentId(arguments)), owner);
    });
    table.add(u"ChildDevelopmentScreen"_s, [](const QVariant &arguments) {
        OwnerProvider *owner = scopeOwner();
        return new ChildDevelopmentScreen(lastListedChild(owner, argumentId(arguments)), owner);
    });
    table.add(u"OwnerMilestonesHubScreen"_s,
              [](const QVariant &) { return new OwnerMilestonesHubScreen(scopeOwner()); });
    table.add(u"ExcelImportScreen"_s, [](const QVariant &) { return new ExcelImportScreen(scopeOwner()); });
    table.add(u"ChildrenReportScreen"_s, [](const QVariant &) { return new ChildrenReportScreen(scopeOwner()); });
    // Built without a provider, unlike its neighbours.
    table.add(u"FormParityScreen"_s, [](const QVariant &) { return new FormParityScreen; });
    table.add(u"BirthdayRemindersScreen"_s, [](const QVariant &) { return new BirthdayRemindersScreen(scopeAuth()); });
}

} // namespace nuvela::owner_screens
