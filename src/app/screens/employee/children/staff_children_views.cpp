/*
 * Fetches the children for the staff sheets and fills in the location recovery request for a
 * child's mark. The two functions are independent and keep no state; both read the session holder
 * and accept a null one.
 */
#include "screens/employee/children/staff_children_views.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/staff/staff_children_rules.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::staff_views {

QCoro::Task<std::optional<QList<Child>>> fetchAllChildren(QPointer<AuthProvider> auth)
{
    // The session is read before the wait and not touched after it, so a sign-out meanwhile does
    // no harm here.
    if (!auth || !auth->token())
        co_return std::nullopt;
    QList<Child> children;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(auth.data());
        const QList<QJsonObject> rows = co_await api->getChildren(*auth->token());
        for (const QJsonObject &row : rows)
            children.append(Child::fromJson(row));
    } catch (...) {
        // Drops rows already converted: if the third of five throws, the caller gets none, not
        // two.
        children.clear();
    }
    co_return children;
}

GpsRecoveryRequest childMarkRecovery(const AuthProvider *auth, const QString &action, const QString &message,
                                     const QString &code, qint64 childId)
{
    GpsRecoveryRequest request;
    request.action = action;
    request.personName = staff_children::staffPersonName(auth ? auth->user() : std::nullopt);
    request.daycareName = staff_children::daycareNameOr(auth ? auth->daycareName() : std::nullopt);
    request.message = message;
    request.code = code;
    request.personType = u"child"_s;
    request.personId = childId;
    return request;
}

} // namespace nuvela::staff_views
