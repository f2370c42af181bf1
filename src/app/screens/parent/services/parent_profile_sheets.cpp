/*
 * Builds three right-to-left bottom sheets: module switches kept in the device's preferences,
 * notification switches kept through the API, and a privacy page holding the app lock block. The
 * two switch sheets lay out their rows in the constructor and read the stored values once the
 * event loop runs; until then the rows are hidden or disabled, so a click cannot act on values not
 * yet read. Rows, flags and keys are matched by position alone, so their orders must stay the
 * same. Clicks arrive through clicked, which Qt does not emit for setChecked(), so redrawing or
 * rolling back a switch starts no new write.
 */
#include "screens/parent/services/parent_profile_sheets.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/security/app_lock_settings_block.h"
#include "services/api_service.h"
#include "services/parent/parent_self_service.h"
#include "services/platform/preferences.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/page/page_parts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#ifndef NUVELA_PRIVACY_MAIL
// This is only a default: a build that defines the macro itself keeps its own value, and
// contactMail() then shows that one.
#define NUVELA_PRIVACY_MAIL "privacy@nuvela.example"
#endif

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace pss = parent_self_service;

namespace {

// The @text and @fs() marks are not Qt style sheet syntax, so the string has to go through
// AppTheme::setStyle() and not setStyleSheet().
QLabel *sheetTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAccessibleDescription(u"heading"_s);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(18); font-weight: bold;"_s);
    return label;
}

// Returns the check box and not the row. The row is the box's direct parent, and the display sheet
// relies on that when it hides and shows whole rows through parentWidget().
QCheckBox *switchRow(QVBoxLayout *list, const QString &title, const QString &subtitle, const QString &name,
                     QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title, row);
    AppTheme::setStyle(titleLabel, u"color: @text; font-size: @fs(15); font-weight: 500;"_s);
    auto *subtitleLabel = new QLabel(subtitle, row);
    AppTheme::setStyle(subtitleLabel, u"color: @secondaryText; font-size: @fs(12);"_s);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    layout->addLayout(texts, 1);
    auto *toggle = new QCheckBox(row);
    toggle->setObjectName(name);
    // The box carries no text of its own, so without this name a screen reader could not tell
    // which setting it belongs to.
    toggle->setAccessibleName(title);
    layout->addWidget(toggle);
    list->addWidget(row);
    return toggle;
}

} // namespace

// ---- Display preferences ----

ParentDisplayPreferencesSheet::ParentDisplayPreferencesSheet(QWidget *parent)
    : BottomSheet(0.6, parent),
      m_flags(pss::kDisplayPrefsCount, true)
{
    setObjectName(u"ParentDisplayPreferencesSheet"_s);
    setDirection(this, Direction::rightToLeft);
    content()->addWidget(sheetTitle(u"הגדרות תצוגה"_s, panel()));
    auto *subtitle = new QLabel(u"בחר אילו מודולים להציג במסך הבית"_s, panel());
    AppTheme::setStyle(subtitle, u"color: @secondaryText; font-size: @fs(13);"_s);
    content()->addWidget(subtitle);
    m_spinner = page_parts::loadingView(u"טוען"_s);
    content()->addWidget(m_spinner);
    const std::pair<const char16_t *, const char16_t *> rows[] = {
        {u"הצג גלריה", u"תמונות ווידאו מהמעון"}, {u"הצג יומן יומי", u"עדכונים יומיים על הילד"},
        {u"הצג לוח אירועים", u"אירועי המעון"},   {u"הצג התפתחות", u"אבני דרך התפתחותיות"},
        {u"הצג תשלומים", u"מידע על תשלומים"},
    };
    // The index i ties together the row texts, the object name, the flag and the switch. The table
    // above is read without a bounds check, so it needs at least kDisplayPrefsCount entries.
    for (int i = 0; i < pss::kDisplayPrefsCount; ++i) {
        QCheckBox *toggle = switchRow(content(), QString::fromUtf16(rows[i].first), QString::fromUtf16(rows[i].second),
                                      u"DisplayPref_"_s + QString::number(i), panel());
        // Hides the whole row until loadPrefs() has run, so that a click cannot store the all-on
        // starting flags over the person's saved choice.
        toggle->parentWidget()->hide();
        connect(toggle, &QCheckBox::clicked, this, [this, i](bool on) { setFlag(i, on); });
        m_switches.append(toggle);
    }
    // Deferred to the event loop, so the constructor returns with isLoaded() still false and the
    // spinner in place. The call is dropped if the sheet is destroyed first.
    QTimer::singleShot(0, this, &ParentDisplayPreferencesSheet::loadPrefs);
}

void ParentDisplayPreferencesSheet::loadPrefs()
{
    m_flags = pss::displayPrefsFrom(Preferences::instance().value(QString::fromUtf16(pss::kDisplayPrefsKey)));
    m_loaded = true;
    render();
}

// Brings the spinner, the rows and the check marks in line with m_loaded and m_flags. It can run
// any number of times, because setChecked() does not come back through clicked to setFlag().
void ParentDisplayPreferencesSheet::render()
{
    m_spinner->setVisible(!m_loaded);
    for (int i = 0; i < m_switches.size(); ++i) {
        m_switches.at(i)->parentWidget()->setVisible(m_loaded);
        // A position beyond the end of m_flags shows as on, so a shorter list, say three flags for
        // five rows, leaves the last two checked.
        m_switches.at(i)->setChecked(m_flags.value(i, true));
    }
    // Showing or hiding rows changes the height the content needs, so the refit comes after the
    // visibility is settled.
    refit();
}

// Changes one flag but stores the whole list again. A position outside the list is ignored without
// a redraw or a write.
void ParentDisplayPreferencesSheet::setFlag(int position, bool on)
{
    if (position < 0 || position >= m_flags.size())
        return;
    m_flags[position] = on;
    render();
    Preferences::instance().setValue(QString::fromUtf16(pss::kDisplayPrefsKey), pss::displayPrefsToStore(m_flags));
}

// ---- Notifications ----

const QStringList &ParentNotificationSheet::keys()
{
    // The order must match the row texts in the constructor, since load() and change() look the
    // key up by row number: row 1 is the messages row and reads message_notifications.
    static const QStringList list{u"attendance_notifications"_s, u"message_notifications"_s,
                                  u"reminder_notifications"_s};
    return list;
}

ParentNotificationSheet::ParentNotificationSheet(AuthProvider *auth, QWidget *parent)
    : BottomSheet(0.0, parent),
      m_auth(auth)
{
    setObjectName(u"ParentNotificationSheet"_s);
    setDirection(this, Direction::rightToLeft);
    content()->addWidget(sheetTitle(u"הגדרות התראות"_s, panel()));
    const std::pair<const char16_t *, const char16_t *> rows[] = {
        {u"התראות נוכחות", u"עדכון כשהילד/ה נכנס/ת"},
        {u"התראות הודעות", u"הודעות מהגננת"},
        {u"תזכורות", u"הצהרת בריאות, אירועים"},
    };
    for (int i = 0; i < 3; ++i) {
        QCheckBox *toggle = switchRow(content(), QString::fromUtf16(rows[i].first), QString::fromUtf16(rows[i].second),
                                      u"NotificationPref_"_s + QString::number(i), panel());
        toggle->setChecked(true);
        // Stays disabled until load() ends, so no change can be sent while the preferences are
        // still being fetched.
        toggle->setEnabled(false);
        connect(toggle, &QCheckBox::clicked, this, [this, i](bool on) { change(i, on); });
        m_switches.append(toggle);
    }
    QTimer::singleShot(0, this, [this] { load(); });
}

// Runs on after its caller has dropped the task, so the sheet may be closed during the request.
// The guard is checked after the wait, on both the normal and the failing path, before a member is
// touched.
QCoro::Task<> ParentNotificationSheet::load()
{
    QPointer<ParentNotificationSheet> self(this);
    if (m_auth && m_auth->token()) {
        const QString token = *m_auth->token();
        try {
            const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
            const QJsonObject reply = co_await api->getPushPreferences(token);
            if (!self)
                co_return;
            // A key that is missing or holds no readable bool counts as on. A reply with only
            // message_notifications set to false gives on, off, on.
            for (int i = 0; i < m_switches.size(); ++i)
                m_switches.at(i)->setChecked(safeBool(reply.value(keys().at(i))).value_or(true));
        } catch (...) {
            // The switches stay on: nothing is turned off without the person's choice.
        }
    }
    if (!self)
        co_return;
    m_loaded = true;
    // Asks for the token again, because the session may have ended during the request; without one
    // the switches stay disabled.
    for (QCheckBox *toggle : std::as_const(m_switches))
        toggle->setEnabled(m_auth && m_auth->token());
    Q_EMIT loaded();
}

// Sends a single key for the clicked row and puts the switch back if the request throws. The box
// has already changed by the time this runs, so on is the new state and !on the one to return to.
QCoro::Task<> ParentNotificationSheet::change(int row, bool on)
{
    QPointer<ParentNotificationSheet> self(this);
    if (row < 0 || row >= m_switches.size() || !m_auth || !m_auth->token())
        co_return;
    const QString token = *m_auth->token();
    QPointer<QCheckBox> toggle = m_switches.at(row);
    // Blocks a second click while the request runs; two overlapping changes could otherwise finish
    // out of order and make !on the wrong state to restore.
    toggle->setEnabled(false);
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        QJsonObject change;
        change.insert(keys().at(row), on);
        co_await api->updatePushPreferences(token, change);
    } catch (...) {
        // The switch and the sheet are checked separately because either pointer may have become
        // null during the wait. This setChecked() emits no clicked, so the rollback is not sent as
        // another change.
        if (toggle)
            toggle->setChecked(!on);
        if (self)
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    if (toggle)
        toggle->setEnabled(true);
    if (self)
        Q_EMIT changeEnded();
}

// ---- Privacy ----

QString ParentPrivacySheet::contactMail()
{
    return QString::fromUtf8(NUVELA_PRIVACY_MAIL);
}

ParentPrivacySheet::ParentPrivacySheet(AppLockProvider *lock, QWidget *parent) : BottomSheet(0.7, parent)
{
    setObjectName(u"ParentPrivacySheet"_s);
    setDirection(this, Direction::rightToLeft);
    setContentFills(true);
    auto *head = new QHBoxLayout;
    auto *shield = new QLabel(panel());
    shield->setPixmap(appIcon(u"shield_tick"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(24, 24));
    head->addWidget(shield);
    head->addWidget(sheetTitle(u"פרטיות ואבטחה"_s, panel()), 1);
    QToolButton *close = page_parts::closeButton(panel(), u"ParentPrivacyClose"_s);
    connect(close, &QToolButton::clicked, this, [this] { finish(); });
    head->addWidget(close);
    content()->addLayout(head);
    auto *divider = new QFrame(panel());
    divider->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(divider, u"color: @border;"_s);
    content()->addWidget(divider);

    auto *scroll = new QScrollArea(panel());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent because setWidget() below hands it to the scroll area. It is filled
    // before that call, as Qt asks for a layout to be in place first.
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::m);
    column->addWidget(new AppLockSettingsBlock(lock, list));
    auto *card = new QLabel(
        u"הנתונים שלך מאובטחים ומוגנים.\nהמערכת עומדת בתקנות הגנת הפרטיות.\n\nלשאלות: "_s + contactMail(), list);
    card->setObjectName(u"ParentPrivacyNote"_s);
    card->setWordWrap(true);
    card->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AppTheme::setStyle(card,
                       u"QLabel { background: @mainTint; border-radius: 12px; padding: 14px; "
                       u"color: @text; font-size: @fs(14); }"_s);
    column->addWidget(card);
    // Takes up the spare height, so the lock block and the note stay at the top when the view is
    // taller than they are.
    column->addStretch();
    scroll->setWidget(list);
    content()->addWidget(scroll, 1);
}

} // namespace nuvela

#include "moc_parent_profile_sheets.cpp"
