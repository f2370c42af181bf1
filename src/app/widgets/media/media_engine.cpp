/*
 * Loads the media library on the first call and keeps the result in a static, null included, so a
 * failed load is not tried again.
 */
#include "widgets/media/media_engine.h"

#include "services/platform/engines/plugin_library.h"
#include "utils/log_categories.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::media_engine {

Engine *engine()
{
    static Engine *const loaded = plugin_library::loadEngine<Engine>(
        "libnuvela_media.so", kEntryPoint, kVersion, lcPlatform,
        u"[media/engine] the media library could not be loaded - no sound, video or camera: "_s);
    return loaded;
}

} // namespace nuvela::media_engine
