#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// The owner's planning.
class OwnerPlanningEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
