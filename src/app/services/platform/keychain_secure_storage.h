#pragma once

#include "services/platform/secure_storage.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>

namespace nuvela {

// What a keyring answered to one entry operation.
struct KeyringReply {
    enum class Status {
        ok, // done; `text` holds a read value
        absent, // the keyring has no such entry
        noKeyring, // no keyring took the request at all
        failed, // the keyring refused or failed it (locked, denied, …)
    };
    Status status = Status::ok;
    QString text;
    QString error; // the keyring's own error text; never holds a value
};

// The entry operations of a keyring. The real one is qtkeychain's; its
// reads go straight to the Secret Service where qtkeychain keeps the
// entries, several in one ask, and through qtkeychain where they cannot.
class KeyringBackend {
public:
    virtual ~KeyringBackend() = default;
    virtual QCoro::Task<KeyringReply> readEntry(QString key) = 0;
    // One reply per key, in the order of `keys`. By default the entries are
    // read one after another; a keyring that can hand several over at once
    // does so.
    virtual QCoro::Task<QList<KeyringReply>> readEntries(QStringList keys);
    virtual QCoro::Task<KeyringReply> writeEntry(QString key, QString value) = 0;
    virtual QCoro::Task<KeyringReply> deleteEntry(QString key) = 0;
};

// SecureStorage over the user's keyring (qtkeychain: Secret Service or
// KWallet). Every key this program writes is listed in an index that is
// itself kept in the keyring, so removeAll() can erase them all, also those
// of earlier runs.
//
// The first operation that gets no answer from any keyring (no session
// bus, no Secret Service) switches the store to memory for the rest of the
// run, with one warning line; a keyring that answered once is never given
// up for memory. Nothing is ever written to a plain file.
class KeychainSecureStorage final : public QObject, public SecureStorage {
    Q_OBJECT
public:
    // Over qtkeychain, with entries under `service`.
    explicit KeychainSecureStorage(QString service, QObject *parent = nullptr);
    explicit KeychainSecureStorage(std::unique_ptr<KeyringBackend> backend, QObject *parent = nullptr);
    ~KeychainSecureStorage() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<QHash<QString, std::optional<QString>>> readMany(QStringList keys) override;
    // One ask of the keyring for all of `keys` (one at a time: a second
    // while the first's answers are still waiting to be read is not made).
    void readAhead(const QStringList &keys) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<> removeAll() override;

    bool isMemoryOnly() const override { return m_state == State::memory; }

    // The keyring entry that lists the stored keys (a JSON array).
    static QString indexKey();

Q_SIGNALS:
    // The index has been loaded (or its loading failed).
    void indexSettled();
    // The keyring answered the ask made ahead (or the ask failed).
    void aheadSettled();

private:
    enum class State { unknown, keyring, memory };

    // Loads the index once; false when the keyring failed to hand it over.
    QCoro::Task<bool> ensureIndex();
    // Writes the index to the keyring (deletes the entry when it is empty).
    QCoro::Task<bool> saveIndex();
    QCoro::Task<> askAhead(QStringList keys);
    // The answers asked ahead for all of `keys`, taken out of those kept;
    // none when a key was not asked ahead or its answer is no longer kept.
    QCoro::Task<std::optional<QList<KeyringReply>>> takeAhead(QStringList keys);
    // A key written or removed is read afresh.
    void dropAhead(const QString &key);
    // Notes what a reply says about the keyring; true when the store is
    // (now) in memory and the operation is to be done there.
    bool settle(const KeyringReply &reply);

    std::unique_ptr<KeyringBackend> m_backend;
    State m_state = State::unknown;
    QHash<QString, QString> m_memory;
    QStringList m_index;
    bool m_indexLoaded = false;
    bool m_indexLoading = false;
    // The keys asked ahead whose answers no read has taken yet, and those
    // answers once the keyring gave them.
    QStringList m_aheadKeys;
    QHash<QString, KeyringReply> m_aheadReplies;
    bool m_aheadPending = false;
};

} // namespace nuvela
