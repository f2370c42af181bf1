/*
 * Stores text values in the desktop's keyring and moves to a map in memory when the first settled
 * reply shows that no keyring is there. The store talks to a backend that reports each outcome as
 * a status; the one for qtkeychain tries a batched D-Bus read first and falls back to single jobs.
 * An index entry, itself kept in the keyring, lists the stored keys so that everything can be
 * erased later; it is loaded before a write or an erase touches it. Reads can be asked for ahead,
 * and a write or removal of a key discards what was fetched for it.
 */
#include "services/platform/keychain_secure_storage.h"

#include "utils/delete_later.h"
#include "utils/log_categories.h"
#include "utils/signal_wait.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <qt6keychain/keychain.h>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {
namespace {

using Status = KeyringReply::Status;
using Attributes = QMap<QString, QString>;

// The Secret Service of the desktop session, where qtkeychain keeps each
// entry as an item whose attributes name the service ("server") and the
// key ("user"). On KDE qtkeychain uses KWallet instead.
namespace secrets {
const QString kService = u"org.freedesktop.secrets"_s;
const QString kPath = u"/org/freedesktop/secrets"_s;
const QString kInterface = u"org.freedesktop.Secret.Service"_s;
constexpr int kCallLimitMs = 10000;

bool holdsQtKeychainEntries()
{
    // Without a session bus named, asking for one would try to start it.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    // Either variable may name the desktop, so both are searched as one text: "KDE" and "plasma"
    // give "KDE:plasma", which sends the reads to qtkeychain.
    const QString desktop =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP") + u':' + qEnvironmentVariable("DESKTOP_SESSION");
    return !desktop.contains(u"kde"_s, Qt::CaseInsensitive) && !desktop.contains(u"plasma"_s, Qt::CaseInsensitive);
}

QDBusMessage serviceCall(const QString &method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

// An error message, which is also what a timed-out call yields, is not a ReplyMessage. Checking
// the count as well keeps the callers' access to the arguments in range.
bool answered(const QDBusMessage &reply, qsizetype arguments)
{
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() >= arguments;
}

// The secrets of a GetSecrets reply (a{o(oayays)}) by item path.
QHash<QString, QByteArray> secretsOf(const QDBusMessage &reply)
{
    QHash<QString, QByteArray> values;
    const QDBusArgument map = reply.arguments().constFirst().value<QDBusArgument>();
    // The extraction has to follow the signature step by step: the path, then a structure of
    // session, parameters, value and content type. The unused members must still be read to reach
    // the next entry.
    map.beginMap();
    while (!map.atEnd()) {
        QDBusObjectPath item;
        QDBusObjectPath session;
        QByteArray parameters;
        QByteArray value;
        QString contentType;
        map.beginMapEntry();
        map >> item;
        map.beginStructure();
        map >> session >> parameters >> value >> contentType;
        map.endStructure();
        map.endMapEntry();
        values.insert(item.path(), value);
    }
    map.endMap();
    return values;
}
} // namespace secrets

// The keyring of the desktop session through qtkeychain.
class QtKeychainBackend final : public KeyringBackend {
public:
    explicit QtKeychainBackend(QString service) : m_service(std::move(service)) { }

    QCoro::Task<KeyringReply> readEntry(QString key) override
    {
        if (secrets::holdsQtKeychainEntries()) {
            // An empty optional means that the batched way did not work, not that the entry is
            // absent; absence comes back as a reply of its own.
            if (std::optional<QList<KeyringReply>> replies = co_await readTogether({key}))
                co_return replies->constFirst();
        }
        co_return co_await readOne(std::move(key));
    }

    QCoro::Task<QList<KeyringReply>> readEntries(QStringList keys) override
    {
        if (secrets::holdsQtKeychainEntries()) {
            if (std::optional<QList<KeyringReply>> replies = co_await readTogether(keys))
                co_return *replies;
        }
        // One by one through qtkeychain.
        QList<KeyringReply> replies;
        for (const QString &key : std::as_const(keys))
            replies.append(co_await readOne(key));
        co_return replies;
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
    QCoro::Task<KeyringReply> readOne(QString key)
    {
        std::unique_ptr<QKeychain::ReadPasswordJob, DeleteLater> job(new QKeychain::ReadPasswordJob(m_service));
        job->setKey(key);
        co_return co_await run(std::move(job));
    }

    // Every entry of `keys` from the Secret Service at once: the lookups go
    // out together and the secrets come back in one call. None when it
    // cannot hand them over so (no service on the bus, an item locked, a
    // reply not understood); the entries are then read one by one through
    // qtkeychain, which also unlocks the keyring when it must.
    //
    // One key is looked up by its own attributes. Several are looked up with
    // one search for every entry of the service, which answers at once when
    // nothing is stored; the items it finds name their key in their
    // attributes, asked for beside their secrets, so a stored session costs
    // no wait more than a search per key would.
    QCoro::Task<std::optional<QList<KeyringReply>>> readTogether(QStringList keys)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            co_return std::nullopt;
        // Qt has to know the map type before it can be sent as an argument; the static makes the
        // registration happen once.
        [[maybe_unused]] static const QMetaType registered = qDBusRegisterMetaType<Attributes>();

        // The session is opened without waiting, so this round trip overlaps with the searches
        // below. With "plain" the secrets need no key exchange and their bytes can be decoded
        // directly.
        QDBusMessage open = secrets::serviceCall(u"OpenSession"_s);
        open << u"plain"_s << QVariant::fromValue(QDBusVariant(QString()));
        const QDBusPendingCall opening = bus.asyncCall(open, secrets::kCallLimitMs);
        const bool byService = keys.size() > 1;
        QList<QDBusPendingCall> searches;
        if (byService) {
            QDBusMessage search = secrets::serviceCall(u"SearchItems"_s);
            search << QVariant::fromValue(Attributes{{u"server"_s, m_service}});
            searches.append(bus.asyncCall(search, secrets::kCallLimitMs));
        } else {
            for (const QString &key : std::as_const(keys)) {
                QDBusMessage search = secrets::serviceCall(u"SearchItems"_s);
                search << QVariant::fromValue(Attributes{{u"server"_s, m_service}, {u"user"_s, key}});
                searches.append(bus.asyncCall(search, secrets::kCallLimitMs));
            }
        }

        // The unlocked items each search found, in the service's order.
        QList<QList<QDBusObjectPath>> found;
        bool usable = true;
        for (const QDBusPendingCall &search : std::as_const(searches)) {
            const QDBusMessage answer = co_await search;
            // SearchItems answers with two lists, the unlocked items and the locked ones. After a
            // failed search the loop goes on, and the empty list keeps `found` in step with the
            // searches.
            if (!secrets::answered(answer, 2)) {
                usable = false;
                found.append(QList<QDBusObjectPath>());
                continue;
            }
            // One locked item is enough to give up the batch. In a search by service that may be
            // an item of a key nobody asked for here.
            if (!qdbus_cast<QList<QDBusObjectPath>>(answer.arguments().at(1)).isEmpty())
                usable = false;
            found.append(qdbus_cast<QList<QDBusObjectPath>>(answer.arguments().at(0)));
        }
        // Which key each item of the service holds.
        QList<QDBusPendingCall> attributeReads;
        if (usable && byService) {
            for (const QDBusObjectPath &item : std::as_const(found.constFirst())) {
                QDBusMessage get = QDBusMessage::createMethodCall(secrets::kService, item.path(),
                                                                  u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
                get << u"org.freedesktop.Secret.Item"_s << u"Attributes"_s;
                attributeReads.append(bus.asyncCall(get, secrets::kCallLimitMs));
            }
        }

        // Waited for only now, because GetSecrets is the first call that needs the session's path.
        const QDBusMessage session = co_await opening;
        if (!secrets::answered(session, 2))
            co_return std::nullopt;
        const QDBusObjectPath sessionPath = session.arguments().at(1).value<QDBusObjectPath>();
        if (sessionPath.path().isEmpty())
            usable = false;
        // A search by service needs each item it found, since their keys are not known yet. A
        // search by key takes the first match, the same one that itemOfKey picks below.
        QList<QDBusObjectPath> items;
        if (usable) {
            for (const QList<QDBusObjectPath> &paths : std::as_const(found)) {
                if (!paths.isEmpty())
                    items.append(byService ? paths : QList<QDBusObjectPath>{paths.constFirst()});
            }
        }
        // Sent before the attribute answers are awaited, so both travel together. Without items
        // there is no call, and each key is then reported absent.
        std::optional<QDBusPendingCall> getting;
        if (!items.isEmpty()) {
            QDBusMessage get = secrets::serviceCall(u"GetSecrets"_s);
            get << QVariant::fromValue(items) << QVariant::fromValue(sessionPath);
            getting = bus.asyncCall(get, secrets::kCallLimitMs);
        }

        // The item of each key, empty where none holds it.
        QList<QString> itemOfKey(keys.size());
        if (usable && byService) {
            // Attribute reads were sent in the order of these paths, so the answer at i belongs to
            // the path at i.
            const QList<QDBusObjectPath> &paths = found.constFirst();
            for (qsizetype i = 0; i < attributeReads.size(); ++i) {
                const QDBusMessage answer = co_await attributeReads.at(i);
                if (!secrets::answered(answer, 1)) {
                    usable = false;
                    continue;
                }
                const QVariant value = answer.arguments().constFirst().value<QDBusVariant>().variant();
                const QString key = qdbus_cast<Attributes>(value.value<QDBusArgument>()).value(u"user"_s);
                // Items of other keys give -1 and are passed over; of several items with the same
                // key the first one counts. For the keys a and b, with P1 holding b and P2 holding
                // x, itemOfKey becomes {"", P1}: a is absent and b gets the secret of P1.
                const qsizetype at = keys.indexOf(key);
                if (at >= 0 && itemOfKey.at(at).isEmpty())
                    itemOfKey[at] = paths.at(i).path();
            }
        } else if (usable) {
            for (qsizetype i = 0; i < keys.size(); ++i) {
                if (!found.at(i).isEmpty())
                    itemOfKey[i] = found.at(i).constFirst().path();
            }
        }

        std::optional<QList<KeyringReply>> replies;
        QHash<QString, QByteArray> values;
        if (getting) {
            const QDBusMessage answer = co_await *getting;
            if (secrets::answered(answer, 1))
                values = secrets::secretsOf(answer);
            else
                usable = false;
        }
        // The replies are in the order of `keys`, one for each. An item that was found but whose
        // secret did not come back must not pass for absent, so it voids the whole batch and the
        // caller reads through qtkeychain.
        if (usable) {
            replies.emplace();
            for (const QString &item : std::as_const(itemOfKey)) {
                if (item.isEmpty())
                    replies->append(KeyringReply{Status::absent, {}, {}});
                else if (values.contains(item))
                    replies->append(KeyringReply{Status::ok, QString::fromUtf8(values.value(item)), {}});
                else
                    usable = false;
            }
            if (!usable)
                replies.reset();
        }
        // Reached by failed batches too, so an opened session is closed either way. An empty path
        // or "/" names no session. Nobody waits for the answer to Close.
        if (sessionPath.path().size() > 1)
            bus.asyncCall(QDBusMessage::createMethodCall(secrets::kService, sessionPath.path(),
                                                         u"org.freedesktop.Secret.Session"_s, u"Close"_s));
        co_return replies;
    }

    // Runs one job to its end. Jobs start from the event loop, so the wait
    // for `finished` is in place before anything can be reported.
    template <typename JobT>
    static QCoro::Task<KeyringReply> run(std::unique_ptr<JobT, DeleteLater> job)
    {
        // The unique_ptr owns the job. With qtkeychain's own deletion left on, the job could be
        // gone before its error and text are read below.
        job->setAutoDelete(false);
        job->start();
        co_await nextSignal(static_cast<QKeychain::Job *>(job.get()), &QKeychain::Job::finished);
        KeyringReply reply;
        reply.status = status(job->error());
        if (reply.status == Status::ok) {
            // Only a read job has text to hand back; the check at compile time lets the write and
            // delete jobs share this function.
            if constexpr (std::is_same_v<JobT, QKeychain::ReadPasswordJob>)
                reply.text = job->textData();
        } else {
            reply.error = u"error %1: %2"_s.arg(int(job->error())).arg(job->errorString());
        }
        co_return reply;
    }

    // The difference between noKeyring and failed decides where data goes: noKeyring as the first
    // settled reply switches the store to memory, while failed keeps it on the keyring and
    // surfaces as an error.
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

} // namespace

// The fallback for backends without a batched read: one entry after the other, with the replies in
// the order of `keys`, as the callers match them by position.
QCoro::Task<QList<KeyringReply>> KeyringBackend::readEntries(QStringList keys)
{
    QList<KeyringReply> replies;
    for (const QString &key : std::as_const(keys))
        replies.append(co_await readEntry(key));
    co_return replies;
}

namespace {

// Absent counts as success because deleting a missing entry reaches the goal, and a missing index
// simply means that no keys are listed. Storing a value checks for ok instead.
bool keyringSucceeded(const KeyringReply &reply)
{
    return reply.status == Status::ok || reply.status == Status::absent;
}

// Empty names, repeats and values that are not strings are left out: ["a","",3,"a","b"] gives a
// and b. Text that is not a JSON array gives an empty list.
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

// The index lives beside the values under this name, so write() refuses it as a key; a value
// stored there would replace the list.
QString KeychainSecureStorage::indexKey()
{
    return u"nuvela_secure_storage_index"_s;
}

// Decides once, from the first reply that reaches it, whether this run uses the keyring or memory,
// and answers whether it is memory. A refusal such as a locked keyring still settles on the
// keyring. After that a noKeyring reply changes nothing and the callers treat it as a failure, so
// values are never split between the two places.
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

// Answers true when the index is loaded or memory is in use, and false when the index could not be
// read. A failed load is not remembered, so the next call tries again.
QCoro::Task<bool> KeychainSecureStorage::ensureIndex()
{
    // A loop, because another waiter may resume first after a failed load and start a new one.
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
    // Raised after the flags and the index are set, since the waiters look at them as soon as they
    // resume.
    Q_EMIT indexSettled();
    co_return usable;
}

// An empty index is deleted rather than stored as "[]"; loading an absent entry gives the same
// empty list.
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

// Gives none for an absent key and throws when the keyring refuses, so a caller can tell "not
// stored" from "could not look". If this very reply shows that there is no keyring, control falls
// through to the memory map.
QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    if (m_state != State::memory) {
        std::optional<QList<KeyringReply>> ahead = co_await takeAhead({key});
        const KeyringReply reply = ahead ? ahead->constFirst() : co_await m_backend->readEntry(key);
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

void KeychainSecureStorage::readAhead(const QStringList &keys)
{
    // One batch at a time: a new request is ignored while an earlier one is pending or has replies
    // nobody has taken.
    if (m_state == State::memory || m_aheadPending || !m_aheadKeys.isEmpty() || keys.isEmpty())
        return;
    QStringList asked = keys;
    asked.removeDuplicates();
    askAhead(std::move(asked));
}

QCoro::Task<> KeychainSecureStorage::askAhead(QStringList keys)
{
    // Both are set before the first suspension, so a read made right after readAhead() finds its
    // key listed and waits for this batch instead of asking the keyring again.
    m_aheadKeys = keys;
    m_aheadPending = true;
    // Nothing waits for the ask itself: it may outlive the store.
    const QPointer<KeychainSecureStorage> self(this);
    QList<KeyringReply> replies;
    try {
        replies = co_await m_backend->readEntries(keys);
    } catch (...) {
        // The reads that wanted these ask for themselves.
        replies.clear();
    }
    // No member may be touched before this check, as the store can be destroyed during the wait.
    if (!self)
        co_return;
    m_aheadPending = false;
    // A key written or removed meanwhile has left the list.
    for (qsizetype i = 0; i < keys.size() && i < replies.size(); ++i) {
        // If b is written while a and b are on their way, dropAhead has unlisted b, and its
        // outdated reply is discarded here while that of a is kept.
        if (m_aheadKeys.contains(keys.at(i)))
            m_aheadReplies.insert(keys.at(i), replies.at(i));
    }
    // Keys left without a reply are unlisted, so their reads go to the backend and do not hold up
    // the next readAhead().
    m_aheadKeys.removeIf([this](const QString &key) { return !m_aheadReplies.contains(key); });
    Q_EMIT aheadSettled();
}

// All or nothing: if a was asked ahead and c was not, a request for both gets none and the reply
// for a stays for a later read.
QCoro::Task<std::optional<QList<KeyringReply>>> KeychainSecureStorage::takeAhead(QStringList keys)
{
    for (const QString &key : std::as_const(keys)) {
        if (!m_aheadKeys.contains(key))
            co_return std::nullopt;
    }
    while (m_aheadPending)
        co_await nextSignal(this, &KeychainSecureStorage::aheadSettled);
    QList<KeyringReply> replies;
    for (const QString &key : std::as_const(keys)) {
        // Looked up again after the wait, since a write, a removal or a failed batch may have
        // taken the key away meanwhile.
        const auto it = m_aheadReplies.constFind(key);
        if (it == m_aheadReplies.constEnd())
            co_return std::nullopt;
        replies.append(*it);
    }
    // Each reply is handed out once; a later read of the key asks the keyring afresh.
    for (const QString &key : std::as_const(keys))
        dropAhead(key);
    co_return replies;
}

void KeychainSecureStorage::dropAhead(const QString &key)
{
    m_aheadKeys.removeAll(key);
    m_aheadReplies.remove(key);
}

QCoro::Task<QHash<QString, std::optional<QString>>> KeychainSecureStorage::readMany(QStringList keys)
{
    // Replies are matched to keys by position and counted against them below, and a repeated key
    // would fill a single place in the hash.
    keys.removeDuplicates();
    QHash<QString, std::optional<QString>> values;
    if (m_state != State::memory) {
        std::optional<QList<KeyringReply>> ahead = co_await takeAhead(keys);
        const QList<KeyringReply> replies = ahead ? *std::move(ahead) : co_await m_backend->readEntries(keys);
        // Guards against a backend that returns fewer replies than keys; the size check below then
        // throws instead of passing the rest off as absent.
        for (qsizetype i = 0; i < keys.size() && i < replies.size(); ++i) {
            const KeyringReply &reply = replies.at(i);
            if (settle(reply))
                break;
            if (reply.status == Status::ok)
                values.insert(keys.at(i), reply.text);
            else if (reply.status == Status::absent)
                values.insert(keys.at(i), std::nullopt);
            else
                throw SecureStorageException(u"reading %1 failed (%2)"_s.arg(keys.at(i), reply.error));
        }
        if (m_state != State::memory) {
            if (values.size() != keys.size())
                throw SecureStorageException(u"the keyring left reads unanswered"_s);
            co_return values;
        }
        // Once memory is in use, the whole answer comes from the map and not partly from the
        // keyring.
        values.clear();
    }
    for (const QString &key : std::as_const(keys)) {
        const auto it = m_memory.constFind(key);
        values.insert(key, it == m_memory.constEnd() ? std::nullopt : std::optional<QString>(*it));
    }
    co_return values;
}

QCoro::Task<bool> KeychainSecureStorage::write(QString key, QString value)
{
    // Dropped before the first wait, so a read during or after the write is not given the old
    // value.
    dropAhead(key);
    if (key.isEmpty() || key == indexKey()) {
        qCWarning(lcPlatform).noquote() << u"[secureStorage/write] reserved or empty key - not stored"_s;
        co_return false;
    }
    // ensureIndex may itself find that there is no keyring, hence the second look at the state
    // below. When the index cannot be read nothing is written, as saving a new list would lose the
    // keys in the old one.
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
    dropAhead(key);
    if (m_state != State::memory) {
        const KeyringReply reply = co_await m_backend->deleteEntry(key);
        // The delete may be the first call to reach the keyring, so it can settle the state as
        // well. In memory mode the key is taken from the map below.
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
    // With the list emptied, a batch still on its way finds none of its keys and stores nothing
    // when it arrives.
    m_aheadKeys.clear();
    m_aheadReplies.clear();
    if (m_state != State::memory && !co_await ensureIndex())
        throw SecureStorageException(u"the list of stored keys could not be read"_s);
    if (m_state == State::memory) {
        m_memory.clear();
        co_return;
    }

    QStringList failed;
    // A copy, because the loop removes from m_index and other calls may change it during the
    // waits.
    const QStringList keys = m_index;
    for (const QString &key : keys) {
        const KeyringReply reply = co_await m_backend->deleteEntry(key);
        if (keyringSucceeded(reply)) {
            // Only what was erased leaves the list: keys written meanwhile stay.
            m_index.removeAll(key);
        } else {
            // A failure is noted and the loop goes on, so one refused entry does not keep the
            // others from being erased.
            failed.append(key);
            qCWarning(lcPlatform).noquote()
                << u"[secureStorage/removeAll] deleting %1 failed - it stays in the keyring: %2"_s.arg(key,
                                                                                                       reply.error);
        }
    }
    // Saved before the throw, so that the list matches what is left: of a, b and c with b refused,
    // the index becomes ["b"] and the next erase tries b again.
    co_await saveIndex();
    if (!failed.isEmpty())
        throw SecureStorageException(u"could not delete %1"_s.arg(failed.join(u", "_s)));
}

} // namespace nuvela

#include "moc_keychain_secure_storage.cpp"
