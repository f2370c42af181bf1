#include "host/session_bus_warmup.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QThreadPool>

namespace nuvela::host {

void connectSessionBusAhead()
{
    if (!QCoreApplication::instance() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // The connection is one for the process: whichever thread asks first
    // makes it, and a later ask waits for it. The application object waits
    // for the pool before it goes.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
}

} // namespace nuvela::host
