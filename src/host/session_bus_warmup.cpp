#include "host/session_bus_warmup.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QThreadPool>

namespace nuvela::host {

void connectSessionBusAhead()
{
    if (!QCoreApplication::instance() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // Qt's connections are made by a thread of its own, started with the
    // first connection object asked for: asking for one of a name no
    // connection has starts that thread here, before the application file is
    // loaded (a thread started while a library is being loaded waits for
    // the loader), and connects nothing.
    static_cast<void>(QDBusConnection(QStringLiteral("nuvela_host_bus_thread")));
    // The connection is one for the process: whichever thread asks first
    // makes it, and a later ask waits for it. The application object waits
    // for the pool before it goes.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
}

} // namespace nuvela::host
