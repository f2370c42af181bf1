/*
 * Shows the app lock's state on two cards and opens the screen behind the card that is tapped.
 * refresh() rewrites the texts, the state icon and the visibility of the options card from the
 * holder's settings, once at construction and again on each changed signal. The cards are plain
 * frames without a click signal, so the block watches them through an event filter. The screens it
 * opens get the same holder, and what they change comes back through that signal.
 */
#include "screens/security/app_lock_settings_block.h"

#include "providers/app_lock_provider.h"
#include "screens/security/app_lock_options_screen.h"
#include "screens/security/app_lock_setup_screen.h"
#include "screens/security/security_ui.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/navigator.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Hands back the card and, through the two references, the labels its caller fills in. The icon
// label starts empty but has a fixed size of 26 by 26, so setting a pixmap later does not move the
// texts.
QFrame *rowCard(const QString &title, QLabel *&iconOut, QLabel *&subtitleOut, QWidget *parent)
{
    QFrame *card = security_ui::card(parent);
    card->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    iconOut = new QLabel(card);
    iconOut->setFixedSize(26, 26);
    row->addWidget(iconOut);
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(security_ui::label(title, "titleLarge", card));
    subtitleOut = security_ui::label(QString(), "bodySmall", card);
    column->addWidget(subtitleOut);
    row->addLayout(column, 1);
    row->addWidget(security_ui::chevron(card));
    return card;
}

} // namespace

AppLockSettingsBlock::AppLockSettingsBlock(AppLockProvider *lock, QWidget *parent)
    : QWidget(parent),
      m_lock(security_ui::lockOr(lock))
{
    setObjectName(u"AppLockSettingsBlock"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_stateCard = rowCard(u"אבטחת אפליקציה"_s, m_stateIcon, m_stateSubtitle, this);
    // Kept in a local only: this icon never changes, while refresh() redraws the state card's
    // icon.
    QLabel *timerIcon = nullptr;
    m_optionsCard = rowCard(u"הגדרות נעילה"_s, timerIcon, m_optionsSubtitle, this);
    timerIcon->setPixmap(appIcon(u"timer_1"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(26, 26));
    m_stateCard->installEventFilter(this);
    m_optionsCard->installEventFilter(this);
    column->addWidget(m_stateCard);
    column->addWidget(m_optionsCard);
    if (m_lock)
        connect(m_lock, &AppLockProvider::changed, this, &AppLockSettingsBlock::refresh);
    refresh();
}

// The title of a method, or an empty string for none; refresh() asks only when a method is set.
QString AppLockSettingsBlock::methodLabel(AppLockMethod method)
{
    switch (method) {
    case AppLockMethod::pin:
        return u"קוד PIN של האפליקציה"_s;
    case AppLockMethod::biometric:
        return u"טביעת אצבע / זיהוי פנים"_s;
    case AppLockMethod::device:
        return u"PIN / דפוס / סיסמה של המכשיר"_s;
    case AppLockMethod::none:
        break;
    }
    return {};
}

// Uses the default settings when there is no holder.
void AppLockSettingsBlock::refresh()
{
    const AppLockSettings settings = m_lock ? m_lock->settings() : AppLockSettings::defaults();
    const bool set = settings.method() != AppLockMethod::none;
    m_stateSubtitle->setText(set ? u"נעילה פעילה: "_s + methodLabel(settings.method())
                                 : u"הוסף PIN / טביעת אצבע / Face ID לפתיחת האפליקציה"_s);
    m_stateIcon->setPixmap(
        appIcon(set ? u"lock"_s : u"lock_open"_s, set ? QColor(AppTheme::kLockSet) : QColor::fromRgb(AppTheme::kMuted))
            .pixmap(26, 26));
    // Without a lock there is nothing to set options for. The subtitle below is still written, so
    // it is current when the card appears.
    m_optionsCard->setVisible(set);
    m_optionsSubtitle->setText(u"זמן נעילה אוטומטית: "_s
                               + AutoLockTimeout::fromMinutes(settings.autoLockMinutes()).label
                               + u" • חסימת סקרינשוט: "_s + (settings.blockScreenshots() ? u"פעילה"_s : u"מבוטלת"_s));
}

// Opened with offer off, so the set-up screen has no skip button. Outside a navigator the tap does
// nothing.
void AppLockSettingsBlock::openSetup()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new AppLockSetupScreen(false, m_lock), RouteSettings(u"/app-lock-setup"_s));
}

void AppLockSettingsBlock::openOptions()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new AppLockOptionsScreen(m_lock), RouteSettings(u"/app-lock-options"_s));
}

// A release on a label inside a card arrives here as the card's own event when the label leaves it
// unhandled, so the whole card reacts. The event is then passed on and not swallowed.
bool AppLockSettingsBlock::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_stateCard)
            openSetup();
        else if (watched == m_optionsCard)
            openOptions();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace nuvela

#include "moc_app_lock_settings_block.cpp"
