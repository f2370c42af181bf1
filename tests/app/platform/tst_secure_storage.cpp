/*
 * Runs the secure store against two kinds of keyring: none that answers, and one in a map that can
 * refuse single keys or fall silent. A store made with a service name meets the first, because
 * initTestCase() takes the session bus away; a store over MapKeyring::backend() meets the second.
 * Stores made one after the other over the same map stand for later runs of the program. The map's
 * entries show what was really stored, the index of keys included, and its counters show how often
 * the store asked.
 */
#include "services/platform/keychain_secure_storage.h"
#include "support/test_main.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QDirIterator>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kService = u"nuvela_attendance_test"_s;
// init() fails a test when this text turns up in a warning, so tests store it wherever a value
// could leak into the log.
const QString kSecret = u"tok-7f3a9c1e5b"_s;

// Every file and folder below the user's config and data folders, with sizes.
QStringList filesUnderUserFolders()
{
    QStringList found;
    for (const auto location : {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation}) {
        QDirIterator it(QStandardPaths::writableLocation(location),
                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            // With the size in the line, a file that was added to shows up as well as a new one.
            found << it.filePath() + u' ' + QString::number(it.fileInfo().size());
        }
    }
    // The directory iterator promises no order, and the lists are compared as a whole.
    found.sort();
    return found;
}

// Anchored at both ends, so the warning can carry nothing beyond the expected text. Tests use it
// twice: to expect the first warning and to fail on a second.
QRegularExpression memoryWarning()
{
    return QRegularExpression(
        uR"(^\[secureStorage/keyring\] no keyring answered .* kept in memory for this run only$)"_s);
}

// Awaits the task and notes whether it threw; its value is dropped. The flag is shared because
// this coroutine may still be running after the caller has given up waiting. Another kind of
// exception leaves the flag unset, which the caller sees as a timeout.
template <typename T>
QCoro::Task<> catchStorageError(QCoro::Task<T> task, std::shared_ptr<std::optional<bool>> threw)
{
    try {
        co_await std::move(task);
        *threw = false;
    } catch (const SecureStorageException &) {
        *threw = true;
    }
}

// Whether the task ends with SecureStorageException (QCoro::waitFor would
// never return from an error).
template <typename T>
bool endsWithStorageError(QCoro::Task<T> task)
{
    auto threw = std::make_shared<std::optional<bool>>();
    // A QCoro task starts at once and goes on when its handle is dropped, so the result can be
    // left to the shared flag.
    catchStorageError(std::move(task), threw);
    (void)QTest::qWaitFor([&] { return threw->has_value(); }, 5000);
    // A task that has not finished after 5 seconds counts as not having thrown, so the test fails
    // and does not hang.
    return threw->value_or(false);
}

// A keyring in a map, shared between stores as the real one is shared
// between runs. Replies come from the event loop, as qtkeychain's do.
struct MapKeyring {
    // Holds the index as well, under indexKey(), as one more entry beside the values.
    QMap<QString, QString> entries;
    QSet<QString> failingKeys; // operations on these fail
    bool gone = false; // nothing answers
    // Reads of the index are counted apart from reads of values, so a test can tell the store's
    // own bookkeeping from what was asked for.
    int indexReads = 0;
    int valueReads = 0; // one entry at a time
    int bulkReads = 0; // several entries at once

    std::unique_ptr<KeyringBackend> backend();
    // Reads the stored list directly, past the store. The entry is a JSON array of key names;
    // without the entry the list is empty.
    QStringList index() const
    {
        return QJsonDocument::fromJson(entries.value(KeychainSecureStorage::indexKey()).toUtf8())
            .toVariant()
            .toStringList();
    }
};

// The store owns its backend, but the backend merely points to the map. The MapKeyring must
// therefore be declared before the stores that use it, and it keeps its contents when a store
// goes.
class MapKeyringBackend final : public KeyringBackend {
public:
    explicit MapKeyringBackend(MapKeyring *keyring) : m_keyring(keyring) { }

    // The key is taken by value because the coroutine suspends before using it; a reference could
    // be dangling by then.
    QCoro::Task<KeyringReply> readEntry(QString key) override
    {
        // Even a wait of 0 ms goes through the event loop, so several operations started in a row
        // are really under way together.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (key == KeychainSecureStorage::indexKey())
            ++m_keyring->indexReads;
        else
            ++m_keyring->valueReads;
        // The counters are raised before this check, so an ask that is refused counts too.
        if (auto failure = refusal(key))
            co_return *failure;
        if (!m_keyring->entries.contains(key))
            co_return KeyringReply{KeyringReply::Status::absent, {}, {}};
        co_return KeyringReply{KeyringReply::Status::ok, m_keyring->entries.value(key), {}};
    }
    QCoro::Task<QList<KeyringReply>> readEntries(QStringList keys) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        // One ask, however many keys it names.
        ++m_keyring->bulkReads;
        // One reply for each key and in the order of the keys, also for refused or absent ones.
        // What a single refusal means for the whole read is left to the store.
        QList<KeyringReply> replies;
        for (const QString &key : std::as_const(keys)) {
            if (auto failure = refusal(key))
                replies.append(*failure);
            else if (!m_keyring->entries.contains(key))
                replies.append(KeyringReply{KeyringReply::Status::absent, {}, {}});
            else
                replies.append(KeyringReply{KeyringReply::Status::ok, m_keyring->entries.value(key), {}});
        }
        co_return replies;
    }
    QCoro::Task<KeyringReply> writeEntry(QString key, QString value) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        // Checked before the insert, so a refused write leaves the map as it was.
        if (auto failure = refusal(key))
            co_return *failure;
        m_keyring->entries.insert(key, value);
        co_return KeyringReply{};
    }
    QCoro::Task<KeyringReply> deleteEntry(QString key) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (auto failure = refusal(key))
            co_return *failure;
        // remove() gives the number of entries taken out, so deleting a key that was not there
        // answers absent and not failed.
        co_return KeyringReply{
            m_keyring->entries.remove(key) ? KeyringReply::Status::ok : KeyringReply::Status::absent, {}, {}};
    }

private:
    // The failure a key meets, or nothing if the operation may go on. gone is looked at first:
    // with no keyring answering, it does not matter which keys would fail.
    std::optional<KeyringReply> refusal(const QString &key) const
    {
        if (m_keyring->gone)
            return KeyringReply{KeyringReply::Status::noKeyring, {}, u"no bus"_s};
        if (m_keyring->failingKeys.contains(key))
            return KeyringReply{KeyringReply::Status::failed, {}, u"locked"_s};
        return std::nullopt;
    }
    MapKeyring *m_keyring;
};

// Defined down here because the backend's class has to be complete before one can be made.
std::unique_ptr<KeyringBackend> MapKeyring::backend()
{
    return std::make_unique<MapKeyringBackend>(this);
}

} // namespace

// Without a session bus (as on CI) no keyring can answer: the store keeps
// its values in memory for the run, says so once and writes no file.
class TestSecureStorage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Done before any store is made. The display variables go as well, since D-Bus clients may
        // find or start a session bus through the display.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }

    // Qt Test forgets such a pattern at the end of a test function, so it is set again before each
    // one.
    void init()
    {
        // Values never reach the log.
        QTest::failOnWarning(QRegularExpression(QRegularExpression::escape(kSecret)));
    }

    void memoryFallbackKeepsValuesForTheRun()
    {
        const QStringList filesBefore = filesUnderUserFolders();
        KeychainSecureStorage storage(kService);

        // The session restore starts three reads at once; the fallback is
        // announced once.
        QTest::ignoreMessage(QtWarningMsg, memoryWarning());
        // The expected message above uses up one warning; this turns a second one into a failure.
        QTest::failOnWarning(memoryWarning());
        // All three are started before the first is waited for, so they meet the missing keyring
        // at the same time.
        auto token = storage.read(u"auth_token"_s);
        auto refresh = storage.read(u"refresh_token"_s);
        auto type = storage.read(u"user_type"_s);
        // A key without a value gives nullopt and not an error, also with no keyring.
        QCOMPARE(QCoro::waitFor(token), std::nullopt);
        QCOMPARE(QCoro::waitFor(refresh), std::nullopt);
        QCOMPARE(QCoro::waitFor(type), std::nullopt);
        QVERIFY(storage.isMemoryOnly());

        QVERIFY(QCoro::waitFor(storage.write(u"auth_token"_s, kSecret)));
        QVERIFY(QCoro::waitFor(storage.write(u"user_type"_s, u"owner"_s)));
        QCOMPARE(QCoro::waitFor(storage.read(u"auth_token"_s)), std::optional(kSecret));
        // A second write replaces the value held in memory.
        QVERIFY(QCoro::waitFor(storage.write(u"auth_token"_s, u"second"_s)));
        QCOMPARE(QCoro::waitFor(storage.read(u"auth_token"_s)), std::optional(u"second"_s));

        QCoro::waitFor(storage.remove(u"auth_token"_s));
        QCOMPARE(QCoro::waitFor(storage.read(u"auth_token"_s)), std::nullopt);
        QCOMPARE(QCoro::waitFor(storage.read(u"user_type"_s)), std::optional(u"owner"_s));
        // Removing a key that was never written ends without an error.
        QCoro::waitFor(storage.remove(u"never_written"_s));

        QVERIFY(QCoro::waitFor(storage.write(u"app_lock_pin_hash"_s, kSecret)));
        QCoro::waitFor(storage.removeAll());
        QCOMPARE(QCoro::waitFor(storage.read(u"user_type"_s)), std::nullopt);
        QCOMPARE(QCoro::waitFor(storage.read(u"app_lock_pin_hash"_s)), std::nullopt);

        // Names and sizes as before: not even an empty file or folder was made.
        QCOMPARE(filesUnderUserFolders(), filesBefore);
    }

    void firstWriteFallsBackAndNothingOutlivesTheRun()
    {
        const QStringList filesBefore = filesUnderUserFolders();
        {
            KeychainSecureStorage storage(kService);
            QTest::ignoreMessage(QtWarningMsg, memoryWarning());
            // Here a write is the first to find no keyring. It must still succeed, with the value
            // in memory.
            QVERIFY(QCoro::waitFor(storage.write(u"refresh_token"_s, kSecret)));
            QVERIFY(storage.isMemoryOnly());
            QCOMPARE(QCoro::waitFor(storage.read(u"refresh_token"_s)), std::optional(kSecret));
        }
        // The next run finds nothing.
        KeychainSecureStorage nextRun(kService);
        // Announced again: once for each store, not once for the process.
        QTest::ignoreMessage(QtWarningMsg, memoryWarning());
        QCOMPARE(QCoro::waitFor(nextRun.read(u"refresh_token"_s)), std::nullopt);
        QCOMPARE(filesUnderUserFolders(), filesBefore);
    }

    // Over a keyring that answers: every key is listed, and an erase in a
    // later run removes them all, the list included.
    void keyringEraseReachesEveryKeyEverStored()
    {
        MapKeyring keyring;
        {
            KeychainSecureStorage storage(keyring.backend());
            // Three writes at once on a fresh store, each of which has to add its key to the
            // index. If each worked on its own copy, the last to finish would drop the others'
            // keys.
            auto a = storage.write(u"auth_token"_s, kSecret);
            auto b = storage.write(u"refresh_token"_s, u"r1"_s);
            auto c = storage.write(u"user_type"_s, u"owner"_s);
            QVERIFY(QCoro::waitFor(a) && QCoro::waitFor(b) && QCoro::waitFor(c));
            QVERIFY(!storage.isMemoryOnly());
            // The first write reads the index and the others share the result.
            QCOMPARE(keyring.indexReads, 1);
            QCOMPARE(QCoro::waitFor(storage.read(u"auth_token"_s)), std::optional(kSecret));
        }
        QCOMPARE(keyring.index(), (QStringList{u"auth_token"_s, u"refresh_token"_s, u"user_type"_s}));

        KeychainSecureStorage nextRun(keyring.backend());
        // A new store has to extend the list already in the keyring; starting from an empty one
        // would lose track of the earlier run's keys.
        QVERIFY(QCoro::waitFor(nextRun.write(u"app_lock_pin_hash"_s, kSecret)));
        QCoro::waitFor(nextRun.remove(u"user_type"_s));
        // user_type has left the list, and the new key stands after the older ones.
        QCOMPARE(keyring.index(), (QStringList{u"auth_token"_s, u"refresh_token"_s, u"app_lock_pin_hash"_s}));
        QCoro::waitFor(nextRun.removeAll());
        // Empty means the index entry is gone too; on a failure the message names the keys left
        // over.
        QVERIFY2(keyring.entries.isEmpty(), qPrintable(keyring.entries.keys().join(u',')));
        QCOMPARE(QCoro::waitFor(nextRun.read(u"auth_token"_s)), std::nullopt);
    }

    // A key the keyring would not delete stays listed for the next erase,
    // and the erase reports the failure after removing all the others.
    void keyringEraseKeepsWhatItCouldNotDelete()
    {
        MapKeyring keyring;
        KeychainSecureStorage storage(keyring.backend());
        QVERIFY(QCoro::waitFor(storage.write(u"auth_token"_s, kSecret)));
        QVERIFY(QCoro::waitFor(storage.write(u"user_type"_s, u"owner"_s)));
        // The refused key stands first in the index, so this also shows that the erase goes on
        // past a failure.
        keyring.failingKeys = {u"auth_token"_s};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"deleting auth_token failed - it stays"_s));
        QVERIFY(endsWithStorageError(storage.removeAll()));
        // The refused value and the index are left, while user_type was deleted. The map gives its
        // keys in sorted order.
        QCOMPARE(keyring.entries.keys(), (QStringList{u"auth_token"_s, KeychainSecureStorage::indexKey()}));
        QCOMPARE(keyring.index(), QStringList{u"auth_token"_s});

        keyring.failingKeys.clear();
        // The shortened list still names the key, so a second erase finds it once the keyring lets
        // go of it.
        QCoro::waitFor(storage.removeAll());
        QVERIFY(keyring.entries.isEmpty());
    }

    // Once a keyring has answered, its failures are failures: nothing moves
    // to memory, and no value is stored without being listed.
    void keyringFailuresAreReported()
    {
        MapKeyring keyring;
        KeychainSecureStorage storage(keyring.backend());
        // "Absent" is an answer too. From here on the store knows that a keyring exists and may no
        // longer fall back to memory.
        QCOMPARE(QCoro::waitFor(storage.read(u"auth_token"_s)), std::nullopt);

        keyring.failingKeys = {KeychainSecureStorage::indexKey()};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"reading the key index failed"_s));
        // A write reports failure by returning false, whereas read() and remove() throw. Without
        // the index the key could not be listed, so the value is not stored either.
        QVERIFY(!QCoro::waitFor(storage.write(u"auth_token"_s, kSecret)));
        QVERIFY(keyring.entries.isEmpty());

        keyring.failingKeys.clear();
        // The same silence that sends a fresh store to memory is a failure here, because this
        // keyring answered before.
        keyring.gone = true;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"reading the key index failed"_s));
        QVERIFY(!QCoro::waitFor(storage.write(u"auth_token"_s, kSecret)));
        QVERIFY(endsWithStorageError(storage.read(u"auth_token"_s)));
        QVERIFY(endsWithStorageError(storage.remove(u"auth_token"_s)));
        QVERIFY(!storage.isMemoryOnly());

        keyring.gone = false;
        // Now the index can be read and the value itself is refused, the other way for a write to
        // fail.
        keyring.failingKeys = {u"auth_token"_s};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"storing auth_token failed - not stored"_s));
        QVERIFY(!QCoro::waitFor(storage.write(u"auth_token"_s, kSecret)));
        QVERIFY(!keyring.entries.contains(u"auth_token"_s));
    }

    // Several values come from one ask of the keyring; a key it refuses
    // fails the whole read, and with no keyring they come from memory.
    void severalValuesComeFromOneAsk()
    {
        MapKeyring keyring;
        // Put in directly without an index: reading does not depend on the list.
        keyring.entries = {{u"auth_token"_s, kSecret}, {u"user_type"_s, u"owner"_s}};
        KeychainSecureStorage storage(keyring.backend());
        const auto values =
            QCoro::waitFor(storage.readMany({u"auth_token"_s, u"refresh_token"_s, u"user_type"_s, u"auth_token"_s}));
        // Four keys were asked for, auth_token twice, which leaves three entries.
        QCOMPARE(values.size(), 3);
        QCOMPARE(values.value(u"auth_token"_s), std::optional(kSecret));
        // value() gives nullopt for a missing entry as well, so contains() is needed to show that
        // an absent key is still part of the answer.
        QVERIFY(values.contains(u"refresh_token"_s));
        QCOMPARE(values.value(u"refresh_token"_s), std::nullopt);
        QCOMPARE(values.value(u"user_type"_s), std::optional(u"owner"_s));
        QCOMPARE(keyring.bulkReads, 1);
        QCOMPARE(keyring.valueReads, 0);

        keyring.failingKeys = {u"user_type"_s};
        // auth_token could be read, but a partial answer would make the refused key look absent,
        // so the whole read throws.
        QVERIFY(endsWithStorageError(storage.readMany({u"auth_token"_s, u"user_type"_s})));
        QVERIFY(!storage.isMemoryOnly());

        MapKeyring none;
        none.gone = true;
        KeychainSecureStorage memory(none.backend());
        QTest::ignoreMessage(QtWarningMsg, memoryWarning());
        QTest::failOnWarning(memoryWarning());
        QCOMPARE(QCoro::waitFor(memory.readMany({u"auth_token"_s, u"user_type"_s})).value(u"auth_token"_s),
                 std::nullopt);
        QVERIFY(memory.isMemoryOnly());
        QVERIFY(QCoro::waitFor(memory.write(u"auth_token"_s, kSecret)));
        const auto remembered = QCoro::waitFor(memory.readMany({u"auth_token"_s, u"user_type"_s}));
        QCOMPARE(remembered.value(u"auth_token"_s), std::optional(kSecret));
        QVERIFY(remembered.contains(u"user_type"_s));
        // Still 1: after the fallback, later reads are served from memory and do not ask the
        // keyring again.
        QCOMPARE(none.bulkReads, 1);
    }

    // Keys asked for ahead are answered by that one ask, each to the first
    // read that wants it, also while the ask is still out; a key written or
    // removed in between, or read a second time, is asked for afresh.
    void readsTakeWhatWasAskedAheadOnce()
    {
        MapKeyring keyring;
        keyring.entries = {{u"auth_token"_s, kSecret}, {u"user_type"_s, u"owner"_s}, {u"app_lock_method"_s, u"pin"_s}};
        KeychainSecureStorage storage(keyring.backend());
        // Five keys in one ask, which has not been answered yet when the next two reads start.
        // Both have to join it and take their own keys from it.
        storage.readAhead({u"auth_token"_s, u"user_type"_s, u"daycare_id"_s, u"app_lock_method"_s, u"tablet_type"_s});
        auto lock = storage.readMany({u"app_lock_method"_s});
        auto session = storage.readMany({u"user_type"_s, u"auth_token"_s, u"daycare_id"_s});
        QCOMPARE(QCoro::waitFor(lock).value(u"app_lock_method"_s), std::optional(u"pin"_s));
        const auto values = QCoro::waitFor(session);
        QCOMPARE(values.value(u"auth_token"_s), std::optional(kSecret));
        QCOMPARE(values.value(u"user_type"_s), std::optional(u"owner"_s));
        QVERIFY(values.contains(u"daycare_id"_s));
        QCOMPARE(values.value(u"daycare_id"_s), std::nullopt);
        // The ask ahead is the only one so far; neither read made its own.
        QCOMPARE(keyring.bulkReads, 1);
        // A read of one key takes its answer the same way.
        QCOMPARE(QCoro::waitFor(storage.read(u"tablet_type"_s)), std::nullopt);
        // tablet_type came back as absent in the ask ahead, and that counts as an answer: no
        // single read was needed.
        QCOMPARE(keyring.valueReads, 0);
        // The session read has already taken this key's answer, so now the keyring is asked for
        // the one key.
        QCOMPARE(QCoro::waitFor(storage.read(u"auth_token"_s)), std::optional(kSecret));
        QCOMPARE(keyring.valueReads, 1);

        // Read again: the keyring as it is now.
        keyring.entries.insert(u"user_type"_s, u"parent"_s);
        // An answer kept after its first use would still say owner here.
        QCOMPARE(QCoro::waitFor(storage.readMany({u"user_type"_s})).value(u"user_type"_s), std::optional(u"parent"_s));
        QCOMPARE(keyring.bulkReads, 2);
        // A key not asked ahead reads the rest afresh too.
        QCOMPARE(QCoro::waitFor(storage.readMany({u"tablet_type"_s, u"refresh_token"_s})).size(), 2);
        // One more ask covers both keys: tablet_type was used up above, and refresh_token was
        // never asked ahead.
        QCOMPARE(keyring.bulkReads, 3);

        KeychainSecureStorage nextRun(keyring.backend());
        nextRun.readAhead({u"auth_token"_s, u"user_type"_s});
        // The write and the removal must discard the answers asked for ahead. Otherwise the read
        // below would return the old token and the user type that was just removed.
        QVERIFY(QCoro::waitFor(nextRun.write(u"auth_token"_s, u"renewed"_s)));
        QCoro::waitFor(nextRun.remove(u"user_type"_s));
        const auto after = QCoro::waitFor(nextRun.readMany({u"auth_token"_s, u"user_type"_s}));
        QCOMPARE(after.value(u"auth_token"_s), std::optional(u"renewed"_s));
        QCOMPARE(after.value(u"user_type"_s), std::nullopt);

        // With no keyring, the reads come from memory, with one warning.
        MapKeyring none;
        none.gone = true;
        KeychainSecureStorage memory(none.backend());
        memory.readAhead({u"auth_token"_s, u"app_lock_method"_s});
        QTest::ignoreMessage(QtWarningMsg, memoryWarning());
        QTest::failOnWarning(memoryWarning());
        // Two reads wait for the same ask when it finds no keyring, yet the fallback may be
        // announced only once.
        auto first = memory.readMany({u"app_lock_method"_s});
        auto second = memory.readMany({u"auth_token"_s});
        QCOMPARE(QCoro::waitFor(first).value(u"app_lock_method"_s), std::nullopt);
        QCOMPARE(QCoro::waitFor(second).value(u"auth_token"_s), std::nullopt);
        QVERIFY(memory.isMemoryOnly());
        QCOMPARE(none.bulkReads, 1);
    }

    void indexKeyIsNotWritable()
    {
        KeychainSecureStorage storage(kService);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"reserved or empty key"_s));
        // The list of stored keys lives under this name. A value of "[]" written there would empty
        // it, and a later erase would no longer find the keys.
        QVERIFY(!QCoro::waitFor(storage.write(KeychainSecureStorage::indexKey(), u"[]"_s)));
    }
};

NUVELA_TEST_GUILESS_MAIN(TestSecureStorage)
#include "tst_secure_storage.moc"
