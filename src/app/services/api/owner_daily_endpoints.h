#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// The owner's daily operations.
class OwnerDailyEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
