#pragma once

// The push-channel registration: asks the host for this desktop's push
// channel over "nuvela/wns_channel" and registers its address with the
// backend, once per sign-in. Failures are silent; the next hand-over of a
// token tries again. Callers do not wait for it.

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace nuvela {

class PushHttpClient;

class WnsSubscriberService {
public:
    static constexpr std::chrono::milliseconds kConnectLimit{15000};
    static constexpr std::chrono::milliseconds kReceiveLimit{15000};
    static inline const QString kChannel = QStringLiteral("nuvela/wns_channel");

    static WnsSubscriberService &instance();

    // Registers the channel with `token` unless this sign-in already has.
    QCoro::Task<> registerAfterLogin(QString token);
    // Forgets the registration, so the next sign-in registers again.
    void shutdown();

    bool isRegistered() const { return m_registered; }
    std::optional<QString> channelUri() const { return m_channelUri; }

    // The registration's body: `channel_uri`, then `expires_at` (only for
    // an expiry above 0: UTC, ISO 8601 with milliseconds and "Z"), then
    // `device_type` "windows", in that order.
    static QByteArray registrationBody(const QString &channelUri, qint64 expiresUnix);

private:
    WnsSubscriberService();
    ~WnsSubscriberService();

    bool m_registered = false;
    std::optional<QString> m_channelUri;
    std::unique_ptr<PushHttpClient> m_client;
};

} // namespace nuvela
