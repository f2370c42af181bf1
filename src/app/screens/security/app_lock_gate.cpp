/*
 * Wraps a page and covers it with a waiting view until the lock settings are read, and with a
 * LockedScreen while the provider says it is locked. Changes of application state and window focus
 * go to the provider, which decides whether to lock; its changed signal then leads to refresh(),
 * where the covers are brought in line. The gate keeps no lock state of its own. The constructors
 * that take a scope also start the first read of the settings.
 */
#include "screens/security/app_lock_gate.h"
#include "theme/theme.h"
#include "utils/log_categories.h"

#include "providers/app_lock_provider.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "widgets/base/progress_ring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

AppLockGate::AppLockGate(QWidget *content, QWidget *parent) : AppLockGate(AppScope::of(parent), content, parent) { }

AppLockGate::AppLockGate(AppScope *scope, QWidget *content, QWidget *parent)
    : AppLockGate(
        scope ? scope->appLock() : nullptr,
        [auth = QPointer<AuthProvider>(scope ? scope->auth() : nullptr)]() -> QCoro::Task<> {
            // The provider is held weakly and may be gone by the time the person signs out; then
            // nothing happens.
            if (auth)
                co_await auth->logout();
        },
        content, parent)
{
    if (!m_lock)
        return;
    // The constructor this one delegates to has already connected changed, so news from the
    // session or the load below reaches refresh().
    m_lock->followSession(scope->auth());
    if (!m_lock->loaded() && !m_lock->loading())
        startLoad();
}

// Does the actual setup but starts no load. A gate made this way relies on its owner for that, or
// on the next return to the window.
AppLockGate::AppLockGate(AppLockProvider *lock, LockedScreen::SignOut signOut, QWidget *content, QWidget *parent)
    : QWidget(parent),
      m_lock(lock),
      m_signOut(std::move(signOut)),
      m_content(content)
{
    setObjectName(u"AppLockGate"_s);
    content->setParent(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);

    if (lock)
        connect(lock, &AppLockProvider::changed, this, &AppLockGate::refresh);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &AppLockGate::onApplicationStateChanged);
    refresh();
}

// The gate may be destroyed during the wait, so the provider is held in a local guard and nothing
// after the wait touches the gate.
QCoro::Task<> AppLockGate::startLoad()
{
    QPointer<AppLockProvider> lock(m_lock);
    if (!lock)
        co_return;
    try {
        co_await lock->load();
    } catch (...) {
        // Stays on the waiting view; the next return to the window tries again.
        qCWarning(lcAppLockGate) << "App lock settings could not be read from secure storage";
    }
}

void AppLockGate::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (!m_lock)
        return;
    switch (state) {
    case Qt::ApplicationInactive:
    case Qt::ApplicationSuspended:
    case Qt::ApplicationHidden:
        m_lock->markBackgrounded();
        break;
    case Qt::ApplicationActive:
        // Whether to lock cannot be decided before the settings are read, so a return at this
        // stage starts a missing load and skips checkShouldLock().
        if (!m_lock->loaded()) {
            if (!m_lock->loading())
                startLoad();
            break;
        }
        m_lock->checkShouldLock();
        break;
    }
}

// Moving between two windows of the same program leaves the application state active, so the
// window's own events are fed to the same handler.
bool AppLockGate::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        onApplicationStateChanged(Qt::ApplicationInactive);
    } else if (event->type() == QEvent::WindowActivate) {
        onApplicationStateChanged(Qt::ApplicationActive);
        // Checked after the handler, because the return to the window may just have created the
        // lock screen.
        if (m_lockedScreen)
            m_lockedScreen->takeKeyboard();
    }
    return QWidget::event(event);
}

void AppLockGate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The two covers are not in the layout, so they must be resized by hand or a growing window
    // would show the page beside them.
    if (m_waiting)
        m_waiting->setGeometry(rect());
    if (m_lockedScreen)
        m_lockedScreen->setGeometry(rect());
}

void AppLockGate::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // refresh() makes no waiting view for a hidden gate, so it is made up for here when the gate
    // appears before the settings are read.
    if (m_lock && !m_lock->loaded())
        showWaiting();
}

// Builds the view on first use and then reuses it; each call fits it to the gate and lifts it
// above the page.
void AppLockGate::showWaiting()
{
    if (!m_waiting) {
        m_waiting = new QWidget(this);
        m_waiting->setObjectName(u"AppLockWaiting"_s);
        m_waiting->setAttribute(Qt::WA_StyledBackground);
        AppTheme::setStyle(m_waiting, u"#AppLockWaiting { background: @lockBackdrop; }"_s);
        auto *waitingLayout = new QVBoxLayout(m_waiting);
        auto *ring = new ProgressRing(28, 2.4, m_waiting);
        ring->setColor(QColor(AppTheme::kBorder));
        waitingLayout->addWidget(ring, 0, Qt::AlignCenter);
    }
    m_waiting->setGeometry(rect());
    m_waiting->show();
    m_waiting->raise();
}

void AppLockGate::refresh()
{
    // Without a lock holder there is nothing to wait for or to lock.
    const bool loaded = !m_lock || m_lock->loaded();
    const bool locked = loaded && m_lock->locked();
    // The page is hidden outright until the lock state is known, so none of it shows even for a
    // moment.
    m_content->setVisible(loaded);
    // While locked nothing below takes the keyboard (a page that loads, or
    // a field that asks for the focus, would take the PIN's keys).
    m_content->setEnabled(!locked);
    // The waiting view is made only for a gate on screen: settings read
    // before the window first shows leave it unmade.
    if (!loaded && isVisible())
        showWaiting();
    else if (m_waiting)
        m_waiting->hide();
    // Acts only when the state flips: a repeated changed signal while locked keeps the same screen
    // and whatever has been entered on it.
    if (locked && !m_lockedScreen) {
        m_lockedScreen = new LockedScreen(m_lock, m_signOut, this);
        m_lockedScreen->setGeometry(rect());
        m_lockedScreen->show();
        m_lockedScreen->raise();
    } else if (!locked && m_lockedScreen) {
        // Later: the lock screen may be the one whose step unlocked.
        m_lockedScreen->hide();
        m_lockedScreen->deleteLater();
        // Cleared at once, so that locking again before the old screen is deleted makes a new one.
        m_lockedScreen = nullptr;
    }
}

} // namespace nuvela

#include "moc_app_lock_gate.cpp"
