#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// The staff member's own operations.
class EmployeeEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
