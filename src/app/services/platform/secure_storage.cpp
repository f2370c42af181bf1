/*
 * Gives access to the shared secret store, the keyring-backed one unless a replacement is
 * installed, and supplies the base parts of the storage interface.
 */
#include "services/platform/secure_storage.h"

#include "services/platform/keychain_secure_storage.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {
namespace {

// Not owned; it has to outlive its use or be reset with nullptr first.
SecureStorage *g_storageOverride = nullptr;

} // namespace

SecureStorageException::SecureStorageException(const QString &detail)
    : std::runtime_error(QString(u"SecureStorageException: "_s + detail).toStdString())
{
}

QString SecureStorageException::toString() const
{
    return QString::fromStdString(what());
}

QCoro::Task<QHash<QString, std::optional<QString>>> SecureStorage::readMany(QStringList keys)
{
    QHash<QString, std::optional<QString>> values;
    // Reads one key after another, so the first read that throws ends the call without a partial
    // result.
    for (const QString &key : std::as_const(keys))
        values.insert(key, co_await read(key));
    co_return values;
}

SecureStorage &SecureStorage::instance()
{
    static KeychainSecureStorage keychain(u"nuvela_attendance"_s);
    return g_storageOverride ? *g_storageOverride : keychain;
}

void SecureStorage::setInstance(SecureStorage *storage)
{
    g_storageOverride = storage;
}

} // namespace nuvela
