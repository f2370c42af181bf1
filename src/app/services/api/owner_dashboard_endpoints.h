#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// The owner's dashboard, settings, layout and messages.
class OwnerDashboardEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
