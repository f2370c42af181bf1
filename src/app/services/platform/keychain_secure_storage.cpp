#include "services/platform/keychain_secure_storage.h"

#include "utils/delete_later.h"
#include "utils/log_categories.h"
#include "utils/signal_wait.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <qt6keychain/keychain.h>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {
namespace {

using Status = KeyringReply::Status;

// The keyring of the desktop session through qtkeychain.
class QtKeychainBackend final : public KeyringBackend {
public:
    explicit QtKeychainBackend(QString service) : m_service(std::move(service)) { }

    QCoro::Task<KeyringReply> readEntry(QString key) override
    {
        std::unique_ptr<QKeychain::ReadPasswordJob, DeleteLater> job(new QKeychain::ReadPasswordJob(m_service));
        job->setKey(key);
        co_return co_await run(std::move(job));
    }

    QCoro::Task<KeyringReply> writeEntry(QString key, QString value) override
    {
        std::unique_ptr<QKeychain::WritePasswordJob, DeleteLater> job(new QKeychain::WritePasswordJob(m_service));
        job->setKey(key);
        job->setTextData(value);
        co_return co_await run(std::move(job));
    }

    QCoro::Task<KeyringReply> deleteEntry(QString key) override
    {
        std::unique_ptr<QKeychain::DeletePasswordJob, DeleteLater> job(new QKeychain::DeletePasswordJob(m_service));
        job->setKey(key);
        co_return co_await run(std::move(job));
    }

private:
    // Runs one job to its end. Jobs start from the event loop, so the wait
    // for `finished` is in place before anything can be reported.
    template <typename JobT>
    static QCoro::Task<KeyringReply> run(std::unique_ptr<JobT, DeleteLater> job)
    {
        job->setAutoDelete(false);
        job->start();
        co_await nextSignal(static_cast<QKeychain::Job *>(job.get()), &QKeychain::Job::finished);
        KeyringReply reply;
        reply.status = status(job->error());
        if (reply.status == Status::ok) {
            if constexpr (std::is_same_v<JobT, QKeychain::ReadPasswordJob>)
                reply.text = job->textData();
        } else {
            reply.error = u"error %1: %2"_s.arg(int(job->error())).arg(job->errorString());
        }
        co_return reply;
    }

    static Status status(QKeychain::Error error)
    {
        switch (error) {
        case QKeychain::NoError:
            return Status::ok;
        case QKeychain::EntryNotFound:
            return Status::absent;
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
        case QKeychain::OtherError: // what a missing session bus gives
            return Status::noKeyring;
        default: // a keyring that is there refused: locked, denied, …
            return Status::failed;
        }
    }

    QString m_service;
};

bool keyringSucceeded(const KeyringReply &reply)
{
    return reply.status == Status::ok || reply.status == Status::absent;
}

QStringList parseIndex(const QString &text)
{
    QStringList keys;
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const QJsonValue &value : array) {
        const QString key = value.toString();
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    }
    return keys;
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service, QObject *parent)
    : KeychainSecureStorage(std::make_unique<QtKeychainBackend>(std::move(service)), parent)
{
}

KeychainSecureStorage::KeychainSecureStorage(std::unique_ptr<KeyringBackend> backend, QObject *parent)
    : QObject(parent),
      m_backend(std::move(backend))
{
}

KeychainSecureStorage::~KeychainSecureStorage() = default;

QString KeychainSecureStorage::indexKey()
{
    return u"nuvela_secure_storage_index"_s;
}

bool KeychainSecureStorage::settle(const KeyringReply &reply)
{
    if (m_state == State::unknown) {
        if (reply.status == Status::noKeyring) {
            m_state = State::memory;
            qCWarning(lcPlatform).noquote()
                << u"[secureStorage/keyring] no keyring answered (%1) - the session and lock data are kept in memory for this run only"_s
                       .arg(reply.error);
        } else {
            m_state = State::keyring;
        }
    }
    return m_state == State::memory;
}

QCoro::Task<bool> KeychainSecureStorage::ensureIndex()
{
    while (m_indexLoading)
        co_await nextSignal(this, &KeychainSecureStorage::indexSettled);
    if (m_indexLoaded || m_state == State::memory)
        co_return true;

    m_indexLoading = true;
    const KeyringReply reply = co_await m_backend->readEntry(indexKey());
    m_indexLoading = false;
    bool usable = true;
    if (settle(reply)) {
        // Memory from now on: the memory map is its own index.
    } else if (keyringSucceeded(reply)) {
        m_index = parseIndex(reply.text);
        m_indexLoaded = true;
    } else {
        qCWarning(lcPlatform).noquote()
            << u"[secureStorage/index] reading the key index failed - nothing is stored or erased now: %1"_s.arg(
                   reply.error);
        usable = false;
    }
    Q_EMIT indexSettled();
    co_return usable;
}

QCoro::Task<bool> KeychainSecureStorage::saveIndex()
{
    KeyringReply reply;
    if (m_index.isEmpty()) {
        reply = co_await m_backend->deleteEntry(indexKey());
    } else {
        const QByteArray json = QJsonDocument(QJsonArray::fromStringList(m_index)).toJson(QJsonDocument::Compact);
        reply = co_await m_backend->writeEntry(indexKey(), QString::fromUtf8(json));
    }
    if (keyringSucceeded(reply))
        co_return true;
    qCWarning(lcPlatform).noquote() << u"[secureStorage/index] saving the key index failed: %1"_s.arg(reply.error);
    co_return false;
}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    if (m_state != State::memory) {
        const KeyringReply reply = co_await m_backend->readEntry(key);
        if (!settle(reply)) {
            if (reply.status == Status::ok)
                co_return reply.text;
            if (reply.status == Status::absent)
                co_return std::nullopt;
            throw SecureStorageException(u"reading %1 failed (%2)"_s.arg(key, reply.error));
        }
    }
    const auto it = m_memory.constFind(key);
    if (it == m_memory.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<bool> KeychainSecureStorage::write(QString key, QString value)
{
    if (key.isEmpty() || key == indexKey()) {
        qCWarning(lcPlatform).noquote() << u"[secureStorage/write] reserved or empty key - not stored"_s;
        co_return false;
    }
    if (m_state != State::memory && !co_await ensureIndex())
        co_return false;
    if (m_state == State::memory) {
        m_memory.insert(key, value);
        co_return true;
    }

    // The key is listed before its value is stored, so an erase never
    // misses a value that made it into the keyring.
    if (!m_index.contains(key)) {
        m_index.append(key);
        if (!co_await saveIndex())
            co_return false;
    }
    const KeyringReply reply = co_await m_backend->writeEntry(key, value);
    if (reply.status != Status::ok) {
        qCWarning(lcPlatform).noquote() << u"[secureStorage/write] storing %1 failed - not stored: %2"_s.arg(
            key, reply.error);
        co_return false;
    }
    co_return true;
}

QCoro::Task<> KeychainSecureStorage::remove(QString key)
{
    if (m_state != State::memory) {
        const KeyringReply reply = co_await m_backend->deleteEntry(key);
        if (!settle(reply)) {
            if (!keyringSucceeded(reply))
                throw SecureStorageException(u"deleting %1 failed (%2)"_s.arg(key, reply.error));
            // A key left listed only costs an extra delete at the next erase.
            if (co_await ensureIndex() && m_index.removeAll(key) > 0)
                co_await saveIndex();
            co_return;
        }
    }
    m_memory.remove(key);
}

QCoro::Task<> KeychainSecureStorage::removeAll()
{
    if (m_state != State::memory && !co_await ensureIndex())
        throw SecureStorageException(u"the list of stored keys could not be read"_s);
    if (m_state == State::memory) {
        m_memory.clear();
        co_return;
    }

    QStringList failed;
    const QStringList keys = m_index;
    for (const QString &key : keys) {
        const KeyringReply reply = co_await m_backend->deleteEntry(key);
        if (keyringSucceeded(reply)) {
            // Only what was erased leaves the list: keys written meanwhile stay.
            m_index.removeAll(key);
        } else {
            failed.append(key);
            qCWarning(lcPlatform).noquote()
                << u"[secureStorage/removeAll] deleting %1 failed - it stays in the keyring: %2"_s.arg(key,
                                                                                                       reply.error);
        }
    }
    co_await saveIndex();
    if (!failed.isEmpty())
        throw SecureStorageException(u"could not delete %1"_s.arg(failed.join(u", "_s)));
}

} // namespace nuvela

#include "moc_keychain_secure_storage.cpp"
