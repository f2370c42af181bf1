/*
 * Carries out the actions of the staff home: it turns a screen's identifier into a widget and
 * shows it through the navigator, replaces the profile photo, and leads managers to the daycare's
 * settings in the app or in the browser. openScreen() finds the navigator, lets createScreen()
 * build the page and pushes it. The session comes from the AppScope, and two of the owner's
 * screens also need the owner's holder to have the manager's token before they are built. The
 * management sheet only offers the choice; its buttons call the same functions that can be called
 * directly.
 */
#include "screens/employee/home/staff_home_actions.h"

#include "screens/common/cloud/cloud_settings_screen.h"
#include "screens/common/notifications/push_settings_screen.h"
#include "utils/log_categories.h"

#include "l10n/app_localizations.h"
#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/common/account_deletion_screen.h"
#include "screens/common/app_logs_screen.h"
#include "screens/common/assistant/ai_assistant_screen.h"
#include "screens/common/calendars/combined_calendar_screen.h"
#include "screens/common/gallery/parent_gallery_screen.h"
#include "screens/common/local_error_log_screen.h"
#include "screens/common/schedule/daily_schedule_screen.h"
#include "screens/employee/attendance/attendance_history_sheet.h"
#include "screens/employee/attendance/employee_biometric_self_screen.h"
#include "screens/employee/attendance/waiting_at_gate_screen.h"
#include "screens/employee/home/employee_settings_screen.h"
#include "screens/employee/self_service/employee_daycare_info_screen.h"
#include "screens/employee/self_service/employee_edit_profile_screen.h"
#include "screens/employee/self_service/employee_medical_verification_screen.h"
#include "screens/employee/self_service/employee_messages_screen.h"
#include "screens/employee/self_service/employee_shabbat_screen.h"
#include "screens/employee/self_service/employee_work_hours_approval_screen.h"
#include "screens/employee/self_service/employee_work_journal_screen.h"
#include "screens/employee/self_service/leave_request_sheet.h"
#include "screens/employee/self_service/monthly_reports_sheet.h"
#include "screens/employee/self_service/staff_messages_sheet.h"
#include "services/api/api_core.h"
#include "services/api_service.h"
#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"
#include "services/shell/web_dashboard_link.h"
#include "services/staff/staff_home_layout.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/placeholder_page.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/profile_photo_picker.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::staff_home_actions {

namespace {

// Prefers the navigator around the given widget and falls back on the application-wide one, also
// when the context is null. The result can still be null, so callers check it.
Navigator *navigatorFor(QWidget *context)
{
    if (Navigator *navigator = context ? Navigator::of(context) : nullptr)
        return navigator;
    return nuvelaNavigatorKey().currentState();
}

// One of the owner's screens that the staff home opens by its name (the
// window registers them with the navigator at start); null when none is.
QWidget *ownerPage(const QString &screenId)
{
    // The identifier becomes a route name, so "JournalScreen" is looked up as
    // "/staff/JournalScreen".
    return Navigator::createPage(u"/staff/"_s + screenId);
}

// One entry of the daycare management sheet.
QPushButton *managementEntry(const QString &title, const QString &subtitle, QWidget *parent, const QString &name)
{
    // Title and subtitle share one button text, split by a line break, so the whole entry is a
    // single click target.
    auto *button = new QPushButton(title + u"\n"_s + subtitle, parent);
    button->setObjectName(name);
    button->setProperty("buttonStyle", u"text"_s);
    AppTheme::setStyle(button, u"text-align: @leading; padding: 8px;"_s);
    return button;
}

} // namespace

// A null context means the current scope, which is how createScreen() asks for the session. A
// widget outside any scope gives null and does not fall back on the current one.
AuthProvider *authOf(QWidget *context)
{
    AppScope *scope = context ? AppScope::of(context) : AppScope::current();
    return scope ? scope->auth() : nullptr;
}

// Lets the user pick and crop a photo, uploads it and puts the new address into the session. It
// ends silently without a session or a chosen file; only a failed upload or a finished change
// shows a message.
QCoro::Task<> changeProfilePhoto(QWidget *context, bool refreshPersonal, QString errorPrefix)
{
    // The widget and the session can both go away while the picker or a request is open, so each
    // is held by a guarded pointer and checked again after the waits.
    QPointer<QWidget> caller(context);
    QPointer<AuthProvider> auth(authOf(context));
    if (!auth || !auth->token())
        co_return;
    // The token is copied before the picker opens, so the upload uses the one read here and needs
    // nothing from the session afterwards.
    const QString token = *auth->token();
    const std::optional<QString> file = co_await pickAndCropProfilePhoto(context);
    if (!file || !caller)
        co_return;
    QString address;
    try {
        const std::shared_ptr<ApiService> client = AppScope::apiFor(context);
        ApiService &api = *client;
        const QJsonObject reply = co_await api.uploadEmployeeProfilePhoto(token, *file);
        // A reply without this field gives an empty string instead of an error; the check below
        // deals with it.
        address = reply.value(u"profile_photo_url"_s).toVariant().toString().trimmed();
    } catch (...) {
        const QString text = errorPrefix + friendlyErrorMessage(std::current_exception());
        // The log line is written even if the calling widget is gone; the message to the user is
        // not.
        qCWarning(lcStaffHome).noquote() << "[staffHome/photo] upload failed - the old photo stays:" << text;
        if (caller)
            UiBridge::snack(text, SnackKind::failure);
        co_return;
    }
    if (!caller || !auth)
        co_return;
    // An empty address is not passed on, so a reply without one cannot blank the photo held by the
    // session.
    if (!address.isEmpty())
        auth->patchEmployeeProfilePhotoUrl(address);
    // On request, the personal data is also fetched again. That is one more wait, so the caller is
    // checked once more before the closing message.
    if (refreshPersonal) {
        co_await auth->refreshEmployeePersonalFromApi();
        if (!caller)
            co_return;
    }
    UiBridge::snack(u"תמונת הפרופיל עודכנה"_s, SnackKind::success);
}

// Maps an identifier to a new widget that has no parent yet, so the caller must place it. The
// result is never null: an unknown identifier, or an owner's page that cannot be built, falls
// through the remaining checks to the placeholder at the end. Identifiers are compared exactly,
// including case.
QWidget *createScreen(const QString &screenId)
{
    if (screenId == u"EmployeeSettingsScreen"_s)
        return new EmployeeSettingsScreen;
    if (screenId == u"PushSettingsScreen"_s)
        return new PushSettingsScreen(authOf(nullptr));
    if (screenId == u"WaitingAtGateScreen"_s)
        return new WaitingAtGateScreen;
    if (screenId == u"MessagesSheet"_s)
        return new StaffMessagesSheet(authOf(nullptr));
    if (screenId == u"EmployeeMessagesScreen"_s)
        return new EmployeeMessagesScreen(authOf(nullptr));
    // The owner's page is used only if the navigator can build it; otherwise the search goes on
    // and ends at the placeholder.
    if (screenId == u"JournalScreen"_s)
        if (QWidget *page = ownerPage(screenId))
            return page;
    if (screenId == u"EmployeeWorkJournalScreen"_s)
        return new EmployeeWorkJournalScreen(authOf(nullptr));
    if (screenId == u"AttendanceHistorySheet"_s)
        return new AttendanceHistorySheet(authOf(nullptr));
    if (screenId == u"MonthlyReportsSheet"_s)
        return new MonthlyReportsSheet(authOf(nullptr));
    if (screenId == u"LeaveRequestSheet"_s)
        return new LeaveRequestSheet(authOf(nullptr));
    if (screenId == u"EmployeeWorkHoursApprovalScreen"_s)
        return new EmployeeWorkHoursApprovalScreen(std::nullopt, std::nullopt, authOf(nullptr));
    // The staff member's personal pages.
    if (screenId == u"EmployeeEditProfileScreen"_s)
        return new EmployeeEditProfileScreen(authOf(nullptr));
    if (screenId == u"EmployeeDaycareInfoScreen"_s)
        return new EmployeeDaycareInfoScreen(authOf(nullptr));
    if (screenId == u"EmployeeMedicalVerificationScreen"_s)
        return new EmployeeMedicalVerificationScreen(authOf(nullptr));
    if (screenId == u"EmployeeShabbatScreen"_s)
        return new EmployeeShabbatScreen(authOf(nullptr));
    if (screenId == u"ParentGalleryScreen"_s) {
        AppScope *scope = AppScope::current();
        // Without a current scope the gallery is given null for both the session and the children.
        return new ParentGalleryScreen(authOf(nullptr), scope ? scope->children() : nullptr);
    }
    if (screenId == u"DailyScheduleScreen"_s)
        return new DailyScheduleScreen(authOf(nullptr));
    if (screenId == u"EmployeeBiometricSelfScreen"_s)
        return new EmployeeBiometricSelfScreen(authOf(nullptr));
    if (screenId == u"CombinedCalendarScreen"_s)
        return new CombinedCalendarScreen(authOf(nullptr), {.isEmployeeView = true});
    // The drawer offers the suppliers to managers (and by the module
    // permission); the service decides what the staff member's session may see.
    if (screenId == u"ShoppingListScreen"_s || screenId == u"SuppliersListScreen"_s)
        if (QWidget *page = ownerPage(screenId))
            return page;
    // A manager's way to the daycare's settings, through the owner's holder
    // with the manager's own session; any other staff member gets no such screen.
    if (screenId == u"OwnerSettingsScreen"_s) {
        AppScope *scope = AppScope::current();
        AuthProvider *auth = scope ? scope->auth() : nullptr;
        // All four conditions must hold: a session, a manager, a token and an owner's holder. If
        // one is missing, the code goes on to the placeholder, which carries just the screen's
        // title.
        if (auth && auth->isManager() && auth->token() && scope->owner()) {
            // The token goes into the holder before the page is created, so the page already finds
            // the manager's session there when it is built.
            scope->owner()->setToken(*auth->token());
            if (QWidget *page = ownerPage(screenId))
                return page;
        }
    }
    if (screenId == u"FinanceScreen"_s) {
        // A manager keeps the daycare's books through the owner's holder,
        // with the manager's own session.
        AppScope *scope = AppScope::current();
        AuthProvider *auth = scope ? scope->auth() : nullptr;
        if (auth && auth->isManager() && auth->token() && scope->owner()) {
            // The same order as for the owner's settings: first the token, then the page.
            scope->owner()->setToken(*auth->token());
            if (QWidget *page = ownerPage(screenId))
                return page;
        }
    }
    if (screenId == u"AppLogsScreen"_s)
        return new AppLogsScreen;
    if (screenId == u"LocalErrorLogScreen"_s)
        return new LocalErrorLogScreen;
    if (screenId == u"AccountDeletionScreen"_s)
        return new AccountDeletionScreen;
    if (screenId == u"AiAssistantScreen"_s)
        return new AiAssistantScreen(authOf(nullptr));
    // The staff member's own cloud storage.
    if (screenId == u"CloudSettingsScreen"_s)
        return new CloudSettingsScreen;
    // The last resort: a page with the screen's title. It takes the identifier as its object name,
    // so it can still be found by it.
    const QString title = staff_home::screenTitle(screenId);
    auto *page = new PlaceholderPage(title);
    page->setObjectName(screenId);
    return page;
}

void openScreen(QWidget *context, const QString &screenId)
{
    // The navigator is looked up before the page is created; otherwise a page with nowhere to go
    // would be left without an owner.
    Navigator *navigator = navigatorFor(context);
    if (!navigator)
        return;
    QWidget *page = createScreen(screenId);
    // The home's sheets go over the page below it, its screens on top as pages.
    const bool sheet = qobject_cast<BottomSheet *>(page) != nullptr;
    // The route has the same "/staff/" name that ownerPage() uses. The last argument depends on
    // the widget's real type and not on its identifier, so a new sheet only has to derive from
    // BottomSheet to be shown as one.
    navigator->push(page, RouteSettings(u"/staff/"_s + screenId, {}, sheet));
}

// Opens the settings tab of the web dashboard in the browser; the sign-in there is separate from
// the app's session.
void openDaycareWebSettings(QWidget *context)
{
    QPointer<QWidget> caller(context);
    const QUrl url = webDaycareDashboardTab(u"settings"_s);
    // open() is tried only if canOpen() agrees, and a refusal by either one leads to the message
    // below.
    if (UrlLauncher::instance().canOpen(url) && UrlLauncher::instance().open(url))
        return;
    // With a null context, or once the calling widget is gone, the failure stays silent.
    if (caller)
        UiBridge::snack(u"לא ניתן לפתוח את הקישור"_s);
}

// Does nothing for anyone but a manager. Without a token or an owner's holder it still calls
// openScreen(), where createScreen() checks the same conditions again on the current scope and
// otherwise gives the placeholder.
void openDaycareSettingsForManager(QWidget *context)
{
    AppScope *scope = context ? AppScope::of(context) : AppScope::current();
    AuthProvider *auth = scope ? scope->auth() : nullptr;
    if (!auth || !auth->isManager())
        return;
    if (auth->token() && scope->owner())
        scope->owner()->setToken(*auth->token());
    openScreen(context, u"OwnerSettingsScreen"_s);
}

void showDaycareManagementOptionsSheet(QWidget *context)
{
    AuthProvider *auth = authOf(context);
    Navigator *navigator = navigatorFor(context);
    // The navigator is checked here too, before the sheet is built, because the sheet gets its
    // place only by being pushed.
    if (!auth || !auth->isManager() || !navigator)
        return;
    QPointer<QWidget> caller(context);
    auto *sheet = new DismissibleModalCard(u"ניהול מעון"_s, QString());
    sheet->setObjectName(u"DaycareManagementSheet"_s);
    setDirection(sheet, Direction::rightToLeft);
    QPushButton *inApp = managementEntry(u"הגדרות מעון באפליקציה"_s, u"עריכה מלאה — מקביל לטאב «הגדרות» בדשבורד האתר"_s,
                                         sheet->box(), u"DaycareSettingsInApp"_s);
    QPushButton *onWeb = managementEntry(u"הגדרות בדשבורד האתר"_s, u"נפתח בדפדפן (התחברות בדפדפן)"_s, sheet->box(),
                                         u"DaycareSettingsOnWeb"_s);
    sheet->body()->addWidget(inApp);
    sheet->body()->addWidget(onWeb);
    // Both buttons share this step: the sheet is finished first, then the action runs with the
    // widget that opened the sheet as its context, because the sheet is on its way out. If that
    // widget is gone, the tap only closes the sheet.
    const auto closeThen = [sheet, caller](void (*action)(QWidget *)) {
        sheet->finish();
        if (caller)
            action(caller);
    };
    // The sheet is the receiver of both connections, so they end together with it.
    QObject::connect(inApp, &QPushButton::clicked, sheet, [closeThen] { closeThen(&openDaycareSettingsForManager); });
    QObject::connect(onWeb, &QPushButton::clicked, sheet, [closeThen] { closeThen(&openDaycareWebSettings); });
    // The sheet is pushed as a popup under a route name of its own, and only after its buttons are
    // connected.
    navigator->push(sheet, RouteSettings::popup(u"/staff/daycare-management"_s));
}

} // namespace nuvela::staff_home_actions
