// The platform services ("plug-ins") the host registers at start.
#pragma once

#include "host_api/service_registry.h"

namespace nuvela::host {

// Adds the fifteen platform services to the registry, in their fixed order;
// those with nothing behind them on this machine are listed unavailable.
void RegisterPlatformPlugins(ServiceRegistry &registry);

} // namespace nuvela::host
