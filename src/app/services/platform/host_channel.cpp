/*
 * Turns the host's callback-style method calls into awaitable ones. A call hands the registered
 * services a callback, then suspends until that callback has stored the response in a shared
 * answer object and raised its signal.
 */
#include "services/platform/host_channel.h"

#include "utils/signal_wait.h"

#include <QObject>

#include <memory>

namespace nuvela {

namespace {

host::HostServices *g_hostServices = nullptr;

// Carries the host's answer to the waiting coroutine.
class HostAnswer : public QObject {
    Q_OBJECT
public:
    host::MethodResponse response;
    bool answered = false;

Q_SIGNALS:
    void arrived();
};

} // namespace

void HostChannel::setHostServices(host::HostServices *services)
{
    g_hostServices = services;
}

host::HostServices *HostChannel::hostServices()
{
    return g_hostServices;
}

QCoro::Task<host::MethodResponse> HostChannel::invoke(QString channel, QString method, QVariant arguments)
{
    if (!g_hostServices)
        co_return host::MethodResponse::notImplemented();
    auto answer = std::make_shared<HostAnswer>();
    // The callback holds a weak reference, so an answer that comes after the coroutine is gone is
    // dropped.
    std::weak_ptr<HostAnswer> weak = answer;
    g_hostServices->invokeMethod(channel, method, arguments, [weak](const host::MethodResponse &response) {
        if (const std::shared_ptr<HostAnswer> waiting = weak.lock()) {
            waiting->response = response;
            waiting->answered = true;
            Q_EMIT waiting->arrived();
        }
    });
    // The host may answer inside invokeMethod; waiting for a signal already raised would never
    // end.
    if (!answer->answered)
        co_await nextSignal(answer.get(), &HostAnswer::arrived);
    co_return answer->response;
}

} // namespace nuvela

#include "host_channel.moc"
