#include "widgets/media/media_engine.h"

#include "services/platform/plugin_library.h"
#include "utils/log_categories.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::media_engine {

namespace {

Engine *load()
{
    QString reasons;
    void *found = plugin_library::load(
        "libnuvela_media.so", kEntryPoint,
        [](void *engine) { return static_cast<Engine *>(engine)->version() == kVersion; }, &reasons);
    if (!found)
        qCWarning(lcPlatform).noquote()
            << u"[media/engine] the media library could not be loaded - no sound, video or camera: "_s + reasons;
    return static_cast<Engine *>(found);
}

} // namespace

Engine *engine()
{
    static Engine *const loaded = load();
    return loaded;
}

} // namespace nuvela::media_engine
