/*
 * Answers secure storage calls from a map, as coroutines that never wait on anything. Each
 * operation looks at `failing` before it touches the map, so a refused call leaves the stored
 * values as they were. The counters go up before that check and so include refused calls.
 */
#include "support/fake_secure_storage.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::test {

FakeSecureStorage::FakeSecureStorage()
{
    SecureStorage::setInstance(this);
}

FakeSecureStorage::~FakeSecureStorage()
{
    SecureStorage::setInstance(nullptr);
}

QCoro::Task<std::optional<QString>> FakeSecureStorage::read(QString key)
{
    ++readCalls;
    if (failing)
        throw SecureStorageException(u"reading "_s + key + u" failed (test)"_s);
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<QHash<QString, std::optional<QString>>> FakeSecureStorage::readMany(QStringList keys)
{
    ++readManyCalls;
    if (failing)
        throw SecureStorageException(u"reading "_s + keys.join(u", "_s) + u" failed (test)"_s);
    QHash<QString, std::optional<QString>> found;
    for (const QString &key : std::as_const(keys)) {
        const auto it = values.constFind(key);
        // Every requested key gets an entry, a missing one as nullopt, so the caller can tell a
        // missing value from a stored empty string.
        found.insert(key, it == values.constEnd() ? std::nullopt : std::optional<QString>(*it));
    }
    co_return found;
}

QCoro::Task<bool> FakeSecureStorage::write(QString key, QString value)
{
    // A refused write is told by its result, not by an exception, unlike the other operations.
    if (failing)
        co_return false;
    values.insert(key, value);
    co_return true;
}

QCoro::Task<> FakeSecureStorage::remove(QString key)
{
    if (failing)
        throw SecureStorageException(u"deleting "_s + key + u" failed (test)"_s);
    values.remove(key);
    co_return;
}

QCoro::Task<> FakeSecureStorage::removeAll()
{
    ++removeAllCalls;
    if (failing)
        throw SecureStorageException(u"erasing failed (test)"_s);
    values.clear();
    co_return;
}

} // namespace nuvela::test
