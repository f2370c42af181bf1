// The owner's daily operations: the emergency dossier (the work log with
// its incident reports is the owner's people's, routes_owner_people.cpp).

#include "core/routes.h"

#include "areas/operations/emergency_dossier_handlers.h"
#include "areas/operations/journal_handlers.h"
#include "areas/operations/missing_items_handlers.h"
#include "areas/operations/shabbat_parents_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerOperationsRoutes(RouteTable &t)
{
    t.add(u"GET"_s, u"/owner/emergency-dossier-pdf"_s, UserType::Owner, emergency_dossier::create);
    // The system's PDF viewer opens it without a session; the address is random and short-lived.
    t.add(u"GET"_s, u"/emergency-dossier/{token:text}"_s, kPublic, emergency_dossier::serve);

    // The journals: a child's recent days, and the manager's work journal.
    const UserTypes staffSide = UserType::Owner | UserType::Employee;
    t.add(u"GET"_s, u"/journal/child/{id}"_s, staffSide, journals::childJournal);
    t.add(u"POST"_s, u"/owner/journal/ai-describe"_s, staffSide, journals::aiDescribe);
    t.add(u"GET"_s, u"/owner/work-journal"_s, staffSide, journals::workJournal);
    t.add(u"POST"_s, u"/owner/work-journal"_s, staffSide, journals::addWorkJournalEntry);

    // Missing items reported to the parents, their catalogue and reminders.
    t.add(u"GET"_s, u"/owner/missing-items"_s, UserType::Owner, missing_items::list);
    t.add(u"POST"_s, u"/owner/missing-items"_s, UserType::Owner, missing_items::create);
    t.add(u"GET"_s, u"/owner/missing-items/templates"_s, UserType::Owner, missing_items::templates);
    t.add(u"POST"_s, u"/owner/missing-items/templates"_s, UserType::Owner, missing_items::addTemplate);
    t.add(u"DELETE"_s, u"/owner/missing-items/templates/{id}"_s, UserType::Owner, missing_items::removeTemplate);
    t.add(u"GET"_s, u"/owner/missing-items/recurring"_s, UserType::Owner, missing_items::recurring);
    t.add(u"POST"_s, u"/owner/missing-items/recurring"_s, UserType::Owner, missing_items::addRecurring);
    t.add(u"DELETE"_s, u"/owner/missing-items/recurring/{id}"_s, UserType::Owner, missing_items::removeRecurring);
    t.add(u"PUT"_s, u"/owner/missing-items/{id}"_s, UserType::Owner, missing_items::close);
    t.add(u"DELETE"_s, u"/owner/missing-items/{id}"_s, UserType::Owner, missing_items::remove);
    t.add(u"POST"_s, u"/owner/missing-items/{id}/photo"_s, UserType::Owner, missing_items::photo);
    // The weekend-parent rota of the daycare's classes.
    const QString rota = u"/owner/shabbat-parents"_s;
    t.add(u"GET"_s, rota + u"/settings"_s, UserType::Owner, shabbat_parents::settings);
    t.add(u"PUT"_s, rota + u"/settings"_s, UserType::Owner, shabbat_parents::updateSettings);
    t.add(u"GET"_s, rota + u"/rotation"_s, UserType::Owner, shabbat_parents::rotation);
    t.add(u"POST"_s, rota + u"/init-rotation"_s, UserType::Owner, shabbat_parents::initRotation);
    t.add(u"POST"_s, rota + u"/generate"_s, UserType::Owner, shabbat_parents::generate);
    t.add(u"GET"_s, rota + u"/schedule"_s, UserType::Owner, shabbat_parents::schedule);
    t.add(u"POST"_s, rota + u"/schedule/{id}/complete"_s, UserType::Owner, shabbat_parents::complete);
    t.add(u"POST"_s, rota + u"/schedule/{id}/certificate"_s, UserType::Owner, shabbat_parents::certificate);
    t.add(u"POST"_s, rota + u"/schedule/{id}/swap"_s, UserType::Owner, shabbat_parents::swap);
}

} // namespace nuvela::backend
