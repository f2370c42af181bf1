// The host's side of the method channels and the service registry: the
// HostServices the application file is handed.
#pragma once

#include "host_api/host_services.h"

#include <QHash>
#include <QObject>

#include <functional>

namespace nuvela::host {

class HostMessenger : public QObject, public HostServices {
    Q_OBJECT
public:
    // Serves one call; answers it through the reply, at once or later.
    using MethodCallHandler = std::function<void(const MethodCall &, const MethodReply &)>;

    explicit HostMessenger(QObject *parent = nullptr);

    // Installs the handler of a channel, replacing an earlier one; an empty
    // handler removes it.
    void setMethodCallHandler(const QString &channel, MethodCallHandler handler);

    ServiceRegistry &registry() { return m_registry; }

    void invokeMethod(const QString &channel, const QString &method, const QVariant &arguments,
                      MethodResultCallback onResult) override;
    ServiceRegistry platformServices() const override { return m_registry; }

private:
    void dispatch(const QString &channel, const MethodCall &call, MethodResultCallback onResult);

    QHash<QString, MethodCallHandler> m_handlers;
    ServiceRegistry m_registry;
};

} // namespace nuvela::host
