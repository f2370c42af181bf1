// The push-channel relay: the method channel nuvela/wns_channel with its one
// method "subscribe", which asks the platform for the program's push channel.
#pragma once

#include "host/push_channel_provider.h"

#include "host_api/method_channel.h"

#include <QObject>

#include <chrono>

namespace nuvela::host {

class HostMessenger;

inline constexpr char kPushChannelName[] = "nuvela/wns_channel";
inline constexpr char kSubscribeMethod[] = "subscribe";
// A request still unanswered after this long is answered with a timeout error.
inline constexpr std::chrono::milliseconds kPushChannelTimeLimit{30000};

inline constexpr qint64 kTicksPerSecond = 10000000;
inline constexpr qint64 kUnixEpochTicks = 116444736000000000;

// (ticks - kUnixEpochTicks) / kTicksPerSecond, truncated towards zero,
// without overflowing for any ticks value.
qint64 unixSecondsFromTicks(qint64 ticks);

// The platform error code as a signed 32-bit value widened to 64 bits
// (0x80070005 gives -2147024891).
qint64 widenHresult(quint32 hresult);

// The channel's answer to an outcome of the provider.
MethodResponse pushChannelResponse(const PushChannelOutcome &outcome);

// Answers one call exactly once: "subscribe" with the provider's channel or
// its error (a timeout error after `timeLimit`), any other method with "not
// implemented". `context` owns the time limit's timer.
void HandlePushChannelCall(const MethodCall &call, const MethodReply &reply, PushChannelProvider &provider,
                           QObject *context, std::chrono::milliseconds timeLimit);

// Installs the handler on the messenger's nuvela/wns_channel. Does nothing
// without a messenger or provider; both must outlive the channel.
void RegisterPushChannel(HostMessenger *messenger, PushChannelProvider *provider,
                         std::chrono::milliseconds timeLimit = kPushChannelTimeLimit);

} // namespace nuvela::host
