#pragma once

// The application's way to the host's method channels. The start-up code
// hands over the host's services once; before that (and in tests without
// a host) every call is answered "not implemented". Tests may install
// their own host services.

#include "host_api/host_services.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

namespace nuvela {

class HostChannel {
public:
    // The host's services for the rest of the run; nullptr forgets them.
    // The caller keeps ownership.
    static void setHostServices(host::HostServices *services);
    static host::HostServices *hostServices();

    // Invokes `method` on `channel` and completes with the one answer,
    // on the GUI thread; the caller's thread is never held up meanwhile.
    static QCoro::Task<host::MethodResponse> invoke(QString channel, QString method, QVariant arguments = {});
};

} // namespace nuvela
