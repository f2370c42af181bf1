#pragma once

// The desktop notification poll. Every 30 seconds it asks the backend for
// the notifications after the last one it has seen, shows each new one as
// a desktop notification (or, when none can be shown, as a snack bar in
// the window for 6 seconds) and keeps the newest 50 in memory. The last
// seen id survives restarts in the preferences ("windows_push_last_id").
// It polls while it holds a session token: the session hands one over at
// sign-in, at a restored session and at every change of the identity it
// acts as, and sign-out ends it.

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <memory>

namespace nuvela {

class ClockTimer;
class PushHttpClient;

// One polled notification.
struct WindowsPushNotification {
    qint64 id = 0;
    QString title = QStringLiteral("Nuvela");
    QString body;
    QVariantMap data;
};

class WindowsPushService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPollInterval{30000};
    static constexpr std::chrono::milliseconds kConnectLimit{10000};
    static constexpr std::chrono::milliseconds kReceiveLimit{15000};
    static constexpr std::chrono::milliseconds kSnackDuration{6000};
    static constexpr int kRecentLimit = 50;
    static inline const QString kLastIdKey = QStringLiteral("windows_push_last_id");

    static WindowsPushService &instance();

    // Reads the last seen id from the preferences, once per process.
    QCoro::Task<> initialize();
    // A non-empty token starts polling (once: a second token only replaces
    // the first for the next poll), an empty one stops it.
    void setAuthToken(const QString &token);
    // Stops polling and forgets the token; the last id and the kept
    // notifications stay.
    void shutdown();

    bool isPolling() const { return m_timer != nullptr; }
    bool pollUnderWay() const { return m_polling; }
    bool hasToken() const { return !m_token.isEmpty(); }
    qint64 lastSeenId() const { return m_lastSeenId; }
    // Newest first.
    QList<WindowsPushNotification> recent() const { return m_recent; }
    int unreadCount() const { return m_unreadCount; }

    // One poll now (the timer's tick); skipped while one is under way.
    QCoro::Task<> pollOnce();

    // The state of a fresh process (tests).
    void resetForTests();

Q_SIGNALS:
    // New notifications were taken in.
    void changed();

private:
    WindowsPushService();
    ~WindowsPushService() override;

    void start();
    void stop();
    // False when the item cannot be read (it is then skipped).
    bool ingest(const QVariantMap &item);
    QCoro::Task<> showTransientBanner(WindowsPushNotification notification);

    QString m_token;
    ClockTimer *m_timer = nullptr;
    std::unique_ptr<PushHttpClient> m_client;
    qint64 m_lastSeenId = 0;
    bool m_initialized = false;
    bool m_polling = false;
    QList<WindowsPushNotification> m_recent;
    int m_unreadCount = 0;
};

} // namespace nuvela
