#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// Support administration and the assistant.
class AdminEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
