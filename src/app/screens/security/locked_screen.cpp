/*
 * Covers the window while the program is locked and calls unlock() on the holder once the PIN or
 * the device check succeeds. The method set when the screen is made decides its form: PIN boxes
 * that lead to checkPin(), or a button that leads to runDeviceCheck(), which also starts by itself
 * at the first show. Failed PINs are counted by the service, and reaching the limit ends in
 * resetAndSignOut(), the same way out that the exit button offers. The checks and the reset wait
 * on storage or the system, so they guard their pointers, and a storage failure leaves the screen
 * locked.
 */
#include "screens/security/locked_screen.h"
#include "utils/log_categories.h"

#include "navigator_keys.h"
#include "providers/app_lock_provider.h"
#include "screens/security/security_ui.h"
#include "services/shell/app_lock_service.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/pin_boxes.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// The holder must not be null, as its settings are read at once. Just one of m_boxes and
// m_deviceButton gets made; the other methods tell the two forms apart by testing them for null.
LockedScreen::LockedScreen(AppLockProvider *lock, SignOut signOut, QWidget *parent)
    : QWidget(parent),
      m_lock(lock),
      m_signOut(std::move(signOut))
{
    setObjectName(u"LockedScreen"_s);
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    const AppLockMethod method = lock->settings().method();
    const bool usesPin = method == AppLockMethod::pin;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch();
    auto *column = new QVBoxLayout;
    column->setSpacing(16);
    outer->addLayout(column);
    outer->addStretch();

    auto *icon = new QLabel(this);
    icon->setPixmap(appIcon(u"lock"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(72, 72));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    column->addWidget(security_ui::label(u"האפליקציה נעולה"_s, "displaySmall", this, true));
    column->addWidget(
        security_ui::label(usesPin ? u"הזן את ה-PIN שהגדרת."_s : u"אשר זהותך כדי להמשיך."_s, "bodyLarge", this, true));
    column->addSpacing(8);

    if (usesPin) {
        // Starts with the length m_pinLength holds now; readPinLength() corrects it when the
        // stored length is known.
        m_boxes = new PinBoxes(m_pinLength, this);
        column->addWidget(m_boxes, 0, Qt::AlignHCenter);
        connect(m_boxes, &PinBoxes::edited, this, [this] { setError({}); });
        connect(m_boxes, &PinBoxes::completed, this, [this](const QString &pin) { checkPin(pin); });
        m_exitButton = new QPushButton(u"שכחתי PIN — התחבר דרך OTP"_s, this);
        connect(m_exitButton, &QPushButton::clicked, this, &LockedScreen::showForgotDialog);
    } else {
        const bool biometric = method == AppLockMethod::biometric;
        m_deviceButton = new QPushButton(biometric ? u"סרוק טביעה / זיהוי פנים"_s : u"אמת עם PIN של המכשיר"_s, this);
        m_deviceButton->setIcon(appIcon(biometric ? u"fingerprint"_s : u"lock"_s, Qt::white));
        m_deviceButton->setIconSize(QSize(22, 22));
        m_deviceButton->setMinimumHeight(52);
        m_deviceButton->setMinimumWidth(260);
        column->addWidget(m_deviceButton, 0, Qt::AlignHCenter);
        connect(m_deviceButton, &QPushButton::clicked, this, [this] { runDeviceCheck(); });
        m_exitButton = new QPushButton(u"יש בעיה? התחבר מחדש דרך OTP"_s, this);
        // Signs out without a question first, whereas the PIN form asks in a dialog.
        connect(m_exitButton, &QPushButton::clicked, this, [this] { resetAndSignOut(false); });
    }
    m_exitButton->setObjectName(u"LockedScreenExit"_s);
    m_exitButton->setProperty("buttonStyle", u"text"_s);
    column->addWidget(m_exitButton, 0, Qt::AlignHCenter);

    m_error = security_ui::errorLabel(this);
    m_error->setObjectName(u"LockedScreenError"_s);
    column->addWidget(m_error);

    readPinLength();
}

// Tests the label's own hidden flag, so the text is found even while the screen itself is not
// showing.
QString LockedScreen::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void LockedScreen::setError(const QString &text)
{
    security_ui::setError(m_error, text);
}

void LockedScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Fills the whole area with opaque white, so the content beneath does not show through.
    painter.fillRect(rect(), Qt::white);
}

void LockedScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The dialog is in no layout, so its size has to follow by hand.
    if (m_forgotDialog)
        m_forgotDialog->setGeometry(rect());
}

void LockedScreen::keyPressEvent(QKeyEvent *event)
{
    // No way back out of the lock screen.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        // Accepting the key keeps it from travelling on to the parent widgets.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LockedScreen::takeKeyboard()
{
    // While the dialog is open the focus is left alone, so typing does not go to the boxes behind
    // it.
    if (m_boxes && !m_forgotDialog)
        m_boxes->setFocus(Qt::ActiveWindowFocusReason);
}

void LockedScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    takeKeyboard();
    if (m_autoPromptDone)
        return;
    // The screen can be shown several times, but the device check starts by itself only once;
    // after that the user presses the button.
    m_autoPromptDone = true;
    if (m_deviceButton) {
        // After the first frame.
        QTimer::singleShot(0, this, [this] { runDeviceCheck(); });
    }
}

// Runs at construction. If the length cannot be read, the boxes keep the length they started with.
QCoro::Task<> LockedScreen::readPinLength()
{
    QPointer<LockedScreen> self(this);
    if (!m_lock)
        co_return;
    int length = m_pinLength;
    try {
        length = co_await m_lock->getPinLength();
    } catch (...) {
        co_return;
    }
    if (!self || length == m_pinLength)
        co_return;
    m_pinLength = length;
    if (m_boxes)
        m_boxes->setLength(length);
}

// Takes the PIN by value, because the coroutine goes on after the signal that delivered the text
// has returned.
QCoro::Task<> LockedScreen::checkPin(QString pin)
{
    QPointer<LockedScreen> self(this);
    QPointer<AppLockProvider> lock(m_lock);
    if (!lock)
        co_return;
    try {
        const bool right = co_await lock->verifyPin(pin);
        if (!self || !lock)
            co_return;
        if (right) {
            // The count is cleared before unlocking, so earlier misses do not add to those of the
            // next lock. If clearing fails, the screen stays locked even though the PIN was right.
            co_await AppLockService::instance().clearFailedAttempts();
            if (self && lock)
                lock->unlock();
            co_return;
        }
        const int misses = co_await AppLockService::instance().incrementFailedAttempts();
        if (!self)
            co_return;
        // Cleared before the message is set: an edit reported by the boxes wipes the error, so the
        // other order could lose it.
        m_boxes->clear();
        setError(u"קוד שגוי. נסיון "_s + QString::number(misses) + u" מתוך "_s
                 + QString::number(AppLockProvider::kMaxFailedAttempts) + u"."_s);
        // With a limit of 5, misses 1 to 4 only show the message; the fifth shows it and then
        // resets the lock and signs out.
        if (misses >= AppLockProvider::kMaxFailedAttempts)
            co_await resetAndSignOut(true);
    } catch (...) {
        // A keyring failure ends this check quietly; the screen stays locked.
        qCWarning(lcAppLockScreen) << "PIN check failed in secure storage";
        if (self && m_boxes)
            m_boxes->clear();
    }
}

QCoro::Task<> LockedScreen::runDeviceCheck()
{
    QPointer<LockedScreen> self(this);
    // Keeps a press of the button from starting a second check while the automatic one is still
    // open.
    if (m_busy || !m_lock)
        co_return;
    m_busy = true;
    const bool biometric = m_lock->settings().method() == AppLockMethod::biometric;
    const bool passed = co_await AppLockService::instance().authenticateWithDevice(biometric, u"אימות לפתיחת Nuvela"_s);
    if (!self)
        co_return;
    // Released before the outcome is looked at, so the button works again after a failed check.
    m_busy = false;
    if (!passed) {
        setError(u"האימות לא הצליח. נסה שוב."_s);
        co_return;
    }
    try {
        co_await AppLockService::instance().clearFailedAttempts();
    } catch (...) {
        // The check was passed, but the screen stays locked when the count cannot be cleared; the
        // button can be pressed again.
        co_return;
    }
    if (self && m_lock)
        m_lock->unlock();
}

void LockedScreen::showForgotDialog()
{
    // One dialog at a time, however often the button is pressed.
    if (m_forgotDialog)
        return;
    auto *dialog = new ModalCard(u"שכחת PIN?"_s, QString(), this);
    dialog->setObjectName(u"ForgotPinDialog"_s);
    auto *text = new QLabel(u"נמחק את הגדרת הנעילה ותתבקש להתחבר מחדש דרך OTP. תוכל להגדיר נעילה חדשה אחרי הכניסה."_s,
                            dialog->box());
    text->setWordWrap(true);
    text->setProperty("textStyle", u"bodyMedium"_s);
    dialog->body()->addWidget(text);
    auto *cancel = new QPushButton(u"ביטול"_s, dialog->box());
    cancel->setObjectName(u"ForgotPinCancel"_s);
    cancel->setProperty("buttonStyle", u"text"_s);
    auto *proceed = new QPushButton(u"המשך"_s, dialog->box());
    proceed->setObjectName(u"ForgotPinContinue"_s);
    proceed->setProperty("buttonStyle", u"text"_s);
    dialog->actions()->addWidget(cancel);
    dialog->actions()->addWidget(proceed);
    connect(cancel, &QPushButton::clicked, dialog, &QObject::deleteLater);
    connect(proceed, &QPushButton::clicked, this, [this, dialog] {
        // Deleted later and not at once, because this runs inside a click of the dialog's own
        // button.
        dialog->deleteLater();
        resetAndSignOut(true);
    });
    m_forgotDialog = dialog;
    dialog->setGeometry(rect());
    dialog->show();
    dialog->raise();
}

// Removes the lock first and ends the session second. The holder and the sign-out function are
// copied to locals up front, as the members cannot be relied on after the first wait.
QCoro::Task<> LockedScreen::resetAndSignOut(bool toLogin)
{
    QPointer<AppLockProvider> lock(m_lock);
    SignOut signOut = m_signOut;
    // This screen goes away once the lock is reset; nothing below touches it.
    try {
        if (lock)
            co_await lock->forgotPinResetAll();
    } catch (...) {
        qCWarning(lcAppLockScreen) << "Lock reset failed in secure storage";
        // Stops before the sign-out, so a failed reset does not end the session.
        co_return;
    }
    if (signOut)
        co_await signOut();
    // The exit of the device form ends here and leaves the page stack alone. The other callers go
    // on through the global navigator key, since this screen may be gone and cannot be asked for
    // its navigator.
    if (!toLogin)
        co_return;
    // The first page shows the sign-in once the session has ended.
    if (Navigator *navigator = nuvelaNavigatorKey().currentState())
        navigator->popUntilFirst();
}

} // namespace nuvela

#include "moc_locked_screen.cpp"
