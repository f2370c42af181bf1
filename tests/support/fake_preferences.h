/*
 * Keeps the settings in a QMap and registers itself as the Preferences instance while it exists,
 * so whatever goes through that instance reads and writes a map the test can fill or inspect
 * directly.
 */
#pragma once

#include "services/platform/preferences.h"

#include <QMap>

namespace nuvela::test {

// An in-memory preferences store; installs itself for its lifetime.
class FakePreferences final : public Preferences {
public:
    FakePreferences() { Preferences::setInstance(this); }
    ~FakePreferences() override { Preferences::setInstance(nullptr); }

    QVariant value(const QString &key, const QVariant &fallback = {}) const override
    {
        return m_values.value(key, fallback);
    }
    void setValue(const QString &key, const QVariant &value) override { m_values.insert(key, value); }
    void remove(const QString &key) override { m_values.remove(key); }
    bool contains(const QString &key) const override { return m_values.contains(key); }
    // QMap keeps its keys sorted, so the list comes in key order, not in the order of insertion.
    QStringList keys() const override { return m_values.keys(); }

    QMap<QString, QVariant> m_values;
};

} // namespace nuvela::test
