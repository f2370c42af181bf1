#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// Staff, tablet and role operations.
class StaffRoleEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
