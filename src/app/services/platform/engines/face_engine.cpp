/*
 * Hands out the face plug-in's engine, bound to its file name, entry point and version.
 */
#include "services/platform/engines/face_engine.h"

#include "services/platform/engines/plugin_library.h"
#include "utils/log_categories.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::face_engine {

Engine *engine()
{
    // A failed load leaves null here for good; it is not tried again.
    static Engine *const loaded = plugin_library::loadEngine<Engine>(
        "libnuvela_face_engine.so", kEntryPoint, kVersion, lcCamera,
        u"[face/engine] the face library could not be loaded - face detection unavailable: "_s);
    return loaded;
}

} // namespace nuvela::face_engine
