/*
 * Lets the user pick how the program is locked and stores the choice only after the user has gone
 * through the chosen method once. The page starts with a progress ring while detect() asks which
 * methods the device offers; buildChoices() then puts the tiles in its place. A tap leads to
 * choose(), which runs the device check or the PIN page, updates the holder's settings, opens the
 * options page and closes with true. Choosing no lock skips both the check and the options page.
 * The steps are coroutines that may outlive the page, so they hold guarded pointers and test them
 * after waiting. offerOnce() is the separate way in after a sign-in.
 */
#include "screens/security/app_lock_setup_screen.h"

#include "providers/app_lock_provider.h"
#include "screens/security/app_lock_options_screen.h"
#include "screens/security/pin_setup_screen.h"
#include "screens/security/security_ui.h"
#include "services/platform/preferences.h"
#include "services/shell/app_lock_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/signal_wait.h"
#include "widgets/base/card_frame.h"
#include "widgets/base/progress_ring.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/shell/feature_unavailable_banner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The texts of one tile. An empty subtitleUnavailable belongs to the methods that buildChoices()
// always enables.
struct TileText {
    AppLockMethod method;
    QString icon;
    QString title;
    QString subtitle;
    QString subtitleUnavailable;
};

// Built at the first call and kept, so the returned reference stays valid. The order of the list
// is the order of the tiles on the page.
const QList<TileText> &tileTexts()
{
    static const QList<TileText> texts = {
        {AppLockMethod::pin, u"pin_pad"_s, u"קוד PIN של האפליקציה"_s, u"4 או 6 ספרות שתבחר. עובד בכל מכשיר."_s, {}},
        {AppLockMethod::biometric, u"fingerprint"_s, u"טביעת אצבע / זיהוי פנים"_s,
         u"משתמש בחיישן הביומטרי של המכשיר. fallback ל-PIN אם נכשל."_s,
         u"לא זמין במכשיר זה (אין חיישן ביומטרי רשום)."_s},
        {AppLockMethod::device, u"lock"_s, u"PIN / דפוס / סיסמה של המכשיר"_s, u"משתמש בנעילת המסך של המערכת."_s,
         u"לא זמין — ודא שהגדרת נעילת מסך במכשיר."_s},
        {AppLockMethod::none,
         u"lock_open"_s,
         u"ללא נעילה"_s,
         u"לא מומלץ — האפליקציה תיפתח מיד לכל מי שמחזיק במכשיר."_s,
         {}},
    };
    return texts;
}

// A choice card; a tap on an enabled one runs `onTap`.
class ChoiceTile final : public CardFrame {
public:
    ChoiceTile(const TileText &text, bool enabled, std::function<void()> onTap, QWidget *parent)
        : CardFrame(parent),
          m_onTap(std::move(onTap))
    {
        setAttribute(Qt::WA_StyledBackground);
        // Qt sends no mouse events to a disabled widget, so a disabled tile cannot be tapped.
        setEnabled(enabled);
        if (enabled)
            setCursor(Qt::PointingHandCursor);
        const bool discouraged = text.method == AppLockMethod::none;
        // Being disabled outranks being discouraged: a biometric tile without a sensor gets
        // kInactive, the enabled no-lock tile kDiscouraged, and other enabled tiles kMain.
        const unsigned tint = !enabled ? AppTheme::kInactive : discouraged ? AppTheme::kDiscouraged : AppTheme::kMain;
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(14);
        row->addWidget(security_ui::icon(text.icon, 28, tint, this));
        auto *column = new QVBoxLayout;
        column->setSpacing(4);
        QLabel *title = security_ui::label(text.title, "titleLarge", this);
        // The unavailable text is used only for a disabled tile that has one; otherwise the normal
        // subtitle stands.
        QLabel *subtitle =
            security_ui::label(enabled || text.subtitleUnavailable.isEmpty() ? text.subtitle : text.subtitleUnavailable,
                               "bodySmall", this);
        if (!enabled) {
            AppTheme::setStyle(title, u"color: @disabledText;"_s);
            AppTheme::setStyle(subtitle, u"color: @disabledText;"_s);
        } else if (discouraged) {
            AppTheme::setStyle(title, u"color: @discouraged;"_s);
        }
        column->addWidget(title);
        column->addWidget(subtitle);
        row->addLayout(column, 1);
        if (enabled)
            row->addWidget(security_ui::chevron(this));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release counts only inside the tile, so pressing, dragging off and letting go
        // cancels the tap.
        if (isEnabled() && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

AppLockSetupScreen::AppLockSetupScreen(bool offer, AppLockProvider *lock, QWidget *parent)
    : QWidget(parent),
      m_lock(security_ui::lockOr(lock))
{
    setObjectName(u"AppLockSetupScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *bar = new NuvelaAppBar(u"אבטחת אפליקציה"_s, this);
    // Only the offer can be skipped; otherwise m_skip stays null.
    if (offer) {
        m_skip = new QToolButton(bar);
        m_skip->setObjectName(u"AppLockSkip"_s);
        m_skip->setText(u"דלג"_s);
        m_skip->setProperty("buttonStyle", u"text"_s);
        bar->addAction(m_skip);
        connect(m_skip, &QToolButton::clicked, this, [this] { closeWith(false); });
    }
    page->addWidget(bar);

    auto *holder = new QWidget(this);
    // The ring is the stack's first page; buildChoices() adds the tiles as the second and switches
    // to it.
    m_stack = new QStackedLayout(holder);
    page->addWidget(holder, 1);
    auto *waiting = new QWidget(holder);
    auto *waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new ProgressRing(32, 2.4, waiting), 0, Qt::AlignCenter);
    m_stack->addWidget(waiting);
    // Comes last because it may run to its end at once if the answers are ready, and
    // buildChoices() needs m_stack.
    detect();
}

QCoro::Task<> AppLockSetupScreen::detect()
{
    // The page can be closed during either wait; the guard turns null then, and no member may be
    // touched any more.
    QPointer<AppLockSetupScreen> self(this);
    const bool biometric = co_await AppLockService::instance().isBiometricAvailable();
    if (!self)
        co_return;
    const bool device = co_await AppLockService::instance().isDeviceAuthAvailable();
    if (!self)
        co_return;
    // Both answers are stored together with the end of detecting, so once detecting() is false
    // neither flag is provisional.
    m_biometric = biometric;
    m_device = device;
    m_detecting = false;
    buildChoices();
}

// Meant to run once, at the end of detect(): it appends to m_tiles and adds a page to the stack
// each time it is called.
void AppLockSetupScreen::buildChoices()
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 24, 20, 24);
    column->setSpacing(12);
    column->addWidget(security_ui::icon(u"shield_tick"_s, 64, AppTheme::kMain, content), 0, Qt::AlignHCenter);
    column->addWidget(security_ui::label(u"הוסף שכבת הגנה לאפליקציה"_s, "headlineMedium", content, true));
    column->addWidget(security_ui::label(u"בחר שיטת אימות שתידרש בכל פתיחה של האפליקציה. ההגדרה נשמרת רק במכשיר הזה."_s,
                                         "bodyMedium", content, true));
    column->addSpacing(8);
    for (const TileText &text : tileTexts()) {
        // The PIN and no-lock tiles depend on nothing in the device and are always enabled.
        const bool enabled = text.method == AppLockMethod::biometric ? m_biometric
            : text.method == AppLockMethod::device                   ? m_device
                                                                     : true;
        if (text.method == AppLockMethod::device)
            column->addWidget(new FeatureUnavailableBanner(content));
        // Copied so that the tap handler does not refer to the loop's element.
        const AppLockMethod method = text.method;
        auto *tile = new ChoiceTile(
            text, enabled, [this, method] { choose(method); }, content);
        m_tiles.append({method, tile});
        column->addWidget(tile);
    }
    column->addStretch();
    m_stack->addWidget(scroll);
    m_stack->setCurrentWidget(scroll);
}

QWidget *AppLockSetupScreen::tile(AppLockMethod method) const
{
    for (const auto &entry : m_tiles)
        if (entry.first == method)
            return entry.second;
    return nullptr;
}

// Runs one choice from tap to closing. m_busy covers all its waits, so a second tap during a
// device check or an open PIN page is ignored.
QCoro::Task<> AppLockSetupScreen::choose(AppLockMethod method)
{
    QPointer<AppLockSetupScreen> self(this);
    QPointer<AppLockProvider> lock(m_lock);
    if (m_busy || !lock)
        co_return;
    m_busy = true;
    try {
        switch (method) {
        case AppLockMethod::none:
            // No check is needed to turn the lock off here, and there are no options to show
            // afterwards.
            co_await lock->updateSettings(lock->settings().copyWith(AppLockMethod::none));
            if (self)
                closeWith(true);
            break;
        case AppLockMethod::biometric:
        case AppLockMethod::device: {
            const bool biometric = method == AppLockMethod::biometric;
            // The user must pass the check before the method is stored, so a check that fails
            // leaves the earlier setting in force.
            const bool passed = co_await AppLockService::instance().authenticateWithDevice(
                biometric,
                biometric ? u"אישור הפעלת טביעת אצבע / זיהוי פנים לאפליקציה"_s
                          : u"אישור הפעלת PIN של המכשיר לנעילת האפליקציה"_s);
            if (!self || !lock)
                co_return;
            if (!passed) {
                UiBridge::snack(u"האימות לא הצליח. נסה שוב או בחר שיטה אחרת."_s, SnackKind::failure);
                // Leads to the reset of m_busy at the end, so the tiles can be tapped again.
                break;
            }
            co_await lock->updateSettings(lock->settings().copyWith(method));
            if (self)
                co_await optionsStepThenClose();
            break;
        }
        case AppLockMethod::pin: {
            Navigator *navigator = Navigator::of(this);
            if (!navigator)
                break;
            const QVariant result = co_await navigator->push(new PinSetupScreen(lock), RouteSettings(u"/pin-setup"_s));
            if (!self || !lock)
                co_return;
            // Leaving the PIN page by the back arrow gives an invalid result, which counts as no
            // PIN set; the method is then left as it was.
            if (!(result.isValid() && result.toBool()))
                break;
            // The settings are read again after the page has closed, so a change made in the
            // meantime is carried along.
            co_await lock->updateSettings(lock->settings().copyWith(AppLockMethod::pin));
            if (self)
                co_await optionsStepThenClose();
            break;
        }
        }
    } catch (...) {
        // A keyring failure ends the step; the screen stays as it was.
    }
    // Reached after each break and after a caught failure.
    if (self)
        m_busy = false;
}

// The method is already stored at this point, so however the options page is left, this page
// closes with true. Without a navigator neither happens.
QCoro::Task<> AppLockSetupScreen::optionsStepThenClose()
{
    QPointer<AppLockSetupScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    co_await navigator->push(new AppLockOptionsScreen(m_lock), RouteSettings(u"/app-lock-options"_s));
    if (self)
        closeWith(true);
}

// Hands the result to whoever waits on the push that opened this page.
void AppLockSetupScreen::closeWith(bool result)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, result);
}

QCoro::Task<> AppLockSetupScreen::offerOnce(Navigator *navigator, AppLockProvider *lock)
{
    // Both objects can go away while the settings load, so both are guarded and tested again after
    // the wait.
    QPointer<Navigator> nav(navigator);
    QPointer<AppLockProvider> holder(lock);
    if (!holder)
        co_return;
    if (!holder->loaded())
        co_await nextSignal(holder.data(), &AppLockProvider::changed);
    // Only one changed signal is waited for. If the settings are still not loaded after it, the
    // offer is dropped without being marked, and a later call can make it.
    if (!holder || !nav || !holder->loaded())
        co_return;
    Preferences &prefs = Preferences::instance();
    const QString key = QString::fromLatin1(kOfferedKey);
    if (holder->settings().method() != AppLockMethod::none || prefs.value(key).toBool())
        co_return;
    // Marked before the page opens, so skipping it, going back or quitting the program while it is
    // open does not bring the offer up again.
    prefs.setValue(key, true);
    co_await nav->push(new AppLockSetupScreen(true, holder), RouteSettings(u"/app-lock-setup"_s));
}

} // namespace nuvela

#include "moc_app_lock_setup_screen.cpp"
