#include "providers/app_scope.h"
#include "screens/owner/owner_page_table.h"
#include "screens/owner/planning/annual_work_plan_screen.h"
#include "screens/owner/planning/menu_screen.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerPlanningPages(PageTable &table)
{
    table.add(u"AnnualWorkPlanScreen"_s,
              [](const QVariant &) { return new AnnualWorkPlanScreen(scopeOwner(), scopeAuth()); });
    table.add(u"MenuScreen"_s, [](const QVariant &) { return new MenuScreen(scopeOwner()); });
}

} // namespace nuvela::owner_screens
