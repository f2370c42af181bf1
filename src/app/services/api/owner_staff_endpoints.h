#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// The owner's staff administration.
class OwnerStaffEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
