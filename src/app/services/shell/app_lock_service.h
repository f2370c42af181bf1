#pragma once

// The app lock's store: the settings and the PIN's salted hash in the
// secure storage, the count of wrong PINs, and the device's authentication.
// Everything stays on the device; the PIN itself is never stored.
//
// The storage operations catch nothing: a keyring failure (or a refused
// write) fails the operation with SecureStorageException. The device
// authentication calls never fail: every error reads as false.

#include "services/shell/app_lock_settings.h"

#include <QCoro/QCoroTask>

namespace nuvela {

class AppLockService {
public:
    static constexpr int kSaltBytes = 32;

    static AppLockService &instance();

    // The keys load() reads, in one ask.
    static QStringList settingsKeys();
    QCoro::Task<AppLockSettings> load();
    // Writes the four settings keys; the PIN keys stay as they are.
    QCoro::Task<> save(AppLockSettings settings);

    // Stores a new salt, the PIN's hash with it and its number of digits.
    QCoro::Task<> setPin(QString pin);
    // False when no salt or hash is stored.
    QCoro::Task<bool> verifyPin(QString pin);
    // 4 or 6 as stored; 6 otherwise.
    QCoro::Task<int> getPinLength();

    QCoro::Task<int> getFailedAttempts();
    QCoro::Task<int> incrementFailedAttempts();
    QCoro::Task<> clearFailedAttempts();

    // Deletes every lock key and the failed-entry count.
    QCoro::Task<> resetAll();

    QCoro::Task<bool> authenticateWithDevice(bool biometricOnly, QString reason);
    QCoro::Task<bool> isDeviceAuthAvailable();
    QCoro::Task<bool> isBiometricAvailable();
    // Nothing to do on this platform.
    QCoro::Task<> setScreenshotsBlocked(bool blocked);

    // A new salt: 32 random bytes, URL-safe Base64 with padding (44 characters).
    static QString newSalt();
    // SHA-256 of salt + "::" + pin (UTF-8), 64 lower-case hex digits.
    static QString hashPin(const QString &salt, const QString &pin);
};

} // namespace nuvela
