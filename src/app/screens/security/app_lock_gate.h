#pragma once

// Holds everything the window shows (pages, dialogs, the bars and buttons
// over them) and the app lock's state: a dark waiting view until the lock
// settings are read, then the content, with the lock screen over all of it
// while the program is locked. Leaving the window (it loses the activation,
// or the application becomes inactive or hidden) stamps the time; coming
// back asks the holder whether to lock.

#include "screens/security/locked_screen.h"

#include <QPointer>
#include <QWidget>

namespace nuvela {

class AppLockProvider;
class AppScope;

class AppLockGate : public QWidget {
    Q_OBJECT
public:
    // The gate of the root that `parent` belongs to (AppScope::of).
    AppLockGate(QWidget *content, QWidget *parent);
    // The root's gate: the scope's lock holder, loaded now unless it is,
    // forgotten at every sign-out, and the scope's session sign-out.
    AppLockGate(AppScope *scope, QWidget *content, QWidget *parent = nullptr);
    AppLockGate(AppLockProvider *lock, LockedScreen::SignOut signOut, QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    // The waiting view, made once the gate is shown before the lock
    // settings are read (null until then), and the lock screen, or null.
    QWidget *waitingView() const { return m_waiting; }
    LockedScreen *lockedScreen() const { return m_lockedScreen; }

    // The application's lifecycle (also fed by the window's activation).
    void onApplicationStateChanged(Qt::ApplicationState state);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void showWaiting();
    QCoro::Task<> startLoad();

    QPointer<AppLockProvider> m_lock;
    LockedScreen::SignOut m_signOut;
    QWidget *m_content;
    QWidget *m_waiting = nullptr;
    QPointer<LockedScreen> m_lockedScreen;
};

} // namespace nuvela
