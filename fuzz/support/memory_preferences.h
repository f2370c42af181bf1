#pragma once

// An in-memory preferences store for the targets whose code keeps its state
// in the preferences (the local error log, the parent home's card order).

#include "services/platform/preferences.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace nuvela::fuzz {

class MemoryPreferences final : public Preferences {
public:
    QVariant value(const QString &key, const QVariant &fallback = {}) const override
    {
        return m_values.value(key, fallback);
    }
    void setValue(const QString &key, const QVariant &value) override { m_values.insert(key, value); }
    void remove(const QString &key) override { m_values.remove(key); }
    bool contains(const QString &key) const override { return m_values.contains(key); }
    QStringList keys() const override { return m_values.keys(); }

    QMap<QString, QVariant> m_values;
};

// The one store of the run.
inline MemoryPreferences &memoryPreferences()
{
    static MemoryPreferences preferences;
    return preferences;
}

} // namespace nuvela::fuzz
