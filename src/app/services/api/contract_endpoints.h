#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// Contracts and agreement templates.
class ContractEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
