/*
 * Turns the screen names used by the parent's home into widgets and puts them on the navigator.
 * openScreen() is the way in for full pages: it finds the navigator around its context, has
 * createScreen() make the page and pushes it under a route named after the screen. createScreen()
 * takes the session and the children from the current AppScope, while createTab() gets both from
 * its caller. Both compare the name line by line, but an unknown one gives null as a tab and a
 * titled placeholder as a screen.
 */
#include "screens/parent/home/parent_home_screens.h"

#include "screens/common/cloud/cloud_settings_screen.h"
#include "screens/common/notifications/push_settings_screen.h"

#include "providers/app_scope.h"
#include "providers/children_provider.h"
#include "screens/accessibility_settings_screen.h"
#include "screens/common/account_deletion_screen.h"
#include "screens/common/app_logs_screen.h"
#include "screens/common/calendars/combined_calendar_screen.h"
#include "screens/common/gallery/parent_gallery_screen.h"
#include "screens/common/local_error_log_screen.h"
#include "screens/common/messaging/chat_screens.h"
#include "screens/common/schedule/daily_schedule_screen.h"
#include "screens/milestones_screen.h"
#include "screens/parent/attendance/monthly_report_dialog.h"
#include "screens/parent/attendance/parent_attendance_tab.h"
#include "screens/parent/payments/parent_payment_screen.h"
#include "screens/parent/services/parent_edit_child_screen.h"
#include "screens/parent/services/parent_edit_profile_screen.h"
#include "screens/parent/services/parent_events_screen.h"
#include "screens/parent/services/parent_journal_screen.h"
#include "screens/parent/services/parent_medical_clearance_screen.h"
#include "screens/parent/services/parent_messages_screen.h"
#include "screens/parent/services/parent_missing_items_screen.h"
#include "screens/parent/services/parent_pickup_screen.h"
#include "screens/parent/services/parent_shabbat_screen.h"
#include "services/parent/parent_home_layout.h"
#include "widgets/base/placeholder_page.h"
#include "widgets/frame/navigator.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::parent_home_screens {

namespace {

// The child a screen is opened for: the record of the children list, else
// what the arguments say of it.
Child childOf(AppScope *scope, const QVariantMap &arguments)
{
    // A missing or unreadable "child_id" reads as 0. When the list holds no record with the id, or
    // there is no scope, the answer is a child that carries just the id and the first name, so a
    // screen opened this way must not count on the other fields.
    const qint64 id = arguments.value(u"child_id"_s).toLongLong();
    if (scope && scope->children()) {
        for (const Child &child : scope->children()->children()) {
            if (child.id == id)
                return child;
        }
    }
    Child child;
    child.id = id;
    child.firstName = arguments.value(u"child_name"_s).toString();
    return child;
}

} // namespace

// The messages tab is made from the content widget alone, whereas createScreen() makes
// ParentMessagesScreen for the full page; the journal is the same class in both places.
QWidget *createTab(const QString &screenId, AuthProvider *auth, ChildrenProvider *children, QWidget *parent)
{
    if (screenId == u"ParentAttendanceTab"_s)
        return new ParentAttendanceTab(auth, children, parent);
    if (screenId == u"ParentMessagesContent"_s)
        return new ParentMessagesContent(auth, parent);
    if (screenId == u"ParentJournalScreen"_s)
        return new ParentJournalScreen(auth, children, parent);
    return nullptr;
}

QWidget *createScreen(const QString &screenId, const QVariantMap &arguments)
{
    // Without a current scope `auth` is null and is passed on as such; the scope is tested again
    // wherever more is taken from it.
    AppScope *scope = AppScope::current();
    AuthProvider *auth = scope ? scope->auth() : nullptr;
    if (screenId == u"ParentEditProfileScreen"_s)
        return new ParentEditProfileScreen(auth);
    if (screenId == u"PushSettingsScreen"_s)
        return new PushSettingsScreen(auth);
    if (screenId == u"ParentPickupScreen"_s)
        return new ParentPickupScreen(auth, scope ? scope->children() : nullptr);
    if (screenId == u"ParentEditChildScreen"_s)
        return new ParentEditChildScreen(auth, childOf(scope, arguments));
    if (screenId == u"ParentMedicalClearanceScreen"_s)
        return new ParentMedicalClearanceScreen(auth, childOf(scope, arguments));
    // The scope is part of the condition because its accessibility settings are needed: without
    // one the name goes on down to the placeholder.
    if (screenId == u"AccessibilitySettingsScreen"_s && scope)
        return new AccessibilitySettingsScreen(scope->accessibility());
    if (screenId == u"ParentMessagesScreen"_s)
        return new ParentMessagesScreen(auth);
    if (screenId == u"ChatConversationsScreen"_s)
        return new ChatConversationsScreen(auth);
    if (screenId == u"ParentJournalScreen"_s)
        return new ParentJournalScreen(auth, scope ? scope->children() : nullptr);
    if (screenId == u"ParentEventsScreen"_s)
        return new ParentEventsScreen(auth);
    if (screenId == u"ParentShabbatScreen"_s)
        return new ParentShabbatScreen(auth);
    if (screenId == u"CombinedCalendarScreen"_s)
        return new CombinedCalendarScreen(auth, {.isParentView = true});
    if (screenId == u"ParentMissingItemsScreen"_s) {
        // A missing "report_id" reads as 0. Ids from 1 on are passed as the report to focus: 7
        // goes in as 7, 0 as no value.
        const qint64 focus = arguments.value(u"report_id"_s).toLongLong();
        return new ParentMissingItemsScreen(auth, focus >= 1 ? std::optional<qint64>(focus) : std::nullopt);
    }
    if (screenId == u"MilestonesScreen"_s)
        return new MilestonesScreen(arguments.value(u"child_id"_s).toLongLong(),
                                    arguments.value(u"child_name"_s).toString(), false, auth);
    if (screenId == u"DailyScheduleScreen"_s)
        return new DailyScheduleScreen(auth);
    if (screenId == u"ParentGalleryScreen"_s)
        return new ParentGalleryScreen(auth, scope ? scope->children() : nullptr);
    if (screenId == u"ParentPaymentScreen"_s)
        return new ParentPaymentScreen(auth);
    if (screenId == u"AppLogsScreen"_s)
        return new AppLogsScreen;
    if (screenId == u"LocalErrorLogScreen"_s)
        return new LocalErrorLogScreen;
    if (screenId == u"AccountDeletionScreen"_s)
        return new AccountDeletionScreen(auth);
    // The parent's own cloud storage.
    if (screenId == u"CloudSettingsScreen"_s)
        return new CloudSettingsScreen(scope ? scope->cloud() : nullptr);
    const QString title = parent_home::screenTitle(screenId);
    auto *page = new PlaceholderPage(title);
    page->setObjectName(screenId);
    // Each argument becomes a dynamic property of the page under its own key, so what the screen
    // was opened for can be read from it.
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        page->setProperty(it.key().toUtf8().constData(), it.value());
    return page;
}

void openScreen(QWidget *context, const QString &screenId, const QVariantMap &arguments)
{
    // The report is a dialog and not a route, so it is handled before the navigator is looked up
    // and needs none.
    if (screenId == u"MonthlyReportDialog"_s) {
        AppScope *scope = context ? AppScope::of(context) : AppScope::current();
        showMonthlyReportDialog(context, scope ? scope->auth() : nullptr, scope ? scope->children() : nullptr);
        return;
    }
    // Looked up before the page is made: without a navigator nothing would take ownership of a
    // page, so none is created.
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        return;
    navigator->push(createScreen(screenId, arguments), RouteSettings(u"/parent/"_s + screenId, arguments));
}

} // namespace nuvela::parent_home_screens
