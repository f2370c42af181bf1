#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// Cloud storage, expenses and payments.
class CloudExpenseEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
