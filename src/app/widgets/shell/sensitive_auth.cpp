/*
 * Answers whether a sensitive action may go on. The short overload finds the lock holder and
 * passes it to the long one, which lets the action through when nothing has to be asked, hands the
 * device and biometric methods to AppLockService, and otherwise pushes a PIN card on the caller's
 * navigator. The card's popped value becomes the answer. Widgets and the lock are held weakly,
 * since each wait may outlive them.
 */
#include "widgets/shell/sensitive_auth.h"

#include "providers/app_lock_provider.h"
#include "providers/app_scope.h"
#include "services/shell/app_lock_service.h"
#include "theme/theme.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/pin_boxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Asks for the app PIN once more; closes with true for the right PIN and
// with false after three wrong ones or "ביטול". Its count of misses is its
// own: the lock screen's stored count is not touched.
class PinReAuthDialog final : public ModalCard {
public:
    // Each completed entry goes to check(); any edit hides the last error message.
    PinReAuthDialog(AppLockProvider *lock, const QString &reason, int pinLength)
        : ModalCard(u"אימות לפעולה רגישה"_s, u"shield_tick"_s),
          m_lock(lock)
    {
        setObjectName(u"PinReAuthDialog"_s);
        auto *reasonLabel = new QLabel(reason, box());
        reasonLabel->setObjectName(u"PinReAuthReason"_s);
        reasonLabel->setAlignment(Qt::AlignCenter);
        reasonLabel->setWordWrap(true);
        reasonLabel->setProperty("textStyle", u"titleMedium"_s);
        auto *prompt = new QLabel(u"הזן את ה-PIN של האפליקציה:"_s, box());
        prompt->setAlignment(Qt::AlignCenter);
        prompt->setProperty("textStyle", u"bodySmall"_s);
        m_boxes = new PinBoxes(pinLength, box());
        m_error = new QLabel(box());
        m_error->setObjectName(u"PinReAuthError"_s);
        m_error->setAlignment(Qt::AlignCenter);
        m_error->setWordWrap(true);
        AppTheme::setStyle(m_error, u"color: @errorStrong;"_s);
        m_error->hide();
        body()->addWidget(reasonLabel);
        body()->addWidget(prompt);
        body()->addWidget(m_boxes, 0, Qt::AlignHCenter);
        body()->addWidget(m_error);

        auto *cancel = new QPushButton(u"ביטול"_s, box());
        cancel->setObjectName(u"PinReAuthCancel"_s);
        cancel->setProperty("buttonStyle", u"text"_s);
        actions()->addWidget(cancel);
        connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
        connect(m_boxes, &PinBoxes::edited, this, [this] { m_error->hide(); });
        connect(m_boxes, &PinBoxes::completed, this, [this](const QString &pin) { check(pin); });
        m_boxes->setFocus();
    }

    PinBoxes *boxes() const { return m_boxes; }

private:
    // The PIN is taken by value because the signal's reference may be gone once the coroutine has
    // suspended. A failure to verify does not count as a miss.
    QCoro::Task<> check(QString pin)
    {
        QPointer<PinReAuthDialog> self(this);
        if (!m_lock)
            co_return;
        bool right = false;
        try {
            right = co_await m_lock->verifyPin(pin);
        } catch (...) {
            // The keyring failed: the entry stays as typed.
            co_return;
        }
        if (!self)
            co_return;
        if (right) {
            finish(true);
            co_return;
        }
        // The first wrong PIN shows 1/3 and empties the boxes for another try; the third shows 3/3
        // and closes the card with false. The message is shown after the clearing, so an edited
        // signal raised by it cannot hide the message.
        ++m_misses;
        m_boxes->clear();
        m_error->setText(u"קוד שגוי ("_s + QString::number(m_misses) + u"/"_s
                         + QString::number(kSensitiveAuthMaxAttempts) + u")."_s);
        m_error->show();
        if (m_misses >= kSensitiveAuthMaxAttempts)
            finish(false);
    }

    // Pops this very card; the result reaches requireSensitiveAuth as the value its push was
    // waiting for.
    void finish(bool result)
    {
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this, result);
    }

    QPointer<AppLockProvider> m_lock;
    PinBoxes *m_boxes = nullptr;
    QLabel *m_error = nullptr;
    int m_misses = 0;
};

} // namespace

// A null context falls back to the current scope. With no scope at all the lock is null, which the
// other overload answers with true.
QCoro::Task<bool> requireSensitiveAuth(QWidget *context, QString reason)
{
    AppScope *scope = context ? AppScope::of(context) : AppScope::current();
    return requireSensitiveAuth(context, std::move(reason), scope ? scope->appLock() : nullptr);
}

QCoro::Task<bool> requireSensitiveAuth(QWidget *context, QString reason, AppLockProvider *lock)
{
    QPointer<QWidget> caller(context);
    QPointer<AppLockProvider> holder(lock);
    if (!lock)
        co_return true;
    // One snapshot, so the method and the option are judged from the same settings.
    const AppLockSettings settings = lock->settings();
    if (settings.method() == AppLockMethod::none || !settings.requireForSensitiveActions())
        co_return true;
    // The first argument tells the two methods apart: true for biometric, false for device.
    // Nothing of the caller is used after this wait, so callers check their own lifetime.
    if (settings.method() == AppLockMethod::device || settings.method() == AppLockMethod::biometric) {
        const bool passed = co_await AppLockService::instance().authenticateWithDevice(
            settings.method() == AppLockMethod::biometric, u"אימות לפעולה: "_s + reason);
        co_return passed;
    }
    // Only the PIN path needs a visible caller, as its card goes over the caller's navigator.
    if (!caller || !caller->isVisible())
        co_return false;
    int length = 6;
    try {
        length = co_await lock->getPinLength();
    } catch (...) {
        // The keyring did not answer; the dialog still asks, at the usual length.
    }
    // Checked again because reading the length suspended: the caller may have been hidden or
    // destroyed, or the lock holder may be gone.
    if (!caller || !caller->isVisible() || !holder)
        co_return false;
    Navigator *navigator = Navigator::of(caller);
    if (!navigator)
        co_return false;
    const QVariant answer = co_await navigator->push(new PinReAuthDialog(holder, reason, length),
                                                     RouteSettings::popup(u"/sensitive-auth"_s));
    // A card that closes without a value gives an invalid QVariant, which counts as refused.
    co_return answer.isValid() && answer.toBool();
}

} // namespace nuvela
