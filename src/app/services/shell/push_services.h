#pragma once

// The push services the session hands its token to and stops at sign-out.
// On the desktop no cloud push SDK runs and the home tiles keep nothing, so
// these are small: they hold what the session gives them and say what they
// would do. Each is one process-wide instance; tests may install their own
// NotificationService.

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
    // The topics "daycare_<id>" and "daycare_<id>_<role>": nothing to do here.
    virtual QCoro::Task<> subscribeToDaycare(qint64 daycareId, QString role);
    virtual QCoro::Task<> unsubscribeFromDaycare(qint64 daycareId, QString role);

    // Filled by the sign-in by code, emptied at sign-out; never called on
    // the desktop.
    std::function<QCoro::Task<>(QString)> onPushTokenRefresh;
    // Called with the data of a tapped notification or a pressed quick
    // action; the role router installs its handler here.
    std::function<void(const QVariantMap &)> onNotificationTap;
};

// The desktop notification poll of the signed-in session.
class WindowsPushService {
public:
    static constexpr int kPollIntervalMs = 30000;

    static WindowsPushService &instance();

    // Reads the last seen notification id ("windows_push_last_id") once.
    QCoro::Task<> initialize();
    // A non-empty token marks the poll as running, an empty one stops it.
    void setAuthToken(const QString &token);
    // Stops the poll and forgets the token.
    void shutdown();

    bool isPolling() const { return m_polling; }
    bool hasToken() const { return !m_token.isEmpty(); }
    qint64 lastSeenId() const { return m_lastSeenId; }

private:
    QString m_token;
    bool m_polling = false;
    bool m_initialized = false;
    qint64 m_lastSeenId = 0;
};

// The push-channel registration of the signed-in session.
class WnsSubscriberService {
public:
    static WnsSubscriberService &instance();

    // Forgets the registration, so the next sign-in registers again.
    void shutdown() { m_registeredChannel.reset(); }
    bool isRegistered() const { return m_registeredChannel.has_value(); }
    // Noted once the backend accepted a channel address.
    void markRegistered(const QString &channelUri) { m_registeredChannel = channelUri; }

private:
    std::optional<QString> m_registeredChannel;
};

// The home-tile data of the session. The desktop has no tiles, so nothing
// is kept; sign-out still asks for the clear, which is counted.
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
