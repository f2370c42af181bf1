#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace nuvela {

// A keyring that answered but failed or refused an operation (locked,
// access denied, a broken entry). Its text form begins with its type word,
// as the other platform errors do.
class SecureStorageException : public std::runtime_error {
public:
    explicit SecureStorageException(const QString &detail);
    // "SecureStorageException: " followed by the detail.
    QString toString() const;
};

// The store of the session and the app-lock data: text values under text
// keys, kept in the user's keyring. Values never go to logs or files.
//
// When no keyring answers at all (no Secret Service on the session bus),
// the values live in memory for the rest of the run instead.
class SecureStorage {
public:
    virtual ~SecureStorage() = default;

    // The value under `key`, or none when nothing is stored there.
    // Throws SecureStorageException when the keyring fails the read.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // The values under `keys`, asked of the keyring together: every key
    // has an entry, none when nothing is stored there. Throws
    // SecureStorageException when the keyring fails any of the reads.
    virtual QCoro::Task<QHash<QString, std::optional<QString>>> readMany(QStringList keys);
    // Asks the keyring for `keys` now, for reads that come later: a later
    // read of a key, or readMany of keys all asked here, takes their answers,
    // each once, unless the key was written or removed in between. Nothing
    // is read ahead by default.
    virtual void readAhead(const QStringList &keys) { static_cast<void>(keys); }
    // Stores `value` under `key`; false when the keyring refused it.
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    // Deletes `key`; nothing happens when it is not there.
    // Throws SecureStorageException when the keyring fails the delete.
    virtual QCoro::Task<> remove(QString key) = 0;
    // Deletes every key this program stored. Tries them all, then throws
    // SecureStorageException when any of them could not be deleted.
    virtual QCoro::Task<> removeAll() = 0;
    // True once no keyring answered and the values live in memory, for
    // this run only.
    virtual bool isMemoryOnly() const { return false; }

    static SecureStorage &instance();
    // Installs a replacement (tests); nullptr restores the keyring store.
    // The caller keeps ownership.
    static void setInstance(SecureStorage *storage);
};

} // namespace nuvela
