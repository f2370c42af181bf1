/*
 * Checks how the app lock keeps its settings and PIN, counts failed attempts and asks the device
 * to authenticate. A test that needs storage first creates a FakeSecureStorage, then calls the
 * shared AppLockService, runs the returned task to its end with runTask() and looks at the plain
 * map of stored texts. The service is one instance for all tests, so the stored state a test
 * relies on has to come from its own fake. Errors come back inside the result, where ok(), value
 * and errorAs() tell success from failure.
 */
#include "services/shell/app_lock_service.h"

#include "support/fake_device_authentication.h"
#include "support/fake_secure_storage.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;
using Stored = QMap<QString, QString>;

class TestAppLockService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadReadRules_data();
    void loadReadRules();
    void saveWritesTheFourKeysOnly();
    void pinHashIsSaltedSha256();
    void verifyNeedsSaltAndHash();
    void pinLengthReadRule_data();
    void pinLengthReadRule();
    void failedAttemptsCountAndClear();
    void resetAllRemovesEveryKey();
    void storageFailuresPassOn();
    void deviceAuthentication();
    void autoLockTimeouts();
};

void TestAppLockService::loadReadRules_data()
{
    // The Stored alias gives the map type a name without a comma, which QFETCH needs because a
    // macro would split the type into two arguments.
    QTest::addColumn<Stored>("stored");
    QTest::addColumn<QString>("method");
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<bool>("block");
    QTest::addColumn<bool>("sensitive");

    // With nothing stored there is no lock, but the timeout is one minute and both protections are
    // on.
    QTest::newRow("nothing stored") << Stored{} << u"none"_s << qint64(1) << true << true;
    QTest::newRow("full record") << Stored{{u"app_lock_method"_s, u"device"_s},
                                           {u"app_lock_auto_minutes"_s, u"10"_s},
                                           {u"app_lock_block_screenshots"_s, u"false"_s},
                                           {u"app_lock_sensitive_require"_s, u"false"_s}}
                                 << u"device"_s << qint64(10) << false << false;
    // Names and flags are compared with case. "PIN" is not a known method and gives none, and
    // "TRUE" is not "true", so the screenshot block goes off. Zero minutes is kept as read, and
    // the missing last key leaves its protection on.
    QTest::newRow("other case and unknown method, zero minutes, TRUE")
        << Stored{{u"app_lock_method"_s, u"PIN"_s},
                  {u"app_lock_auto_minutes"_s, u"0"_s},
                  {u"app_lock_block_screenshots"_s, u"TRUE"_s}}
        << u"none"_s << qint64(0) << false << true;
    // "2.5" is not a whole number, so it falls back to one minute and is neither cut to 2 nor
    // rounded to 3.
    QTest::newRow("face, fractional minutes")
        << Stored{{u"app_lock_method"_s, u"face"_s}, {u"app_lock_auto_minutes"_s, u"2.5"_s}} << u"none"_s << qint64(1)
        << true << true;
    // Empty minutes fall back to one without spoiling the rest of the record: the method is still
    // read.
    QTest::newRow("empty minutes") << Stored{{u"app_lock_method"_s, u"biometric"_s},
                                             {u"app_lock_auto_minutes"_s, u""_s}}
                                   << u"biometric"_s << qint64(1) << true << true;
}

void TestAppLockService::loadReadRules()
{
    QFETCH(Stored, stored);
    QFETCH(QString, method);
    QFETCH(qint64, minutes);
    QFETCH(bool, block);
    QFETCH(bool, sensitive);
    // load() takes no storage argument, so the fake must exist before the call and live until it
    // ends.
    FakeSecureStorage storage;
    storage.values = stored;
    const auto out = runTask(AppLockService::instance().load());
    // This check comes first because the lines below dereference the value, which a failed load
    // would not have.
    QVERIFY(out.ok());
    QCOMPARE(appLockMethodName(out.value->method()), method);
    QCOMPARE(out.value->autoLockMinutes(), minutes);
    QCOMPARE(out.value->blockScreenshots(), block);
    QCOMPARE(out.value->requireForSensitiveActions(), sensitive);
}

void TestAppLockService::saveWritesTheFourKeysOnly()
{
    FakeSecureStorage storage;
    // The PIN is set before the settings are saved, so there are PIN records that save() could
    // damage.
    QVERIFY(runTask(AppLockService::instance().setPin(u"1234"_s)).ok());
    // This is a copy of the map. Later writes to the storage do not change it, which makes it fit
    // for the comparison below.
    const auto pinKeys = storage.values;
    QVERIFY(runTask(AppLockService::instance().save(AppLockSettings(AppLockMethod::pin, 7, false, true))).ok());
    QCOMPARE(storage.values.value(u"app_lock_method"_s), u"pin"_s);
    QCOMPARE(storage.values.value(u"app_lock_auto_minutes"_s), u"7"_s);
    QCOMPARE(storage.values.value(u"app_lock_block_screenshots"_s), u"false"_s);
    QCOMPARE(storage.values.value(u"app_lock_sensitive_require"_s), u"true"_s);
    // Each PIN record must still hold its old text after save().
    for (auto it = pinKeys.cbegin(); it != pinKeys.cend(); ++it)
        QCOMPARE(storage.values.value(it.key()), it.value());
    const auto loaded = runTask(AppLockService::instance().load());
    QCOMPARE(*loaded.value, AppLockSettings(AppLockMethod::pin, 7, false, true));
}

void TestAppLockService::pinHashIsSaltedSha256()
{
    FakeSecureStorage storage;
    AppLockService &service = AppLockService::instance();
    QVERIFY(runTask(service.setPin(u"123456"_s)).ok());
    const QString salt = storage.values.value(u"app_lock_pin_salt"_s);
    const QString hash = storage.values.value(u"app_lock_pin_hash"_s);
    // 32 bytes give 44 characters in base64: ten full groups of three bytes make 40, and the last
    // two bytes make three characters and one "=".
    QCOMPARE(salt.size(), 44);
    // The alphabet is the URL one, with "-" and "_" in place of "+" and "/".
    QVERIFY(QRegularExpression(u"^[A-Za-z0-9_-]{43}=$"_s).match(salt).hasMatch());
    QCOMPARE(QByteArray::fromBase64(salt.toLatin1(), QByteArray::Base64UrlEncoding).size(), 32);
    QVERIFY(QRegularExpression(u"^[0-9a-f]{64}$"_s).match(hash).hasMatch());
    // The hash covers the salt as stored text, then "::" and the PIN, all in UTF-8. It does not
    // use the 32 decoded bytes; a change to this layout would stop PINs that are already stored
    // from verifying.
    const QByteArray expected =
        QCryptographicHash::hash(QString(salt + u"::123456"_s).toUtf8(), QCryptographicHash::Sha256).toHex();
    QCOMPARE(hash, QString::fromLatin1(expected));
    // The length is stored by itself, since it cannot be read back from the hash.
    QCOMPARE(storage.values.value(u"app_lock_pin_length"_s), u"6"_s);
    QCOMPARE(*runTask(service.verifyPin(u"123456"_s)).value, true);
    // A wrong PIN is a normal answer of false, not an error, so the value can be read directly.
    QCOMPARE(*runTask(service.verifyPin(u"123457"_s)).value, false);

    // A second set of the same PIN draws a new salt, so a new hash.
    QVERIFY(runTask(service.setPin(u"123456"_s)).ok());
    // The same PIN set twice leaves different records, so equal PINs cannot be recognised by
    // comparing hashes.
    QVERIFY(storage.values.value(u"app_lock_pin_salt"_s) != salt);
    QVERIFY(storage.values.value(u"app_lock_pin_hash"_s) != hash);
    QCOMPARE(*runTask(service.verifyPin(u"123456"_s)).value, true);
    // The old hash does not verify against the new salt.
    storage.values[u"app_lock_pin_hash"_s] = hash;
    QCOMPARE(*runTask(service.verifyPin(u"123456"_s)).value, false);
}

void TestAppLockService::verifyNeedsSaltAndHash()
{
    FakeSecureStorage storage;
    AppLockService &service = AppLockService::instance();
    // With no PIN stored, every check answers false and no error is raised.
    QCOMPARE(*runTask(service.verifyPin(u"1234"_s)).value, false);
    QVERIFY(runTask(service.setPin(u"1234"_s)).ok());
    // The hash alone is not enough: without its salt even the right PIN is refused.
    storage.values.remove(u"app_lock_pin_salt"_s);
    QCOMPARE(*runTask(service.verifyPin(u"1234"_s)).value, false);
}

void TestAppLockService::pinLengthReadRule_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("length");
    QTest::newRow("4") << u"4"_s << 4;
    QTest::newRow("6") << u"6"_s << 6;
    // Only 4 and 6 are read as they stand. Any other number, unreadable text or a missing key
    // gives 6.
    QTest::newRow("5") << u"5"_s << 6;
    QTest::newRow("junk") << u"x"_s << 6;
    QTest::newRow("none") << QString() << 6;
}

void TestAppLockService::pinLengthReadRule()
{
    QFETCH(QString, stored);
    QFETCH(int, length);
    FakeSecureStorage storage;
    // A null string in the table means "no such key", so the storage is left empty for that row.
    if (!stored.isNull())
        storage.values[u"app_lock_pin_length"_s] = stored;
    QCOMPARE(*runTask(AppLockService::instance().getPinLength()).value, length);
}

void TestAppLockService::failedAttemptsCountAndClear()
{
    FakeSecureStorage storage;
    AppLockService &service = AppLockService::instance();
    QCOMPARE(*runTask(service.getFailedAttempts()).value, 0);
    // Unreadable text counts as zero attempts, so the next increment stores 1 and does not fail.
    storage.values[u"app_lock_failed_attempts"_s] = u"junk"_s;
    QCOMPARE(*runTask(service.getFailedAttempts()).value, 0);
    QCOMPARE(*runTask(service.incrementFailedAttempts()).value, 1);
    QCOMPARE(*runTask(service.incrementFailedAttempts()).value, 2);
    QCOMPARE(storage.values.value(u"app_lock_failed_attempts"_s), u"2"_s);
    QVERIFY(runTask(service.clearFailedAttempts()).ok());
    // Clearing removes the key; it does not write "0".
    QVERIFY(!storage.values.contains(u"app_lock_failed_attempts"_s));
}

void TestAppLockService::resetAllRemovesEveryKey()
{
    FakeSecureStorage storage;
    AppLockService &service = AppLockService::instance();
    // This key belongs to another part of the app and must survive the reset.
    storage.values[u"auth_token"_s] = u"keep"_s;
    QVERIFY(runTask(service.save(AppLockSettings(AppLockMethod::pin, 3, true, true))).ok());
    QVERIFY(runTask(service.setPin(u"1234"_s)).ok());
    QVERIFY(runTask(service.incrementFailedAttempts()).ok());
    // Nine keys: four settings, three for the PIN (salt, hash and length), the attempt counter and
    // the foreign token.
    QCOMPARE(storage.values.size(), 9);
    QVERIFY(runTask(service.resetAll()).ok());
    QCOMPARE(storage.values.keys(), QStringList{u"auth_token"_s});
    // After the reset, loading gives the same settings as a storage that was never written.
    QCOMPARE(*runTask(service.load()).value, AppLockSettings::defaults());
}

void TestAppLockService::storageFailuresPassOn()
{
    FakeSecureStorage storage;
    storage.failing = true;
    AppLockService &service = AppLockService::instance();
    // A storage failure is passed on and not replaced by defaults, which would look like a lock
    // that is switched off.
    QVERIFY(runTask(service.load()).errorAs<SecureStorageException>());
    QVERIFY(runTask(service.save(AppLockSettings::defaults())).errorAs<SecureStorageException>());
    QVERIFY(runTask(service.setPin(u"1234"_s)).errorAs<SecureStorageException>());
    // A failure here differs from false, so a caller can tell a wrong PIN from a storage that
    // could not be read.
    QVERIFY(runTask(service.verifyPin(u"1234"_s)).errorAs<SecureStorageException>());
    QVERIFY(runTask(service.resetAll()).errorAs<SecureStorageException>());
}

void TestAppLockService::deviceAuthentication()
{
    AppLockService &service = AppLockService::instance();
    {
        // The desktop's own facility: nothing available, every request refused.
        QCOMPARE(*runTask(service.isDeviceAuthAvailable()).value, false);
        QCOMPARE(*runTask(service.isBiometricAvailable()).value, false);
        QCOMPARE(*runTask(service.authenticateWithDevice(false, u"x"_s)).value, false);
    }
    // The fake takes over from here. It is created after the block above, which needs the
    // desktop's own facility.
    FakeDeviceAuthentication device;
    QCOMPARE(*runTask(service.authenticateWithDevice(true, u"אימות"_s)).value, true);
    QCOMPARE(device.requests.size(), 1);
    QCOMPARE(device.requests.at(0).reason, u"אימות"_s);
    // The first argument of the call arrives as biometricOnly.
    QVERIFY(device.requests.at(0).options.biometricOnly);
    QVERIFY(device.requests.at(0).options.stickyAuth);
    QVERIFY(device.requests.at(0).options.sensitiveTransaction);
    QVERIFY(device.requests.at(0).options.useErrorDialogs);
    QCOMPARE(*runTask(service.isBiometricAvailable()).value, true);
    // Support in the device is not enough: with nothing enrolled, biometrics count as unavailable.
    device.enrolled.clear();
    QCOMPARE(*runTask(service.isBiometricAvailable()).value, false);
    device.answer = false;
    QCOMPARE(*runTask(service.authenticateWithDevice(false, u"x"_s)).value, false);
    // An exception from the device becomes false in all three calls, unlike storage failures,
    // which are passed on. The user then simply counts as not authenticated.
    device.throws = true;
    QCOMPARE(*runTask(service.authenticateWithDevice(false, u"x"_s)).value, false);
    QCOMPARE(*runTask(service.isDeviceAuthAvailable()).value, false);
    QCOMPARE(*runTask(service.isBiometricAvailable()).value, false);
}

void TestAppLockService::autoLockTimeouts()
{
    const auto &values = AutoLockTimeout::values();
    QCOMPARE(values.size(), 6);
    QList<int> minutes;
    for (const auto &v : values)
        minutes << v.minutes;
    QCOMPARE(minutes, (QList<int>{1, 3, 5, 7, 10, 15}));
    QCOMPARE(values.at(0).label, u"דקה"_s);
    QCOMPARE(values.at(5).label, u"15 דקות"_s);
    // A value that is not in the list gives the first choice, one minute. 2 is not rounded up to
    // 3, and 20 is not cut down to 15.
    for (const qint64 outside : {0, 2, 20})
        QCOMPARE(AutoLockTimeout::fromMinutes(outside).label, u"דקה"_s);
    QCOMPARE(AutoLockTimeout::fromMinutes(7).label, u"7 דקות"_s);
    QCOMPARE(appLockMethodDebugText(AppLockMethod::biometric), u"AppLockMethod.biometric"_s);
    // An empty or omitted argument keeps the old value: the minutes stay 1 and the last flag stays
    // true, while the method and the screenshot flag change.
    const AppLockSettings changed = AppLockSettings::defaults().copyWith(AppLockMethod::pin, std::nullopt, false);
    QCOMPARE(changed, AppLockSettings(AppLockMethod::pin, 1, false, true));
}

NUVELA_TEST_GUILESS_MAIN(TestAppLockService)
#include "tst_app_lock_service.moc"
