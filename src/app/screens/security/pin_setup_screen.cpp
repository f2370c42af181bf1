/*
 * Collects a new PIN in two passes over one row of boxes. The first full entry is kept in m_first
 * and sets m_confirming; the second is compared with it, and a match goes to the lock provider
 * before the page pops with true, while a mismatch returns to the first pass. The stored length is
 * read once after the first show and applied through setLength, the same path the two chips use.
 */
#include "screens/security/pin_setup_screen.h"

#include "providers/app_lock_provider.h"
#include "screens/security/security_ui.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/progress_ring.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/pickers/pin_boxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

PinSetupScreen::PinSetupScreen(AppLockProvider *lock, QWidget *parent)
    : QWidget(parent),
      m_lock(security_ui::lockOr(lock))
{
    setObjectName(u"PinSetupScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new NuvelaAppBar(u"הגדרת קוד PIN"_s, this));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 32, 24, 24);
    body->setSpacing(16);
    page->addLayout(body, 1);
    body->addWidget(security_ui::icon(u"pin_pad"_s, 56, AppTheme::kMain, this), 0, Qt::AlignHCenter);
    m_title = security_ui::label(QString(), "headlineMedium", this, true);
    m_text = security_ui::label(QString(), "bodyMedium", this, true);
    body->addWidget(m_title);
    body->addWidget(m_text);

    m_chips = new QWidget(this);
    auto *chipRow = new QHBoxLayout(m_chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    m_chip4 = security_ui::chip(u"4 ספרות"_s, m_chips);
    m_chip6 = security_ui::chip(u"6 ספרות"_s, m_chips);
    chipRow->addStretch();
    chipRow->addWidget(m_chip4);
    chipRow->addWidget(m_chip6);
    chipRow->addStretch();
    body->addWidget(m_chips);
    connect(m_chip4, &QPushButton::clicked, this, [this] { setLength(4); });
    connect(m_chip6, &QPushButton::clicked, this, [this] { setLength(6); });

    m_boxes = new PinBoxes(m_length, this);
    body->addWidget(m_boxes, 0, Qt::AlignHCenter);
    m_progress = new ProgressRing(28, 2.4, this);
    m_progress->hide();
    body->addWidget(m_progress, 0, Qt::AlignHCenter);
    m_error = security_ui::errorLabel(this);
    body->addWidget(m_error);
    body->addStretch();

    connect(m_boxes, &PinBoxes::edited, this, [this] { security_ui::setError(m_error, {}); });
    connect(m_boxes, &PinBoxes::completed, this, [this](const QString &pin) { onFull(pin); });
    refreshTexts();
}

QString PinSetupScreen::errorText() const
{
    // isHidden reads the label's own flag, so a message counts even while the screen itself is not
    // on display.
    return m_error->isHidden() ? QString() : m_error->text();
}

void PinSetupScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_boxes->setFocus();
    // The exchange yields false on the first show only. Later shows stop here, so a length picked
    // on a chip is not replaced by the stored one.
    if (std::exchange(m_lengthRead, true))
        return;
    // After the first frame.
    QTimer::singleShot(0, this, [this] { readStoredLength(); });
}

QCoro::Task<> PinSetupScreen::readStoredLength()
{
    QPointer<PinSetupScreen> self(this);
    if (!m_lock)
        co_return;
    int stored = m_length;
    try {
        stored = co_await m_lock->getPinLength();
    } catch (...) {
        co_return;
    }
    // self comes first, since the page may be gone after the wait. With the default 6 a stored 4
    // calls setLength(4); a stored 6 does nothing and so keeps digits already typed.
    if (self && stored != m_length)
        setLength(stored);
}

void PinSetupScreen::setLength(int length)
{
    m_length = length;
    m_boxes->setLength(length);
    m_boxes->clear();
    refreshTexts();
    m_boxes->setFocus();
}

void PinSetupScreen::refreshTexts()
{
    m_title->setText(m_confirming ? u"הזן את הקוד שוב לאישור"_s : u"בחר קוד PIN"_s);
    m_text->setText(m_confirming ? u"הזן שוב את אותו הקוד."_s
                                 : u"הקוד נשמר רק במכשיר שלך (לא נשלח לשרת). אם תשכח אותו תוכל לאפס דרך OTP."_s);
    m_chips->setVisible(!m_confirming);
    // A click toggles a checkable chip by itself. Setting both from m_length restores the pair, so
    // a click on the selected chip leaves it checked.
    m_chip4->setChecked(m_length == 4);
    m_chip6->setChecked(m_length == 6);
}

// Takes the PIN by value, so the coroutine owns it across the wait for setPin; a reference to the
// signal's argument could dangle there.
QCoro::Task<> PinSetupScreen::onFull(QString pin)
{
    QPointer<PinSetupScreen> self(this);
    if (m_saving || pin.size() != m_length)
        co_return;
    if (!m_confirming) {
        m_first = pin;
        m_confirming = true;
        m_boxes->clear();
        security_ui::setError(m_error, {});
        refreshTexts();
        co_return;
    }
    if (pin != m_first) {
        m_first.clear();
        m_confirming = false;
        m_boxes->clear();
        refreshTexts();
        // Written after clear(), because an edited signal from the boxes empties this line.
        security_ui::setError(m_error, u"הקוד אינו תואם. נסה שוב מההתחלה."_s);
        co_return;
    }
    m_saving = true;
    m_progress->show();
    m_boxes->setEnabled(false);
    if (!m_lock)
        co_return;
    try {
        co_await m_lock->setPin(pin);
    } catch (...) {
        // A keyring failure ends the step: nothing is confirmed and the screen stays.
        co_return;
    }
    // The page can be destroyed while the PIN is being stored; without this test the pop would use
    // a dead object.
    if (!self)
        co_return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, true);
}

} // namespace nuvela

#include "moc_pin_setup_screen.cpp"
