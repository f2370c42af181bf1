/*
 * Loads the PDF engine from its shared library on the first call and returns the same pointer
 * afterwards; a null result is kept too, so a failed load is not tried again.
 */
#include "widgets/platform/pdf_engine.h"

#include "services/platform/engines/plugin_library.h"
#include "utils/log_categories.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::pdf_engine {

Engine *engine()
{
    static Engine *const loaded = plugin_library::loadEngine<Engine>(
        "libnuvela_pdf.so", kEntryPoint, kVersion, lcPlatform,
        u"[pdf/engine] the PDF library could not be loaded - PDFs cannot be read: "_s);
    return loaded;
}

} // namespace nuvela::pdf_engine
