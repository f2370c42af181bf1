/*
 * Loads the face plug-in once through the untyped loader, checks its version and keeps the
 * resulting engine.
 */
#include "services/platform/face_engine.h"

#include "services/platform/plugin_library.h"
#include "utils/log_categories.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::face_engine {

namespace {

Engine *load()
{
    QString reasons;
    // The version is asked through the Engine interface itself, so version() has to stay callable
    // across versions for a mismatch to be noticed.
    void *found = plugin_library::load(
        "libnuvela_face_engine.so", kEntryPoint,
        [](void *engine) { return static_cast<Engine *>(engine)->version() == kVersion; }, &reasons);
    if (!found)
        qCWarning(lcCamera).noquote()
            << u"[face/engine] the face library could not be loaded - face detection unavailable: "_s + reasons;
    return static_cast<Engine *>(found);
}

} // namespace

Engine *engine()
{
    static Engine *const loaded = load();
    return loaded;
}

} // namespace nuvela::face_engine
