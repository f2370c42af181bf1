#pragma once

// Offers the four ways of locking the program and carries out the choice.
// Closes with true once a choice is carried out, with false when the offer
// is skipped ("דלג", offer mode only); the back arrow gives no result.

#include "services/shell/app_lock_settings.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QStackedLayout;
class QToolButton;

namespace nuvela {

class AppLockProvider;
class Navigator;

class AppLockSetupScreen : public QWidget {
    Q_OBJECT
public:
    // The preference that remembers the one-time offer after a sign-in.
    static constexpr const char *kOfferedKey = "app_lock_setup_offered";

    explicit AppLockSetupScreen(bool offer, AppLockProvider *lock = nullptr, QWidget *parent = nullptr);

    // After a sign-in: when no lock is set and the offer was never made,
    // marks it made and opens this screen in offer mode on `navigator`,
    // completing when it closes. Waits for the lock settings to be loaded.
    static QCoro::Task<> offerOnce(Navigator *navigator, AppLockProvider *lock);

    bool detecting() const { return m_detecting; }
    bool biometricAvailable() const { return m_biometric; }
    bool deviceAvailable() const { return m_device; }
    // The choice tile of `method` (null while detecting).
    QWidget *tile(AppLockMethod method) const;
    QToolButton *skipButton() const { return m_skip; }

    // Carries out a choice (what a tap on an enabled tile does).
    QCoro::Task<> choose(AppLockMethod method);

private:
    QCoro::Task<> detect();
    void buildChoices();
    QCoro::Task<> optionsStepThenClose();
    void closeWith(bool result);

    QPointer<AppLockProvider> m_lock;
    bool m_detecting = true;
    bool m_biometric = false;
    bool m_device = false;
    bool m_busy = false;
    QStackedLayout *m_stack = nullptr;
    QToolButton *m_skip = nullptr;
    QList<QPair<AppLockMethod, QWidget *>> m_tiles;
};

} // namespace nuvela
