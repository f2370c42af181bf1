/*
 * Follows an app lock through its life: loaded from secure storage, set, timed while the app is in
 * the background, reset and forgotten. load() reads the settings and starts locked when a method
 * is stored. After that markBackgrounded() notes the time and checkShouldLock() on return compares
 * it with the chosen minutes, until unlock() opens the lock again. The fakes for storage and clock
 * are declared before the provider, so they are in place when it runs and outlive it.
 */
#include "providers/app_lock_provider.h"

#include "services/shell/app_lock_service.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

class TestAppLockProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadStartsLockedWhenALockIsSet_data();
    void loadStartsLockedWhenALockIsSet();
    void loadFailureStaysUnloaded();
    void autoLockAfterTheChosenMinutes_data();
    void autoLockAfterTheChosenMinutes();
    void noLockRecordsNoTime();
    void returnWhileLockedStaysLocked();
    void settingALockDoesNotLockAtOnce();
    void resetEndsUnlockedWithoutLock();
    void forgetFollowsTheErasedStore();
};

void TestAppLockProvider::loadStartsLockedWhenALockIsSet_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("locked");
    QTest::newRow("none") << QString() << false;
    QTest::newRow("pin") << u"pin"_s << true;
    QTest::newRow("device") << u"device"_s << true;
}

void TestAppLockProvider::loadStartsLockedWhenALockIsSet()
{
    QFETCH(QString, method);
    QFETCH(bool, locked);
    FakeSecureStorage storage;
    // A null method leaves the key out of the store altogether.
    if (!method.isNull())
        storage.values[u"app_lock_method"_s] = method;
    AppLockProvider lock;
    QSignalSpy changed(&lock, &AppLockProvider::changed);
    QVERIFY(!lock.loaded());
    QCOMPARE(lock.settings(), AppLockSettings::defaults());
    QVERIFY(runTask(lock.load()).ok());
    QVERIFY(lock.loaded());
    QCOMPARE(lock.locked(), locked);
    QCOMPARE(changed.size(), 1);
}

void TestAppLockProvider::loadFailureStaysUnloaded()
{
    FakeSecureStorage storage;
    storage.failing = true;
    AppLockProvider lock;
    QVERIFY(runTask(lock.load()).errorAs<SecureStorageException>());
    QVERIFY(!lock.loaded());
    // A failed load also clears the loading flag; were it left set, the retry below could be taken
    // for a load already under way.
    QVERIFY(!lock.loading());
    storage.failing = false;
    QVERIFY(runTask(lock.load()).ok());
    QVERIFY(lock.loaded());
}

void TestAppLockProvider::autoLockAfterTheChosenMinutes_data()
{
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<qint64>("awayMs");
    QTest::addColumn<bool>("locks");
    // The limit is inclusive: 5 minutes are 5 * 60'000 = 300'000 ms, so 299'999 ms away stays open
    // and 300'000 ms locks. With 0 minutes even 0 ms away reaches the limit.
    QTest::newRow("5 min, back after 4:59") << qint64(5) << qint64(299'000) << false;
    QTest::newRow("5 min, back after 4:59.999") << qint64(5) << qint64(299'999) << false;
    QTest::newRow("5 min, back after 5:00") << qint64(5) << qint64(300'000) << true;
    QTest::newRow("5 min, back after an hour") << qint64(5) << qint64(3'600'000) << true;
    QTest::newRow("0 min, back at once") << qint64(0) << qint64(0) << true;
    QTest::newRow("0 min, back after 1 ms") << qint64(0) << qint64(1) << true;
}

void TestAppLockProvider::autoLockAfterTheChosenMinutes()
{
    QFETCH(qint64, minutes);
    QFETCH(qint64, awayMs);
    QFETCH(bool, locks);
    FakeClock clock;
    FakeSecureStorage storage;
    AppLockProvider lock;
    QVERIFY(runTask(lock.load()).ok());
    QVERIFY(runTask(lock.updateSettings(AppLockSettings(AppLockMethod::pin, minutes, true, true))).ok());
    QVERIFY(!lock.locked());
    // The spy starts after the setup, so it counts only what leaving and returning raise:
    // markBackgrounded() adds no signal, and checkShouldLock() adds one when it locks.
    QSignalSpy changed(&lock, &AppLockProvider::changed);
    lock.markBackgrounded();
    QVERIFY(lock.backgroundedAt().has_value());
    clock.advance(awayMs);
    QCOMPARE(lock.checkShouldLock(), locks);
    QCOMPARE(lock.locked(), locks);
    QCOMPARE(changed.size(), locks ? 1 : 0);
    // The check uses up the recorded time whether or not it locks, so a later check cannot measure
    // from a departure that is over.
    QVERIFY(!lock.backgroundedAt().has_value());
    // A second return without leaving again changes nothing.
    QCOMPARE(lock.checkShouldLock(), locks);
}

void TestAppLockProvider::noLockRecordsNoTime()
{
    FakeClock clock;
    FakeSecureStorage storage;
    AppLockProvider lock;
    QVERIFY(runTask(lock.load()).ok());
    // With a method set, 0 minutes would lock on return; with none, no departure time is recorded
    // and even an hour away leaves the app open.
    QVERIFY(runTask(lock.setAutoLockMinutes(0)).ok());
    lock.markBackgrounded();
    QVERIFY(!lock.backgroundedAt().has_value());
    clock.advance(3'600'000);
    QVERIFY(!lock.checkShouldLock());
    QVERIFY(!lock.locked());
}

void TestAppLockProvider::returnWhileLockedStaysLocked()
{
    FakeClock clock;
    FakeSecureStorage storage;
    storage.values[u"app_lock_method"_s] = u"pin"_s;
    AppLockProvider lock;
    QVERIFY(runTask(lock.load()).ok());
    QVERIFY(lock.locked());
    lock.markBackgrounded();
    QSignalSpy changed(&lock, &AppLockProvider::changed);
    // Already locked, so the answer is true without any time having passed and without a new
    // signal. The recorded time stays in place until unlock() clears it.
    QVERIFY(lock.checkShouldLock());
    QVERIFY(lock.backgroundedAt().has_value());
    QCOMPARE(changed.size(), 0);
    lock.unlock();
    QVERIFY(!lock.locked());
    QVERIFY(!lock.backgroundedAt().has_value());
}

void TestAppLockProvider::settingALockDoesNotLockAtOnce()
{
    FakeSecureStorage storage;
    AppLockProvider lock;
    QVERIFY(runTask(lock.load()).ok());
    QVERIFY(runTask(lock.setPin(u"1234"_s)).ok());
    // The PIN and the method are stored by separate calls; choosing the method switches the lock
    // on for the next start but leaves the current session open.
    QVERIFY(runTask(lock.updateSettings(lock.settings().copyWith(AppLockMethod::pin))).ok());
    QVERIFY(!lock.locked());
    QCOMPARE(storage.values.value(u"app_lock_method"_s), u"pin"_s);
    QVERIFY(runTask(lock.setRequireForSensitive(false)).ok());
    QCOMPARE(storage.values.value(u"app_lock_sensitive_require"_s), u"false"_s);
    QCOMPARE(lock.settings().method(), AppLockMethod::pin);
    QCOMPARE(*runTask(lock.getPinLength()).value, 4);
    QCOMPARE(*runTask(lock.verifyPin(u"1234"_s)).value, true);

    // The next start is locked.
    AppLockProvider nextRun;
    // nextRun shares only the fake storage with the first provider, so what it knows must have
    // come from there.
    QVERIFY(runTask(nextRun.load()).ok());
    QVERIFY(nextRun.locked());
    QVERIFY(!nextRun.settings().requireForSensitiveActions());
}

void TestAppLockProvider::resetEndsUnlockedWithoutLock()
{
    FakeSecureStorage storage;
    storage.values[u"app_lock_method"_s] = u"pin"_s;
    storage.values[u"app_lock_auto_minutes"_s] = u"10"_s;
    // The failed-attempt count is seeded too, since the reset has to empty the whole store and not
    // just the settings.
    storage.values[u"app_lock_failed_attempts"_s] = u"3"_s;
    AppLockProvider lock;
    QVERIFY(runTask(lock.load()).ok());
    QVERIFY(lock.locked());
    QVERIFY(runTask(lock.forgotPinResetAll()).ok());
    QVERIFY(!lock.locked());
    QCOMPARE(lock.settings(), AppLockSettings::defaults());
    QVERIFY(storage.values.isEmpty());
}

void TestAppLockProvider::forgetFollowsTheErasedStore()
{
    // A sign-out erases the whole secure store; the holder must not keep
    // asking for a PIN that is no longer stored.
    FakeSecureStorage storage;
    AppLockProvider lock;
    QVERIFY(runTask(lock.load()).ok());
    QVERIFY(runTask(lock.setPin(u"1234"_s)).ok());
    QVERIFY(runTask(lock.updateSettings(lock.settings().copyWith(AppLockMethod::pin))).ok());
    // The erase goes past the provider, whose settings in memory still say pin until forget()
    // reads the store again.
    QVERIFY(runTask(SecureStorage::instance().removeAll()).ok());
    QVERIFY(runTask(lock.forget()).ok());
    QCOMPARE(lock.settings().method(), AppLockMethod::none);
    QVERIFY(!lock.locked());
    lock.markBackgrounded();
    QVERIFY(!lock.checkShouldLock());

    // When the store still holds the lock (no erase), it stays in force.
    QVERIFY(runTask(lock.updateSettings(lock.settings().copyWith(AppLockMethod::pin))).ok());
    // Same call, opposite result: updateSettings() wrote pin back to the store, so forget() finds
    // it there.
    QVERIFY(runTask(lock.forget()).ok());
    QCOMPARE(lock.settings().method(), AppLockMethod::pin);
}

NUVELA_TEST_GUILESS_MAIN(TestAppLockProvider)
#include "tst_app_lock_provider.moc"
