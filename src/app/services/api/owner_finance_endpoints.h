#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// The owner's finance overview.
class OwnerFinanceEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
