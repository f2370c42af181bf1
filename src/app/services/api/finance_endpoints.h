#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// Finance.
class FinanceEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
