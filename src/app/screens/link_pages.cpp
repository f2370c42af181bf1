#include "screens/link_pages.h"

#include "models/child.h"
#include "providers/app_scope.h"
#include "providers/owner_provider.h"
#include "screens/admin/debug_state_screen.h"
#include "screens/common/schedule/daily_schedule_screen.h"
#include "screens/employee/attendance/waiting_at_gate_screen.h"
#include "screens/employee/self_service/employee_work_hours_approval_screen.h"
#include "screens/owner/children/child_form_screen.h"
#include "screens/owner/journal/journal_screen.h"
#include "screens/owner/messaging/messages_screen.h"
#include "screens/owner/owner_screens.h"
#include "screens/owner/people/pending_attendance_screen.h"
#include "screens/owner/safety/emergency_report_screen.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/owner/shopping/shopping_list_screen.h"
#include "screens/owner/suppliers/suppliers_list_screen.h"
#include "widgets/frame/navigator.h"

#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

AuthProvider *scopeAuth()
{
    AppScope *scope = AppScope::current();
    return scope ? scope->auth() : nullptr;
}

OwnerProvider *scopeOwner()
{
    AppScope *scope = AppScope::current();
    return scope ? scope->owner() : nullptr;
}

// The child that a page was opened for ({"child": the child's whole record,
// as Child::toCacheJson writes it}).
std::optional<Child> childArgument(const QVariantMap &arguments)
{
    const QVariant child = arguments.value(u"child"_s);
    if (!child.isValid())
        return std::nullopt;
    return Child::fromJson(child.toJsonObject());
}

// The owner's screens that the staff screens open by name ("/staff/<screen>").
// Whether the staff member may open one is the staff screen's to decide (a
// manager's way into the daycare's settings and books hands the owner's
// holder the manager's own session first).
void registerStaffPages()
{
    Navigator::registerPage(u"/staff/JournalScreen"_s,
                            [](const QVariantMap &arguments) { return new JournalScreen(childArgument(arguments)); });
    Navigator::registerPage(u"/staff/ChildFormScreen"_s, [](const QVariantMap &arguments) {
        return new ChildFormScreen(childArgument(arguments), scopeOwner());
    });
    Navigator::registerPage(u"/staff/ShoppingListScreen"_s,
                            [](const QVariantMap &) { return new ShoppingListScreen(true, nullptr, scopeAuth()); });
    Navigator::registerPage(u"/staff/SuppliersListScreen"_s,
                            [](const QVariantMap &) { return new SuppliersListScreen(scopeAuth(), scopeOwner()); });
    Navigator::registerPage(u"/staff/OwnerSettingsScreen"_s,
                            [](const QVariantMap &) { return new OwnerSettingsScreen(false); });
    Navigator::registerPage(u"/staff/FinanceScreen"_s,
                            [](const QVariantMap &) { return owner_screens::create(u"FinanceScreen"_s, QString()); });
}

} // namespace

void registerLinkPages()
{
    // One Navigator::registerPage(name, factory) line per screen that a link
    // opens; the factory gets the link's arguments as a QVariantMap.
    Navigator::registerPage(u"waiting_at_gate"_s, [](const QVariantMap &) { return new WaitingAtGateScreen; });
    Navigator::registerPage(u"employee_work_hours_approval"_s, [](const QVariantMap &arguments) {
        return EmployeeWorkHoursApprovalScreen::fromArguments(arguments);
    });
    Navigator::registerPage(u"pending_attendance"_s, [](const QVariantMap &) { return new PendingAttendanceScreen; });
    // The communication centre opens on its compose tab.
    Navigator::registerPage(u"messages"_s, [](const QVariantMap &) { return new MessagesScreen; });
    Navigator::registerPage(u"daily_schedule"_s, [](const QVariantMap &) { return new DailyScheduleScreen; });
    Navigator::registerPage(u"emergency_report"_s, [](const QVariantMap &) { return new EmergencyReportScreen; });
    Navigator::registerPage(u"journal"_s, [](const QVariantMap &) { return new JournalScreen; });
    // The long press on the drawers' version line.
    Navigator::registerPage(u"/debug-state"_s, [](const QVariantMap &) { return new DebugStateScreen; });
    registerStaffPages();
}

} // namespace nuvela
