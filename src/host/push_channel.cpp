/*
 * Relays "subscribe" calls to a provider and turns its outcome into a reply. The installed handler
 * passes each call to HandlePushChannelCall, which starts the time limit and then the request,
 * with a copy of the reply in both. Delivered outcomes and thrown exceptions share
 * pushChannelResponse, so both get the same error codes.
 */
#include "host/push_channel.h"

#include "host/host_messenger.h"

#include <QTimer>
#include <QVariantMap>

namespace nuvela::host {

qint64 unixSecondsFromTicks(qint64 ticks)
{
    // The epoch is a whole number of seconds, so split the ticks into
    // seconds and a remainder first; the subtraction then cannot overflow.
    constexpr qint64 epochSeconds = kUnixEpochTicks / kTicksPerSecond;
    const qint64 seconds = ticks / kTicksPerSecond - epochSeconds;
    // In C++ the remainder has the sign of the ticks, which shows below whether the whole seconds
    // were rounded away from zero.
    const qint64 remainder = ticks % kTicksPerSecond;
    if (seconds > 0 && remainder < 0)
        return seconds - 1;
    // For 1.5 s before the epoch the ticks are 116444735985000000: seconds is -2 and the remainder
    // 5000000, so the result is -1.
    if (seconds < 0 && remainder > 0)
        return seconds + 1;
    return seconds;
}

qint64 widenHresult(quint32 hresult)
{
    // The signed cast must come before the widening: 0x800705B4 gives -2147023436, but widened
    // directly it would be 2147943860.
    return static_cast<qint64>(static_cast<qint32>(hresult));
}

namespace {

QString withoutTrailingSpace(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

MethodResponse nativeError(quint32 hresult, const QString &description)
{
    return MethodResponse::error(QStringLiteral("WNS_NATIVE_ERROR"), withoutTrailingSpace(description),
                                 QVariantMap{{QStringLiteral("hresult"), widenHresult(hresult)}});
}

} // namespace

MethodResponse pushChannelResponse(const PushChannelOutcome &outcome)
{
    if (const auto *channel = std::get_if<PushChannelInfo>(&outcome)) {
        // A channel with an empty address is still answered as a success.
        return MethodResponse::success(QVariantMap{
            {QStringLiteral("channel_uri"), channel->uri},
            {QStringLiteral("expires_unix"), unixSecondsFromTicks(channel->expiryTicks)},
        });
    }
    // Rethrowing recovers the exception's type. PushChannelError must be caught before its base
    // std::exception or its code would be lost, and a null pointer skips the rethrow and gets the
    // unknown error.
    try {
        const std::exception_ptr failure = std::get<std::exception_ptr>(outcome);
        if (failure)
            std::rethrow_exception(failure);
    } catch (const PushChannelError &error) {
        return nativeError(error.hresult(), error.description());
    } catch (const std::exception &error) {
        return MethodResponse::error(QStringLiteral("WNS_NATIVE_EXCEPTION"), QString::fromUtf8(error.what()));
    } catch (...) {
    }
    return MethodResponse::error(QStringLiteral("WNS_NATIVE_UNKNOWN"),
                                 QStringLiteral("Unknown native exception in WNS subscribe"));
}

void HandlePushChannelCall(const MethodCall &call, const MethodReply &reply, PushChannelProvider &provider,
                           QObject *context, std::chrono::milliseconds timeLimit)
{
    if (call.method != QLatin1StringView(kSubscribeMethod)) {
        reply.notImplemented();
        return;
    }
    // Whichever comes first answers: the provider or the time limit.
    QTimer::singleShot(timeLimit, context, [reply] {
        reply.send(nativeError(kHresultTimeout,
                               QStringLiteral("This operation returned because the timeout period expired.")));
    });
    // The time limit is already running here, as a provider may answer inside this call, later or
    // not at all.
    try {
        provider.requestChannel(
            [reply](const PushChannelOutcome &outcome) { reply.send(pushChannelResponse(outcome)); });
    } catch (...) {
        reply.send(pushChannelResponse(std::current_exception()));
    }
}

void RegisterPushChannel(HostMessenger *messenger, PushChannelProvider *provider, std::chrono::milliseconds timeLimit)
{
    if (!messenger || !provider)
        return;
    messenger->setMethodCallHandler(QLatin1StringView(kPushChannelName),
                                    [messenger, provider, timeLimit](const MethodCall &call, const MethodReply &reply) {
                                        // With the messenger as context, a pending time limit is
                                        // dropped when the messenger is destroyed.
                                        HandlePushChannelCall(call, reply, *provider, messenger, timeLimit);
                                    });
}

} // namespace nuvela::host
