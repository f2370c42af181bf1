// The platform services ("plug-ins") the host registered, one entry each,
// in the order of registration. An entry with nothing behind it on this
// machine is listed as unavailable, so the application takes its own
// fallback instead of guessing.
#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace nuvela::host {

struct PlatformService {
    QString key; // stable identifier, e.g. "secure_storage"
    QString kind; // what the service is for, for diagnostics
    bool available = false; // whether something real serves it here
    QString implementation; // what serves it ("qtkeychain"), empty when unavailable
};

class ServiceRegistry {
public:
    // Adds an entry; a second entry for the same key replaces the first in place.
    void add(PlatformService service)
    {
        for (PlatformService &existing : m_services) {
            if (existing.key == service.key) {
                existing = std::move(service);
                return;
            }
        }
        m_services.append(std::move(service));
    }

    QList<PlatformService> entries() const { return m_services; }

    std::optional<PlatformService> find(const QString &key) const
    {
        for (const PlatformService &service : m_services) {
            if (service.key == key)
                return service;
        }
        return std::nullopt;
    }

    bool isAvailable(const QString &key) const
    {
        const auto service = find(key);
        return service && service->available;
    }

private:
    QList<PlatformService> m_services;
};

} // namespace nuvela::host
