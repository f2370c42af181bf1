#pragma once

// AuthProvider: the one state holder of the signed-in identity. It owns the
// session's backend client (the only one with the refresh and auth-failure
// hooks), keeps the session in the secure storage, restores it at start,
// keeps it fresh and signs out, erasing everything the session left behind.
//
// Replies of an ended session are dropped: every sign-out (and every new
// identity) moves the session generation on, and an operation that awaited
// the backend checks it before it writes anything.

#include "models/linked_roles.h"
#include "models/user_type.h"
#include "services/api_service.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace nuvela {

class ClockTimer;

class AuthProvider : public QObject {
    Q_OBJECT
public:
    // The session as screens see it.
    enum class SessionState {
        restoring, // the stored session is still being restored
        signedOut,
        signedIn, // the primary identity
        actingFor, // a support administrator acting inside a daycare
        linkedRole, // swapped to a linked role (the primary identity is saved)
    };
    Q_ENUM(SessionState)

    // Who acts: also the saved primary identity while a linked role is active.
    struct Identity {
        std::optional<QString> token;
        std::optional<QString> refreshToken;
        std::optional<UserType> userType;
        std::optional<qint64> userId;
        std::optional<qint64> daycareId;
        std::optional<QString> daycareName;
        std::optional<QJsonObject> user;
    };

    // Secure-storage keys.
    static inline const QString kTokenKey = QStringLiteral("auth_token");
    static inline const QString kRefreshTokenKey = QStringLiteral("refresh_token");
    static inline const QString kUserTypeKey = QStringLiteral("user_type");
    static inline const QString kDaycareIdKey = QStringLiteral("daycare_id");
    static inline const QString kDaycareNameKey = QStringLiteral("daycare_name");
    static inline const QString kUserIdKey = QStringLiteral("user_id");
    static inline const QString kTabletClassIdKey = QStringLiteral("tablet_class_id");
    static inline const QString kTabletClassNameKey = QStringLiteral("tablet_class_name");
    static inline const QString kTabletTypeKey = QStringLiteral("tablet_type");
    // Also the preference key of the binding's copy.
    static inline const QString kInstallBindingKey = QStringLiteral("nuvela_login_install_binding");
    // The staff member's channel settings, removed at sign-out.
    static inline const QString kEmployeePrefPush = QStringLiteral("nuvela_employee_pref_push");
    static inline const QString kEmployeePrefSms = QStringLiteral("nuvela_employee_pref_sms");
    static inline const QString kEmployeePrefGps = QStringLiteral("nuvela_employee_pref_gps");

    // Everything a restored session reads of the keyring, in one ask.
    static QStringList storedSessionKeys();

    static constexpr qint64 kProbeLimitMs = 18'000;
    static constexpr qint64 kSessionRefreshIntervalMs = 300'000;
    static constexpr qint64 kRefreshThrottleMs = 240'000;
    static constexpr qint64 kLogoutNoticeMs = 8'000;
    static constexpr qint64 kUnsubscribeNoticeMs = 6'000;

    // Starts restoring the stored session on the next event-loop pass, so
    // whoever connects right after construction hears the outcome.
    explicit AuthProvider(QObject *parent = nullptr);
    ~AuthProvider() override;

    // ---- State ----
    SessionState sessionState() const;
    bool isLoading() const { return m_isLoading; }
    // The backend accepted the stored session within the check's time.
    bool storedSessionAnswered() const { return m_storedSessionAnswered; }
    bool isAuthenticated() const { return m_isAuthenticated; }
    const std::optional<QString> &token() const { return m_id.token; }
    const std::optional<QString> &refreshToken() const { return m_id.refreshToken; }
    std::optional<UserType> userType() const { return m_id.userType; }
    std::optional<qint64> userId() const { return m_id.userId; }
    std::optional<qint64> daycareId() const { return m_id.daycareId; }
    const std::optional<QString> &daycareName() const { return m_id.daycareName; }
    const std::optional<QJsonObject> &user() const { return m_id.user; }
    const Identity &identity() const { return m_id; }
    bool isTabletMode() const { return m_isTabletMode; }
    std::optional<qint64> tabletClassId() const { return m_tabletClassId; }
    const std::optional<QString> &tabletClassName() const { return m_tabletClassName; }
    const std::optional<QString> &tabletType() const { return m_tabletType; }
    const std::optional<LinkedRoles> &linkedRoles() const { return m_linkedRoles; }
    bool isLoadingLinkedRoles() const { return m_isLoadingLinkedRoles; }
    const std::optional<Identity> &primarySnapshot() const { return m_primarySnapshot; }
    bool isInImpersonation() const { return m_primarySnapshot.has_value(); }
    std::optional<UserType> primaryUserType() const;
    bool supportAssumeActive() const { return m_supportAssumeActive; }
    const std::optional<QString> &supportAssumeStoreName() const { return m_supportAssumeStoreName; }
    const std::optional<QDateTime> &lastSessionRefreshAt() const { return m_lastSessionRefreshAt; }
    bool isDisposed() const { return m_isDisposed; }
    bool hasSessionRefreshTimer() const { return m_sessionRefreshTimer != nullptr; }
    // Moves on at every sign-out and every new identity.
    quint64 sessionGeneration() const { return m_generation; }

    // The session client (the only one with the session hooks).
    ApiService &api() { return *m_api; }

    // ---- Identity changes ----
    // Registers an operation run at every identity change; a second
    // registration under the same name is ignored. The root registers the
    // children, owner-data, expense and attendance resets, in that order.
    void registerResetOperation(const QString &name, std::function<void()> operation);
    // Runs the reset operations in registration order; a failing one is
    // skipped.
    void notifyRoleSwap();
    // Emits changed() unless disposed.
    void notifyListeners();
    void dispose();

    // ---- Session upkeep and sign-out ----
    // The window became active: a throttled session refresh.
    void onForeground();
    QCoro::Task<bool> tryRefreshToken();
    QCoro::Task<std::optional<QString>> refreshTokenForInterceptor();
    QCoro::Task<> forceLogoutOrRestore();
    void startSessionRefreshTimer();
    QCoro::Task<> throttledSessionRefresh();
    // `fromProbe`: the restore calls it before the session counts as signed in.
    QCoro::Task<> refreshSessionFromServer(bool fromProbe = false);
    QCoro::Task<> logout();
    QCoro::Task<> wipeLocalAuth();

    // ---- Permissions and the user record ----
    bool isManager() const;
    bool employeeCanViewTab(const QString &tab) const;
    bool employeeCanViewEmployeeModule(const QString &module) const;
    bool employeeHasFeature(const QString &feature) const;
    std::optional<QString> userName() const;
    std::optional<qint64> employeeRecordId() const;
    std::optional<QString> employeeProfilePhotoUrl() const;
    std::optional<QString> parentProfilePhotoUrl() const;
    std::optional<QString> ownerProfilePhotoUrl() const;
    std::optional<QString> daycareLogoUrl() const;
    bool employeeAppProminentStaffClock() const;

    void patchEmployeeProfilePhotoUrl(const QString &url);
    void patchParentProfilePhotoUrl(const QString &url);
    void patchOwnerProfilePhotoUrl(const QString &url);
    void patchDaycareLogoUrl(const QString &url);
    void patchEmployeeAppProminentStaffClock(int value);

    QCoro::Task<> refreshEmployeePersonalFromApi();
    QCoro::Task<> refreshSupportAssumeState();
    // Raises AppException "לא מחובר" without a session.
    QCoro::Task<> supportAssumeDaycare(qint64 daycareId);
    QCoro::Task<> supportReleaseAssume();

    // Pass-throughs; each raises AppException "לא מחובר" without a session.
    QCoro::Task<QJsonObject> adminListSupportDaycares(std::optional<QString> search = std::nullopt);
    QCoro::Task<QJsonObject> adminListSupportAuditLog();
    QCoro::Task<QJsonObject> adminListSupportHelpRequests();
    QCoro::Task<QJsonObject> adminUpdateSupportHelpRequestStatus(qint64 requestId, QString status);
    QCoro::Task<QJsonObject> adminOrgBroadcast(QString audience, QString message, QString title);
    QCoro::Task<QJsonObject> fetchPendingInvitations();
    QCoro::Task<QJsonObject> respondToInvitation(qint64 invitationId, QString resolution);
    // The caller's own help requests to the support team.
    QCoro::Task<QJsonObject> listMySupportHelpRequests();
    QCoro::Task<QJsonObject> cancelMySupportHelpRequest(qint64 requestId);
    // A message without text is allowed; on a kiosk tablet it raises
    // AppException "לא זמין במצב טאבלט" before anything is sent.
    QCoro::Task<QJsonObject> createSupportHelpRequest(std::optional<QString> message = std::nullopt);

    // ---- Entry points for sign-in and linked roles ----
    // 32 lowercase hexadecimal digits from the system's secure source.
    static QString makeInstallBinding();
    // A new binding, first to the preferences, then to the secure storage.
    QCoro::Task<> syncInstallBinding();
    // Starts a new identity: replies of the one before are dropped.
    void beginNewIdentity() { ++m_generation; }
    // Replace the acting identity / tablet details / flags (no notification).
    void setIdentity(Identity identity) { m_id = std::move(identity); }
    void setUser(std::optional<QJsonObject> user) { m_id.user = std::move(user); }
    void setTabletState(bool tabletMode, std::optional<qint64> classId, std::optional<QString> className);
    void setAuthenticated(bool authenticated) { m_isAuthenticated = authenticated; }
    void setPrimarySnapshot(std::optional<Identity> snapshot) { m_primarySnapshot = std::move(snapshot); }
    void setLinkedRoles(std::optional<LinkedRoles> roles) { m_linkedRoles = std::move(roles); }
    // Shows "the borrowed session ended" before the return to the primary
    // identity; without it the window's snack bar (UiBridge) shows it.
    std::function<void(const QString &)> showSessionNotice;

    // ---- Linked roles (auth_provider_linked_roles.cpp) ----
    // Loads the person's other identities once per session; never raises.
    QCoro::Task<> loadLinkedRoles();
    // Asks the backend for the list again (fresh tokens included); false,
    // with the list kept, when no list came back. Never raises.
    QCoro::Task<bool> reloadLinkedRoles();
    // A linked identity other than the one acting now is listed.
    bool hasAlsoOwner() const;
    bool hasAlsoEmployee() const;
    // ... and for a parent: with at least one child.
    bool hasAlsoParent() const;
    // Acts as the linked identity of `target` (owner, employee or parent);
    // false, with nothing changed, when there is none or it has no token.
    // The primary identity is kept aside by the first swap.
    QCoro::Task<bool> swapToLinkedRole(UserType target);
    // Back to the primary identity; nothing without a linked role.
    QCoro::Task<> restorePrimaryRole();
    // "חזרה למסך …" for the primary identity's type; empty outside a linked role.
    QString primaryRoleLabel() const;
    // A parent's switch to another of their daycares (after the backend
    // accepted it); does nothing for other types.
    QCoro::Task<> applyDaycareSwitch(qint64 daycareId, QString daycareName,
                                     std::optional<qint64> parentUserId = std::nullopt);

    // ---- Sign-in by one-time code (auth_provider_sign_in.cpp) ----
    // Attempts of the push-token registration and the wait before each one.
    static constexpr int kPushAttempts = 4;
    static constexpr qint64 kPushAttemptDelaysMs[kPushAttempts] = {0, 60'000, 300'000, 900'000};

    // The text with every character other than 0-9 removed.
    static QString normalizePhoneDigits(const QString &text);
    // Asks for a one-time code. Raises AppException "מספר טלפון לא תקין"
    // for fewer than 9 or more than 15 digits (nothing is sent); otherwise
    // what the backend call raises (OtpRequestException, …).
    QCoro::Task<QJsonObject> requestOtp(QString phone, QString userType, std::optional<QString> channel = std::nullopt,
                                        std::optional<QStringList> channels = std::nullopt);
    // Checks the code and signs in. A failure (a reply without a token
    // included) leaves the holder signed out and unchanged.
    QCoro::Task<> verifyOtp(QString code, QString phone, QString userType);
    // Connects a kiosk tablet with its connection code and signs it in
    // (no refresh token, no push, no consents). A reply of type "owner"
    // becomes an owner session only when the session refresh still
    // confirms an active owner; otherwise the session is a tablet. A
    // failed connection leaves the holder signed out and unchanged.
    QCoro::Task<> connectTablet(QString code);
    // The type a tablet connection of type "owner" signs in with, from the
    // session refresh's reply: a tablet unless `is_active` (when given) is
    // true or 1 and `user_type` is "owner".
    static UserType tabletConnectionTypeOf(const QJsonObject &revalidation);
    // Starts the push-token registration for the current session (a
    // return to the foreground, a role change).
    void retryPushRegistration();
    // Four attempts at 0, 60, 360 and 1,260 s; ends when the session token
    // is no longer `sessionToken`.
    QCoro::Task<> registerPushTokenWhenReady(QString sessionToken);
    // Sends the consents accepted at first run, once.
    QCoro::Task<> syncConsentsToServer(QString sessionToken);
    // A client-log entry with the source "push_register"; never fails.
    static void logToServerSilently(const QVariantMap &context, const QString &level, const QString &message);
    bool supportsPush() const;

Q_SIGNALS:
    void changed();
    // The stored session has been read and is now being checked with the
    // backend: token(), userType() and daycareId() are the stored ones,
    // while isLoading() still holds.
    void storedSessionRead();

private:
    QCoro::Task<> checkAuth();
    // Checks the install binding of a stored session against the copy in
    // the preferences; false when it wiped the session.
    QCoro::Task<bool> ensureInstallBindingConsistency(std::optional<QString> storedToken,
                                                      std::optional<QString> secureCopy);
    QCoro::Task<> probeStoredSession();
    // What refreshSessionFromServer() and refreshEmployeePersonalFromApi()
    // make of their answer, asked already.
    QCoro::Task<> takeSessionRefresh(QCoro::Task<QJsonObject> asked);
    QCoro::Task<> takeEmployeePersonal(QCoro::Task<QJsonObject> asked);
    QCoro::Task<> writeSecure(QString key, std::optional<QString> value);
    // `expires_at` of a session reply (a blank read as "T"), or none.
    static std::optional<QDateTime> sessionExpiryOf(const QJsonObject &reply);
    const QString &requireToken() const;
    void patchRolePhoto(const QString &role, const QString &url);
    void startBackgroundSignOutCalls();

    std::unique_ptr<ApiService> m_api;
    Identity m_id;
    std::optional<QDateTime> m_lastSessionRefreshAt;
    QList<QPair<QString, std::function<void()>>> m_resetOperations;
    bool m_isLoading = true;
    bool m_storedSessionAnswered = false;
    bool m_isAuthenticated = false;
    bool m_isTabletMode = false;
    std::optional<qint64> m_tabletClassId;
    std::optional<QString> m_tabletClassName;
    std::optional<QString> m_tabletType;
    std::optional<LinkedRoles> m_linkedRoles;
    bool m_isLoadingLinkedRoles = false;
    std::optional<Identity> m_primarySnapshot;
    ClockTimer *m_sessionRefreshTimer = nullptr;
    bool m_isDisposed = false;
    bool m_supportAssumeActive = false;
    std::optional<QString> m_supportAssumeStoreName;
    quint64 m_generation = 0;
    // Set for a moment after a borrowed role ended because its session
    // could not be renewed.
    std::optional<quint64> m_borrowedEndGeneration;
};

} // namespace nuvela
