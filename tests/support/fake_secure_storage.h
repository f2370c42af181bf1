#pragma once

#include "services/platform/secure_storage.h"

#include <QMap>

namespace nuvela::test {

// An in-memory secure storage; installs itself for its lifetime. With
// `failing` set it behaves like a keyring that refuses everything: reads,
// removals and removeAll() throw SecureStorageException, writes answer false.
class FakeSecureStorage final : public SecureStorage {
public:
    FakeSecureStorage();
    ~FakeSecureStorage() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<QHash<QString, std::optional<QString>>> readMany(QStringList keys) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<> removeAll() override;
    bool isMemoryOnly() const override { return memoryOnly; }

    QMap<QString, QString> values;
    bool failing = false;
    // Stands for a store that found no keyring and keeps the values for this run.
    bool memoryOnly = false;
    int removeAllCalls = 0;
    // How often the store was asked for values: one key, or several at once.
    int readCalls = 0;
    int readManyCalls = 0;
};

} // namespace nuvela::test
