#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// Parent services.
class ParentServicesEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
