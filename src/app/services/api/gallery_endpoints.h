#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// The photo gallery.
class GalleryEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
