#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// Sign-in, session, consent, account, device and small single-call operations.
class SessionEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
