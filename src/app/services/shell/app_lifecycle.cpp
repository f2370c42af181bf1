/*
 * Hands out the one AppLifecycle, created on the first call.
 */
#include "services/shell/app_lifecycle.h"

namespace nuvela {

AppLifecycle &AppLifecycle::instance()
{
    static AppLifecycle lifecycle;
    return lifecycle;
}

} // namespace nuvela

#include "moc_app_lifecycle.cpp"
