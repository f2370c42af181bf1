/*
 * Decides when the program counts as locked and keeps the settings in force in step with
 * AppLockService, which does the storing, the PIN work and the screenshot blocking. load() comes
 * first; after that markBackgrounded() notes the time of leaving and checkShouldLock() uses it on
 * return, until unlock() clears both. The coroutines hold a QPointer to this object and test it
 * after a wait, because the object may be destroyed while they are suspended.
 */
#include "providers/app_lock_provider.h"

#include "providers/auth_provider.h"
#include "services/shell/app_lock_service.h"
#include "utils/clock.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QCoro::Task<> AppLockProvider::load()
{
    m_loading = true;
    QPointer<AppLockProvider> self(this);
    AppLockSettings settings;
    try {
        settings = co_await AppLockService::instance().load();
    } catch (...) {
        if (self)
            self->m_loading = false;
        throw;
    }
    if (!self)
        co_return;
    m_settings = settings;
    if (settings.blocksScreenshots())
        co_await AppLockService::instance().setScreenshotsBlocked(true);
    if (!self)
        co_return;
    // The lock is set before loaded() turns true and changed() goes out, so a listener that sees
    // the settings loaded also sees the lock.
    if (settings.method() != AppLockMethod::none)
        m_locked = true;
    m_loading = false;
    m_loaded = true;
    Q_EMIT changed();
}

void AppLockProvider::markBackgrounded()
{
    if (m_settings.method() == AppLockMethod::none)
        return;
    m_backgroundedAt = Clock::instance().now();
}

bool AppLockProvider::checkShouldLock()
{
    if (m_settings.method() == AppLockMethod::none)
        return false;
    // Already locked: the stored time is left alone here, and unlock() drops it.
    if (m_locked)
        return true;
    if (!m_backgroundedAt)
        return false;
    // Both sides are in microseconds: 90 seconds away gives 90,000,000, below the 120,000,000 of a
    // two-minute limit, so the program stays open. A limit of 0 locks whatever the elapsed time
    // is.
    const qint64 elapsedUs = m_backgroundedAt->msecsTo(Clock::instance().now()) * 1000;
    const qint64 limitUs = m_settings.autoLockMinutes() * 60'000'000LL;
    const bool lock = m_settings.autoLockMinutes() == 0 || elapsedUs >= limitUs;
    // Each absence is judged once; a second check without a new markBackgrounded() finds no time
    // and answers false.
    m_backgroundedAt.reset();
    if (lock) {
        m_locked = true;
        Q_EMIT changed();
    }
    return lock;
}

void AppLockProvider::unlock()
{
    m_locked = false;
    m_backgroundedAt.reset();
    Q_EMIT changed();
}

QCoro::Task<bool> AppLockProvider::verifyPin(QString pin)
{
    // The answer alone changes no state here: the caller has to call unlock() after a right PIN.
    return AppLockService::instance().verifyPin(std::move(pin));
}

QCoro::Task<> AppLockProvider::setPin(QString pin)
{
    return AppLockService::instance().setPin(std::move(pin));
}

QCoro::Task<int> AppLockProvider::getPinLength()
{
    return AppLockService::instance().getPinLength();
}

QCoro::Task<> AppLockProvider::updateSettings(AppLockSettings settings)
{
    QPointer<AppLockProvider> self(this);
    // Taken before the settings are replaced, since the comparison after the save needs the old
    // value.
    const bool wasBlocking = m_settings.blocksScreenshots();
    m_settings = settings;
    co_await AppLockService::instance().save(settings);
    if (!self)
        co_return;
    if (settings.blocksScreenshots() != wasBlocking)
        co_await AppLockService::instance().setScreenshotsBlocked(settings.blocksScreenshots());
    if (self)
        Q_EMIT self->changed();
}

QCoro::Task<> AppLockProvider::setAutoLockMinutes(qint64 minutes)
{
    return updateSettings(m_settings.copyWith(std::nullopt, minutes));
}

QCoro::Task<> AppLockProvider::setRequireForSensitive(bool value)
{
    return updateSettings(m_settings.copyWith(std::nullopt, std::nullopt, std::nullopt, value));
}

QCoro::Task<> AppLockProvider::forgotPinResetAll()
{
    QPointer<AppLockProvider> self(this);
    co_await AppLockService::instance().resetAll();
    if (!self)
        co_return;
    m_settings = AppLockSettings::defaults();
    m_locked = false;
    m_backgroundedAt.reset();
    co_await AppLockService::instance().setScreenshotsBlocked(false);
    if (self)
        Q_EMIT self->changed();
}

QCoro::Task<> AppLockProvider::forget()
{
    QPointer<AppLockProvider> self(this);
    AppLockSettings stored;
    try {
        stored = co_await AppLockService::instance().load();
    } catch (...) {
        // The keyring did not answer: what it still holds is unknown, so
        // the lock in force stays.
        co_return;
    }
    if (!self)
        co_return;
    const bool wasBlocking = m_settings.blocksScreenshots();
    m_settings = stored;
    // A lock that is still stored leaves the locked state as it was, on or off.
    if (stored.method() == AppLockMethod::none) {
        m_locked = false;
        m_backgroundedAt.reset();
    }
    if (stored.blocksScreenshots() != wasBlocking)
        co_await AppLockService::instance().setScreenshotsBlocked(stored.blocksScreenshots());
    if (self)
        Q_EMIT self->changed();
}

void AppLockProvider::followSession(AuthProvider *auth)
{
    if (!auth)
        return;
    auth->registerResetOperation(u"app_lock"_s, [self = QPointer<AppLockProvider>(this)] {
        // The returned task is dropped on purpose of no result being needed; a QCoro task starts
        // at once and runs on without its handle.
        if (self)
            self->forget();
    });
}

} // namespace nuvela

#include "moc_app_lock_provider.cpp"
