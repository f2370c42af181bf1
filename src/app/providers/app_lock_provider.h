#pragma once

// The app lock's state for the run: the settings in force, whether they
// have been read, whether the program is locked, and when it last left the
// foreground. The gate shows the lock screen while `locked()` is on.

#include "services/shell/app_lock_settings.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>

#include <optional>

namespace nuvela {

class AuthProvider;

class AppLockProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxFailedAttempts = 5;

    using QObject::QObject;

    const AppLockSettings &settings() const { return m_settings; }
    bool loaded() const { return m_loaded; }
    bool loading() const { return m_loading; }
    bool locked() const { return m_locked; }
    std::optional<QDateTime> backgroundedAt() const { return m_backgroundedAt; }

    // Reads the stored settings; a set lock starts locked. A storage
    // failure leaves the holder unloaded and is passed on.
    QCoro::Task<> load();

    // The program left the foreground: the time is kept while a lock is set.
    void markBackgrounded();
    // The program came back: whether it is (now) locked.
    bool checkShouldLock();
    void unlock();

    QCoro::Task<bool> verifyPin(QString pin);
    QCoro::Task<> setPin(QString pin);
    QCoro::Task<int> getPinLength();

    // Stores `settings` and puts them in force; never locks at once.
    QCoro::Task<> updateSettings(AppLockSettings settings);
    QCoro::Task<> setAutoLockMinutes(qint64 minutes);
    QCoro::Task<> setRequireForSensitive(bool value);

    // Erases every lock key and the count, and ends unlocked with no lock.
    QCoro::Task<> forgotPinResetAll();

    // Takes the settings again from storage, without locking: after a
    // sign-out has erased the secure storage (and the lock keys with it),
    // the lock held in memory is forgotten. Storage is left as it is.
    QCoro::Task<> forget();
    // Runs forget() at every identity change of `auth` (registered once).
    void followSession(AuthProvider *auth);

Q_SIGNALS:
    void changed();

private:
    AppLockSettings m_settings = AppLockSettings::defaults();
    bool m_loaded = false;
    bool m_loading = false;
    bool m_locked = false;
    std::optional<QDateTime> m_backgroundedAt;
};

} // namespace nuvela
