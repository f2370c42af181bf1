#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// The parent's own operations.
class ParentEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
