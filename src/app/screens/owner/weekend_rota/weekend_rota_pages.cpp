/*
 * Registers a factory for the parents-of-the-week screen under its class name; the page argument
 * is ignored and scopeAuth() supplies the login.
 */
#include "screens/owner/owner_page_table.h"
#include "screens/owner/weekend_rota/shabbat_parents_screen.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerWeekendRotaPages(PageTable &table)
{
    table.add(u"ShabbatParentsScreen"_s, [](const QVariant &) { return new ShabbatParentsScreen(scopeAuth()); });
}

} // namespace nuvela::owner_screens
