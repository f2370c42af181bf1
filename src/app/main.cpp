// The application file's entry point: the host calls nuvela_app_entry once,
// with the window's content area and its services.
#include "host_api/host_context.h"
#include "nuvela_app.h"

namespace nuvela {

// Builds the root in the host's content area; the root reports the first
// frame once it is laid out.
bool startApplication(const host::HostContext &context)
{
    return runNuvelaApp(context);
}

} // namespace nuvela

extern "C" Q_DECL_EXPORT bool nuvela_app_entry(const nuvela::host::HostContext *context)
{
    if (!context || context->contractVersion != nuvela::host::kHostContractVersion || !context->contentArea)
        return false;
    return nuvela::startApplication(*context);
}
