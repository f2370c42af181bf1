#pragma once

// The push services the session hands its token to and stops at sign-out.
// On the desktop no cloud push SDK runs, so the cloud-push front answers
// every call at once with a neutral answer; desktop notifications come from
// the poll (WindowsPushService) and the push channel's registration
// (WnsSubscriberService). Each is one process-wide instance; tests may
// install their own NotificationService.

#include "services/push/live_activity_service.h"
#include "services/push/push_health_service.h"
#include "services/push/windows_push_service.h"
#include "services/push/wns_subscriber_service.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace nuvela {

class NotificationService {
public:
    virtual ~NotificationService() = default;

    static NotificationService &instance();
    // Installs a replacement (tests); nullptr restores the desktop service.
    // The caller keeps ownership.
    static void setInstance(NotificationService *service);

    // Prints that no push SDK runs here and completes.
    virtual QCoro::Task<> initialize();
    // The cloud-push token of this device: always none on the desktop.
    virtual QCoro::Task<std::optional<QString>> getFreshToken();
    // "authorized", "provisional", "denied" or "unknown": always "unknown"
    // on the desktop, which the permission prompt counts as not granted.
    virtual QCoro::Task<QString> getPermissionStatus();
    // Asks the platform for the permission, or opens its settings; whether
    // it was granted. Never on the desktop.
    virtual QCoro::Task<bool> requestPermissionOrOpenSettings();
    // A cloud-push topic: nothing to join or leave here.
    virtual QCoro::Task<> subscribeToTopic(QString topic);
    virtual QCoro::Task<> unsubscribeFromTopic(QString topic);
    // The topics "daycare_<id>", "daycare_<id>_<role>" and "all_users"
    // (joining only).
    virtual QCoro::Task<> subscribeToDaycare(qint64 daycareId, QString role);
    virtual QCoro::Task<> unsubscribeFromDaycare(qint64 daycareId, QString role);

    bool isInitialized() const { return m_initialized; }
    std::optional<QString> cachedToken() const { return m_cachedToken; }

    // Filled by the sign-in by code, emptied at sign-out; never called on
    // the desktop.
    std::function<QCoro::Task<>(QString)> onPushTokenRefresh;
    // Called with the data of a tapped notification or a pressed quick
    // action; the role router installs its handler here.
    std::function<void(const QVariantMap &)> onNotificationTap;
    // Called with the data of a push that arrives while the window is in
    // front; the login screen sets it while it waits for a code.
    std::function<void(const QVariantMap &)> onForegroundMessage;

private:
    bool m_initialized = false; // no cloud push client sets it here
    std::optional<QString> m_cachedToken; // likewise
};

// Hands `token` to the desktop notification poll and starts the push
// channel's registration without waiting: at sign-in, for a restored
// session and at every change of the identity the session acts as.
void startDesktopPush(const QString &token);

// The home-tile data of the session, emptied at sign-out (through
// WidgetSyncService::clear); the clears are counted.
class HomeTileStore {
public:
    static HomeTileStore &instance();

    // Empties every tile key and forgets the last tile sync.
    QCoro::Task<> clear();
    int clearCount() const { return m_clears; }

private:
    int m_clears = 0;
};

} // namespace nuvela
