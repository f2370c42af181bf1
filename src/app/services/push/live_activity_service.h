#pragma once

// Live activities: the platform reports a live activity's push token on
// "nuvela/live_activity/token_events" and the service forwards it to the
// backend with the session token the session handed over. On the desktop
// no token event arrives and no activity starts.

#include "host_api/method_channel.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace nuvela {

class ApiService;

class LiveActivityService {
public:
    static inline const QString kTokenChannel = QStringLiteral("nuvela/live_activity/token_events");

    static LiveActivityService &instance();

    // The session token for the backend; replaced at every change of the
    // identity the session acts as.
    void setSessionToken(const QString &token) { m_token = token; }
    QString sessionToken() const { return m_token; }

    // Starts the distress live activity: nothing on the desktop.
    QCoro::Task<std::optional<QString>> start();

    // A call on the token channel: "token" with `activity_id`, `event_type`
    // and `push_token` registers the token; anything else does nothing.
    // Failures are swallowed.
    QCoro::Task<> onTokenEvent(host::MethodCall call);

private:
    LiveActivityService();
    ~LiveActivityService();

    QString m_token;
    std::shared_ptr<ApiService> m_api;
};

} // namespace nuvela
