#include "host/font_config_warmup.h"

#include <dlfcn.h>

#include <thread>

namespace nuvela::host {

namespace {

// Where fontconfig is not loaded (another platform's font system), there is
// nothing to read ahead.
using FcInitFunction = int (*)();

struct Warmup {
    std::thread thread;
    // A start that ends before the application (a window that could not be
    // made) still waits for the read.
    ~Warmup()
    {
        if (thread.joinable())
            thread.join();
    }
};

Warmup &warmup()
{
    static Warmup instance;
    return instance;
}

} // namespace

void startFontConfigWarmup()
{
    const auto init = reinterpret_cast<FcInitFunction>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init || warmup().thread.joinable())
        return;
    // FcInit loads the configuration once per process, whichever thread asks
    // first; a later call (Qt's) finds it loaded.
    warmup().thread = std::thread([init] { init(); });
}

void waitForFontConfigWarmup()
{
    if (warmup().thread.joinable())
        warmup().thread.join();
}

} // namespace nuvela::host
