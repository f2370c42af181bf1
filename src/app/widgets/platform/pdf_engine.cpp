#include "widgets/platform/pdf_engine.h"

#include "services/platform/plugin_library.h"
#include "utils/log_categories.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::pdf_engine {

namespace {

Engine *load()
{
    QString reasons;
    void *found = plugin_library::load(
        "libnuvela_pdf.so", kEntryPoint,
        [](void *engine) { return static_cast<Engine *>(engine)->version() == kVersion; }, &reasons);
    if (!found)
        qCWarning(lcPlatform).noquote() << u"[pdf/engine] the PDF library could not be loaded - PDFs cannot be read: "_s
                + reasons;
    return static_cast<Engine *>(found);
}

} // namespace

Engine *engine()
{
    static Engine *const loaded = load();
    return loaded;
}

} // namespace nuvela::pdf_engine
