#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// Owner operations.
class OwnerOperationsEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
