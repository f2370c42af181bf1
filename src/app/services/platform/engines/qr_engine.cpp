/*
 * Ties the QR plug-in's file, entry point and version to the shared loader.
 */
#include "services/platform/engines/qr_engine.h"

#include "services/platform/engines/plugin_library.h"
#include "utils/log_categories.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::qr_engine {

Engine *engine()
{
    // Null after a failed load stays null for the run, so callers check it.
    static Engine *const loaded = plugin_library::loadEngine<Engine>(
        "libnuvela_qr.so", kEntryPoint, kVersion, lcCamera,
        u"[qr/engine] the QR library could not be loaded - QR codes can be neither read nor drawn: "_s);
    return loaded;
}

} // namespace nuvela::qr_engine
