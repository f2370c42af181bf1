/*
 * Keeps the lock's settings, the salted PIN hash and the wrong-entry count as separate text values
 * in the secure storage, and asks the device to authenticate. The service has no fields of its
 * own, so each storage call reads or writes afresh. verifyPin() leaves the wrong-entry count
 * alone: a caller pairs it with incrementFailedAttempts() and clearFailedAttempts().
 */
#include "services/shell/app_lock_service.h"
#include "utils/log_categories.h"

#include "services/platform/device_authentication.h"
#include "services/platform/secure_storage.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The names under which values sit in the storage; with a changed name, a value stored earlier
// would no longer be found.
const QString kMethodKey = u"app_lock_method"_s;
const QString kAutoMinutesKey = u"app_lock_auto_minutes"_s;
const QString kBlockScreenshotsKey = u"app_lock_block_screenshots"_s;
const QString kSensitiveKey = u"app_lock_sensitive_require"_s;
const QString kSaltKey = u"app_lock_pin_salt"_s;
const QString kHashKey = u"app_lock_pin_hash"_s;
const QString kPinLengthKey = u"app_lock_pin_length"_s;
const QString kFailedAttemptsKey = u"app_lock_failed_attempts"_s;

// A decimal integer (an optional sign, then digits only), else none.
std::optional<qint64> decimal(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < text->size(); ++i) {
        const QChar c = text->at(i);
        // isDigit() also accepts digits of other scripts, hence the ASCII limit. "+5" passes, a
        // lone "-" does not.
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == u'-' || c == u'+') && text->size() > 1))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    // Digits alone can still overflow: "9223372036854775808" is one past the largest qint64 and
    // gives none.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool flag(const std::optional<QString> &text)
{
    // Unset means on; any stored text other than exactly "true" means off, "TRUE" included.
    return !text || *text == u"true"_s;
}

QString flagText(bool on)
{
    return on ? u"true"_s : u"false"_s;
}

SecureStorage &store()
{
    return SecureStorage::instance();
}

// Turns a refused write into an exception, so callers need not check a result. The strings are
// taken by value, which keeps them alive in the coroutine while it is suspended.
QCoro::Task<> write(QString key, QString value)
{
    const bool stored = co_await store().write(key, value);
    if (!stored)
        throw SecureStorageException(u"write of "_s + key + u" refused"_s);
}

} // namespace

AppLockService &AppLockService::instance()
{
    static AppLockService service;
    return service;
}

QStringList AppLockService::settingsKeys()
{
    return {kMethodKey, kAutoMinutesKey, kBlockScreenshotsKey, kSensitiveKey};
}

QCoro::Task<AppLockSettings> AppLockService::load()
{
    const QHash<QString, std::optional<QString>> stored = co_await store().readMany(settingsKeys());
    // Each value falls back alone: an unknown method becomes none, minutes that are absent or read
    // "5m" become 1, and a missing flag becomes true.
    co_return AppLockSettings(appLockMethodFromName(stored.value(kMethodKey)),
                              decimal(stored.value(kAutoMinutesKey)).value_or(1),
                              flag(stored.value(kBlockScreenshotsKey)), flag(stored.value(kSensitiveKey)));
}

QCoro::Task<> AppLockService::save(AppLockSettings settings)
{
    co_await write(kMethodKey, appLockMethodName(settings.method()));
    co_await write(kAutoMinutesKey, QString::number(settings.autoLockMinutes()));
    co_await write(kBlockScreenshotsKey, flagText(settings.blockScreenshots()));
    co_await write(kSensitiveKey, flagText(settings.requireForSensitiveActions()));
}

QCoro::Task<> AppLockService::setPin(QString pin)
{
    const QString salt = newSalt();
    const QString hash = hashPin(salt, pin);
    co_await write(kSaltKey, salt);
    co_await write(kHashKey, hash);
    co_await write(kPinLengthKey, QString::number(pin.size()));
}

QCoro::Task<bool> AppLockService::verifyPin(QString pin)
{
    const std::optional<QString> salt = co_await store().read(kSaltKey);
    const std::optional<QString> hash = co_await store().read(kHashKey);
    if (!salt || !hash)
        co_return false;
    // A hash cannot be turned back, so the entry is hashed with the stored salt and the hex texts
    // are compared.
    co_return hashPin(*salt, pin) == *hash;
}

QCoro::Task<int> AppLockService::getPinLength()
{
    const std::optional<QString> stored = co_await store().read(kPinLengthKey);
    // setPin() stores the PIN's own size, so a stored "5" reads as 6 here too.
    if (stored == u"4"_s)
        co_return 4;
    co_return 6;
}

QCoro::Task<int> AppLockService::getFailedAttempts()
{
    const std::optional<QString> stored = co_await store().read(kFailedAttemptsKey);
    co_return static_cast<int>(decimal(stored).value_or(0));
}

QCoro::Task<int> AppLockService::incrementFailedAttempts()
{
    // With nothing stored the count reads 0, so the first wrong entry stores and returns 1.
    const int count = co_await getFailedAttempts();
    const int next = count + 1;
    co_await write(kFailedAttemptsKey, QString::number(next));
    co_return next;
}

QCoro::Task<> AppLockService::clearFailedAttempts()
{
    co_await store().remove(kFailedAttemptsKey);
}

QCoro::Task<> AppLockService::resetAll()
{
    // The method goes first: once it is gone load() reads none, even if a later removal throws.
    for (const QString &key : {kMethodKey, kHashKey, kSaltKey, kPinLengthKey, kAutoMinutesKey, kBlockScreenshotsKey,
                               kSensitiveKey, kFailedAttemptsKey})
        co_await store().remove(key);
}

QCoro::Task<bool> AppLockService::authenticateWithDevice(bool biometricOnly, QString reason)
{
    DeviceAuthOptions options;
    options.useErrorDialogs = true;
    options.stickyAuth = true;
    options.sensitiveTransaction = true;
    options.biometricOnly = biometricOnly;
    try {
        const bool passed = co_await DeviceAuthentication::instance().authenticate(reason, options);
        co_return passed;
    } catch (...) {
        // An error and a refusal look the same to the caller; this log line marks the error.
        qCInfo(lcAppLock) << "Device authentication failed";
    }
    co_return false;
}

QCoro::Task<bool> AppLockService::isDeviceAuthAvailable()
{
    try {
        const bool supported = co_await DeviceAuthentication::instance().isDeviceSupported();
        co_return supported;
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<bool> AppLockService::isBiometricAvailable()
{
    try {
        const bool canCheck = co_await DeviceAuthentication::instance().canCheckBiometrics();
        if (!canCheck)
            co_return false;
        const QStringList enrolled = co_await DeviceAuthentication::instance().availableBiometrics();
        co_return !enrolled.isEmpty();
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<> AppLockService::setScreenshotsBlocked(bool)
{
    co_return;
}

QString AppLockService::newSalt()
{
    // 32 / 4 gives 8 words of 4 bytes. kSaltBytes must stay a multiple of 4: with 30 the division
    // would give 7 words, 28 bytes, and the read below would run past them.
    std::array<quint32, kSaltBytes / 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), kSaltBytes);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

QString AppLockService::hashPin(const QString &salt, const QString &pin)
{
    // Changing the separator, the order or the digest would make hashes stored earlier stop
    // matching.
    const QByteArray input = QString(salt + u"::"_s + pin).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}

} // namespace nuvela
