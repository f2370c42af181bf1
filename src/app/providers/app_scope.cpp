/*
 * Builds the shared state holders, wires them together and lets any object find them. A lookup
 * climbs the object's parents for a scope property and falls back to the scope created last. The
 * session view stands between the root and AuthProvider, passing on its identity, its change
 * signal and the reset registrations. Following the network is a small state machine over three
 * flags: a request made while a stored session is being checked is parked, and
 * endNetworkFollowWait() carries it out later.
 */
#include "providers/app_scope.h"

#include "models/user_type.h"
#include "providers/accessibility_settings_provider.h"
#include "providers/app_lock_provider.h"
#include "providers/attendance_provider.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "providers/cloud_provider.h"
#include "providers/expense_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "services/api_service.h"
#include "services/attendance/biometric_service.h"
#include "services/calendars/vacation_calendar_cache.h"
#include "services/shell/connectivity_service.h"
#include "services/shell/offline_queue_service.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A QPointer, so current() gives null rather than a dangling pointer once the scope is gone.
QPointer<AppScope> g_current;

// The root's view of the signed-in identity, read from AuthProvider.
class AuthSessionView final : public SessionView {
public:
    explicit AuthSessionView(AuthProvider *auth) : m_auth(auth)
    {
        // Signal to signal: whoever listens to the view hears each change of AuthProvider without
        // knowing about it.
        connect(auth, &AuthProvider::changed, this, &SessionView::changed);
    }

    OverlayIdentity identity() const override
    {
        OverlayIdentity id;
        id.signedIn = m_auth->isAuthenticated();
        if (const auto type = m_auth->userType())
            id.userType = userTypeText(*type);
        id.isManager = m_auth->isManager();
        id.tabletType = m_auth->tabletType().value_or(QString());
        id.supportAssumeActive = m_auth->supportAssumeActive();
        return id;
    }
    void retryPushRegistration() override { m_auth->onForeground(); }
    void addRoleSwapListener(const QString &id, std::function<void()> reset) override
    {
        m_auth->registerResetOperation(id, std::move(reset));
    }

private:
    // Borrowed from the scope, which drops the view before it destroys the AuthProvider.
    AuthProvider *m_auth;
};

QCoro::Task<> syncOfflineQueue()
{
    co_await OfflineQueueService::instance().syncPending();
}

} // namespace

AppScope::AppScope() : AppScope(Options{}) { }

AppScope::AppScope(Options options, QObject *parent)
    : QObject(parent),
      m_auth(std::make_unique<AuthProvider>()),
      m_attendance(std::make_unique<AttendanceProvider>()),
      m_children(std::make_unique<ChildrenProvider>()),
      m_expenses(std::make_unique<ExpenseProvider>()),
      m_owner(std::make_unique<OwnerProvider>()),
      m_cloud(std::make_unique<CloudProvider>()),
      m_connectivity(std::make_unique<ConnectivityService>(nullptr, ConnectivityService::Source::none)),
      m_accessibility(std::make_unique<AccessibilitySettingsProvider>()),
      m_appLock(std::make_unique<AppLockProvider>()),
      m_followNetwork(options.followNetwork)
{
    // The default view needs the AuthProvider, which the initialiser list has already made by now.
    m_session = options.session ? std::move(options.session) : std::make_unique<AuthSessionView>(m_auth.get());
    connect(m_connectivity.get(), &ConnectivityService::backOnline, this, [] { syncOfflineQueue(); });
    // While the stored session is checked, and after the backend accepted
    // it, the network watch waits for the first page's data.
    connect(m_auth.get(), &AuthProvider::storedSessionRead, this, [this] { m_networkFollowWaits = true; });
    // Runs at every change of the session holder but acts only while the wait is on and loading is
    // over. If storedSessionAnswered() is false by then, the wait ends here; if it is true, the
    // flag stays up until endNetworkFollowWait() is called from elsewhere.
    connect(m_auth.get(), &AuthProvider::changed, this, [this] {
        if (m_networkFollowWaits && !m_auth->isLoading() && !m_auth->storedSessionAnswered())
            endNetworkFollowWait();
    });
    if (options.loadSettings)
        m_accessibility->load();
    g_current = this;
}

AppScope::~AppScope()
{
    // The view may listen to the session holder; it goes first.
    m_session.reset();
}

AppScope *AppScope::of(const QObject *object)
{
    for (const QObject *w = object; w; w = w->parent()) {
        // An object without the property yields an invalid QVariant, which converts to a null
        // pointer, so the climb goes on to the parent. A null object skips the loop.
        if (auto *scope = w->property("nuvelaAppScope").value<AppScope *>())
            return scope;
    }
    return current();
}

AppScope *AppScope::current()
{
    return g_current.data();
}

std::shared_ptr<ApiService> AppScope::api()
{
    // Made at the first request and also published through setShared(), so later calls get the
    // same client.
    if (!m_api) {
        m_api = std::make_shared<ApiService>();
        ApiService::setShared(m_api);
    }
    return m_api;
}

std::shared_ptr<ApiService> AppScope::apiFor(const QObject *object)
{
    // of() already falls back to the current scope, so the line below is reached only when there
    // is no scope at all.
    if (AppScope *scope = of(object))
        return scope->api();
    return ApiService::shared();
}

std::optional<QString> AppScope::tokenFor(const QObject *object, AuthProvider *given)
{
    AuthProvider *auth = given;
    if (!auth) {
        AppScope *scope = of(object);
        if (!scope)
            scope = current();
        auth = scope ? scope->auth() : nullptr;
    }
    // An empty token counts as none, so a caller gets either a usable string or nullopt. When
    // `given` has no token, the scope's own holder is not tried instead.
    if (!auth || !auth->token() || auth->token()->isEmpty())
        return std::nullopt;
    return auth->token();
}

void AppScope::followNetwork()
{
    // Only the wish is kept, so several calls during the wait lead to one start, and
    // networkFollowAsked() stays false until then.
    if (m_networkFollowWaits) {
        m_networkFollowPending = true;
        return;
    }
    // Set even when the options turn following off: it records the request, not the state of the
    // backend.
    m_networkFollowAsked = true;
    if (m_followNetwork)
        m_connectivity->followPlatform();
}

void AppScope::endNetworkFollowWait()
{
    // The flag is lowered before followNetwork() runs below; were it still up, that call would
    // park the request again. A second call returns here.
    if (!std::exchange(m_networkFollowWaits, false))
        return;
    if (std::exchange(m_networkFollowPending, false))
        followNetwork();
}

void AppScope::registerRoleSwapResets()
{
    // The default view hands these callbacks to AuthProvider, which is destroyed after the other
    // holders. A callback can therefore outlive its holder, and the QPointer turns it into a no-op
    // then.
    m_session->addRoleSwapListener(u"children"_s, [c = QPointer(m_children.get())] {
        if (c)
            c->resetForRoleSwap();
    });
    m_session->addRoleSwapListener(u"owner"_s, [o = QPointer(m_owner.get())] {
        if (o)
            o->resetForRoleSwap();
    });
    m_session->addRoleSwapListener(u"expenses"_s, [e = QPointer(m_expenses.get())] {
        if (e)
            e->resetForRoleSwap();
    });
    m_session->addRoleSwapListener(u"attendance"_s, [a = QPointer(m_attendance.get())] {
        if (a)
            a->resetForRoleSwap();
    });
    // The biometric client keeps the last token handed to it.
    m_session->addRoleSwapListener(u"biometric"_s, [] { BiometricService::forgetToken(); });
    // The vacation-calendar days belong to the identity that loaded them.
    m_session->addRoleSwapListener(u"vacation_calendar"_s, [] { VacationCalendarCache::instance().clear(); });
}

} // namespace nuvela

#include "moc_app_scope.cpp"
