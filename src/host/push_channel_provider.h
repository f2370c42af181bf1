// What asks the platform for the program's push channel. The relay on
// nuvela/wns_channel talks to this interface; on this machine no push
// service exists, so the local provider always answers with an error.
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>
#include <variant>

namespace nuvela::host {

// Platform error codes (HRESULT values) the relay and the providers use.
inline constexpr quint32 kHresultPushPlatformUnavailable = 0x803E0105;
inline constexpr quint32 kHresultTimeout = 0x800705B4;
inline constexpr quint32 kHresultCancelled = 0x800704C7;

// A failure reported by the platform, with its code and description.
class PushChannelError : public std::runtime_error {
public:
    PushChannelError(quint32 hresult, const QString &description)
        : std::runtime_error(description.toStdString()),
          m_hresult(hresult),
          m_description(description)
    {
    }
    quint32 hresult() const { return m_hresult; }
    QString description() const { return m_description; }

private:
    quint32 m_hresult;
    QString m_description;
};

struct PushChannelInfo {
    QString uri; // empty when the platform gave no address
    qint64 expiryTicks = 0; // 100-ns ticks since 1601-01-01 00:00:00 UTC
};

// The channel, or the exception that stopped the request.
using PushChannelOutcome = std::variant<PushChannelInfo, std::exception_ptr>;

class PushChannelProvider {
public:
    virtual ~PushChannelProvider() = default;
    // Starts a request; `done` runs once, now or later, on the GUI thread.
    // May also throw instead.
    virtual void requestChannel(std::function<void(PushChannelOutcome)> done) = 0;
};

// This machine's provider: there is no push service, so every request ends
// with kHresultPushPlatformUnavailable.
class LocalPushChannelProvider : public PushChannelProvider {
public:
    void requestChannel(std::function<void(PushChannelOutcome)> done) override
    {
        done(std::make_exception_ptr(PushChannelError(kHresultPushPlatformUnavailable,
                                                      QStringLiteral("The notification platform is unavailable."))));
    }
};

} // namespace nuvela::host
