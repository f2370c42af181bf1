#pragma once

// The root's nine shared state holders, created once for the run in this
// order and ended with the root. Screens borrow them through
// AppScope::of(widget) (or current() where no widget is at hand). The
// scope itself needs no GUI.

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace nuvela {

class AccessibilitySettingsProvider;
class ApiService;
class AppLockProvider;
class AttendanceProvider;
class AuthProvider;
class ChildrenProvider;
class CloudProvider;
class ConnectivityService;
class ExpenseProvider;
class OwnerProvider;
class SessionView;

class AppScope : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The view of the signed-in identity; by default the one over the
        // scope's own AuthProvider.
        std::unique_ptr<SessionView> session;
        // Follow the platform's network state (tests turn it off). The
        // root starts following once someone is signed in, after its first
        // frame (followNetwork()).
        bool followNetwork = true;
        // Load the stored accessibility settings at once.
        bool loadSettings = true;
    };

    AppScope();
    explicit AppScope(Options options, QObject *parent = nullptr);
    ~AppScope() override;

    // The scope of the root that shows `widget`, else the current one.
    // Any object below the root in the parent chain will do (a widget's
    // parent chain is its object parent chain).
    static AppScope *of(const QObject *object);
    // The scope of the running root (the last created that is still alive).
    static AppScope *current();

    AuthProvider *auth() const { return m_auth.get(); }
    AttendanceProvider *attendance() const { return m_attendance.get(); }
    ChildrenProvider *children() const { return m_children.get(); }
    ExpenseProvider *expenses() const { return m_expenses.get(); }
    OwnerProvider *owner() const { return m_owner.get(); }
    CloudProvider *cloud() const { return m_cloud.get(); }
    ConnectivityService *connectivity() const { return m_connectivity.get(); }
    AccessibilitySettingsProvider *accessibility() const { return m_accessibility.get(); }
    AppLockProvider *appLock() const { return m_appLock.get(); }
    SessionView *session() const { return m_session.get(); }

    // The backend client that screens share for the run: one connection
    // pool, no session hooks, every call carries its own token. A caller
    // keeps its copy while its requests run.
    std::shared_ptr<ApiService> api();
    // The shared client of the scope showing `widget`; without a scope, a
    // client of the caller's own.
    static std::shared_ptr<ApiService> apiFor(const QObject *object);
    // The session token of `given`, else of the scope showing `object` (or
    // the current one); none while nobody is signed in.
    static std::optional<QString> tokenFor(const QObject *object, AuthProvider *given = nullptr);

    // Starts following the platform's network state, when the options ask
    // for it (the network-information backend loads here, not at creation).
    void followNetwork();
    // Whether following has started (the options may have kept the backend
    // from loading).
    bool networkFollowAsked() const { return m_networkFollowAsked; }
    // From the reading of a stored session, the watch asked for waits: a
    // session the backend accepts is online, so it waits on until the page
    // the session opens on has shown its first data (the router ends the
    // wait then); a check that fails or ends late ends the wait at once.
    void endNetworkFollowWait();
    bool networkFollowWaits() const { return m_networkFollowWaits; }

    // Registers, once, the resets run when the signed-in identity changes:
    // children, owner data, expenses, attendance.
    void registerRoleSwapResets();

private:
    // Declared in the order of creation; destroyed in reverse.
    std::unique_ptr<AuthProvider> m_auth;
    std::unique_ptr<AttendanceProvider> m_attendance;
    std::unique_ptr<ChildrenProvider> m_children;
    std::unique_ptr<ExpenseProvider> m_expenses;
    std::unique_ptr<OwnerProvider> m_owner;
    std::unique_ptr<CloudProvider> m_cloud;
    std::unique_ptr<ConnectivityService> m_connectivity;
    std::unique_ptr<AccessibilitySettingsProvider> m_accessibility;
    std::unique_ptr<AppLockProvider> m_appLock;
    std::unique_ptr<SessionView> m_session;
    std::shared_ptr<ApiService> m_api;
    bool m_followNetwork = true;
    bool m_networkFollowAsked = false;
    bool m_networkFollowWaits = false;
    bool m_networkFollowPending = false;
};

} // namespace nuvela
