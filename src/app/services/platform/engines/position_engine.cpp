/*
 * Gives callers the positioning plug-in's engine, with the loading left to the shared template
 * loader.
 */
#include "services/platform/engines/position_engine.h"

#include "services/platform/engines/plugin_library.h"
#include "utils/log_categories.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::position_engine {

Engine *engine()
{
    // The initialiser runs once, so later calls return the same pointer, null included.
    static Engine *const loaded = plugin_library::loadEngine<Engine>(
        "libnuvela_position.so", kEntryPoint, kVersion, lcPlatform,
        u"[position/engine] the positioning library could not be loaded - no position is asked for: "_s);
    return loaded;
}

} // namespace nuvela::position_engine
