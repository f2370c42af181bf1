// What the host offers the application while it runs: its method channels
// and the list of platform services it registered.
#pragma once

#include "host_api/method_channel.h"
#include "host_api/service_registry.h"

namespace nuvela::host {

class HostServices {
public:
    virtual ~HostServices() = default;

    // Invokes `method` on `channel` with a copy of `arguments`. `onResult`
    // runs exactly once, later, on the GUI thread: with the handler's answer,
    // or "not implemented" when no handler serves the channel.
    virtual void invokeMethod(const QString &channel, const QString &method, const QVariant &arguments,
                              MethodResultCallback onResult) = 0;

    // A copy of the registered platform services, in registration order.
    virtual ServiceRegistry platformServices() const = 0;

protected:
    HostServices() = default;
    HostServices(const HostServices &) = default;
    HostServices &operator=(const HostServices &) = default;
};

} // namespace nuvela::host
