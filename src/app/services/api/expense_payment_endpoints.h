#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// Expenses, payments, membership and suppliers.
class ExpensePaymentEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
