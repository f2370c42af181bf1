#include "screens/linked_role_modes.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/role_homes.h"
#include "services/shell/ui_bridge.h"
#include "utils/errors.h"
#include "widgets/frame/navigator.h"
#include "widgets/shell/impersonation_frame.h"

#include <QPointer>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QCoro::Task<> openLinkedMode(QWidget *context, UserType target, QString routeName,
                             std::function<QWidget *()> createHome)
{
    AppScope *scope = context ? AppScope::of(context) : AppScope::current();
    const QPointer<AuthProvider> auth = scope ? scope->auth() : nullptr;
    const QPointer<Navigator> navigator = context ? Navigator::of(context) : nullptr;
    if (!auth)
        co_return;
    // A swap always starts from the primary identity.
    if (auth->primarySnapshot())
        co_await auth->restorePrimaryRole();
    if (!auth)
        co_return;
    // The role opens with a fresh list from the backend: tokens kept since
    // sign-in may have gone stale, and a role opened without the backend
    // would only show its built-in fallbacks.
    if (!co_await auth->reloadLinkedRoles()) {
        UiBridge::snack(u"לא ניתן לעבור לכובע כעת: אין תשובה מהשרת. בדקו את החיבור ונסו שוב."_s, SnackKind::failure);
        co_return;
    }
    if (!auth)
        co_return;
    const bool swapped = co_await auth->swapToLinkedRole(target);
    if (!swapped || !auth)
        co_return;

    const quint64 generation = auth->sessionGeneration();

    std::exception_ptr failure;
    try {
        if (!navigator)
            throw AppException(u"אין מסך פתוח שאפשר לפתוח ממנו את התפקיד"_s);
        auto *frame = new ImpersonationFrame(createHome());
        co_await navigator->push(frame, RouteSettings(routeName));
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the role this operation opened is ended here: once the identity
    // moved on (a return already made, or another role opened from the
    // page), the return is not this operation's.
    if (auth && auth->sessionGeneration() == generation)
        co_await auth->restorePrimaryRole();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

QCoro::Task<> openLinkedParentMode(QWidget *context)
{
    return openLinkedMode(context, UserType::parent, u"/linked-parent"_s, [] { return createParentHome(nullptr); });
}

QCoro::Task<> openLinkedEmployeeMode(QWidget *context)
{
    return openLinkedMode(context, UserType::employee, u"/linked-employee"_s,
                          [] { return new EmployeeHomeScreen(true, 0); });
}

QCoro::Task<> openLinkedOwnerMode(QWidget *context)
{
    return openLinkedMode(context, UserType::owner, u"/linked-owner"_s, [] { return createOwnerHome(nullptr); });
}

} // namespace nuvela
