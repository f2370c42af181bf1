/*
 * Builds a right-to-left settings page whose three switches are saved by the backend and mirrored
 * in the device's preferences, with entries below them that lead to other screens. The member
 * flags are the source of truth: refresh() copies them to the switches, and loadPrefs() fills them
 * first from the device, then from the backend's reply. A tap goes through updatePush(),
 * updateSms() or updateGps() into update(), which changes the flag at once, sends it, and then
 * either mirrors it on the device or turns it back. Both coroutines may outlive the widget, so
 * each checks a guarded pointer after waiting before it touches a member.
 */
#include "screens/employee/home/employee_settings_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/accessibility_settings_screen.h"
#include "screens/employee/home/staff_home_actions.h"
#include "screens/security/app_lock_settings_block.h"
#include "services/api_service.h"
#include "services/platform/preferences.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/shell/floating_button_area.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QLabel *settingsHeading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setProperty("textStyle", u"titleLarge"_s);
    label->setContentsMargins(16, 12, 16, 4);
    return label;
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(line, u"color: @divider;"_s);
    return line;
}

// A switch row: the title, the subtitle under it, the switch at the end.
QCheckBox *switchRow(QVBoxLayout *list, const QString &title, const QString &subtitle, const QString &name)
{
    // The text column gets stretch 1 and the switch none, so the spare width goes to the texts and
    // the switch stays at the end of the row.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 4, 16, 4);
    auto *texts = new QVBoxLayout;
    auto *titleLabel = new QLabel(title);
    titleLabel->setProperty("textStyle", u"bodyLarge"_s);
    auto *subtitleLabel = new QLabel(subtitle);
    subtitleLabel->setProperty("textStyle", u"bodySmall"_s);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    layout->addLayout(texts, 1);
    auto *toggle = new QCheckBox;
    toggle->setObjectName(name);
    // The checkbox has no text of its own, since the title is a separate label; without this name
    // a screen reader could not tell which switch it is on.
    toggle->setAccessibleName(title);
    layout->addWidget(toggle);
    list->addWidget(row);
    return toggle;
}

// A tappable entry: the title above the subtitle, from the start side.
class LinkRow final : public QPushButton {
public:
    LinkRow(const QString &title, const QString &subtitle)
    {
        // The button's own text stays empty because the two labels draw it, so the name for screen
        // readers has to be set here.
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        // A push button takes its size hint from its own text and icon, both empty here, and not
        // from the layout inside it. The minimum height is what leaves room for the two lines.
        setMinimumHeight(56);
        AppTheme::setStyle(this,
                           u"QPushButton { background: transparent; border: none; }"
                           "QPushButton:hover { background: @divider; }"_s);
        auto *texts = new QVBoxLayout(this);
        texts->setContentsMargins(16, 6, 16, 6);
        texts->setSpacing(2);
        auto *titleLabel = new QLabel(title, this);
        titleLabel->setProperty("textStyle", u"bodyLarge"_s);
        auto *subtitleLabel = new QLabel(subtitle, this);
        subtitleLabel->setProperty("textStyle", u"bodySmall"_s);
        for (QLabel *label : {titleLabel, subtitleLabel}) {
            // The labels lie on top of the button; letting mouse events through them keeps the
            // whole row clickable and its hover colour working.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(label);
        }
    }
};

QPushButton *linkRow(QVBoxLayout *list, const QString &title, const QString &subtitle, const QString &name)
{
    auto *button = new LinkRow(title, subtitle);
    button->setObjectName(name);
    list->addWidget(button);
    return button;
}

// Reads a switch from the device and tells "not stored" apart from "off". A real bool is taken as
// it is; anything else is compared as trimmed lower-case text, so " TRUE " gives true, while "1"
// or the number 1 gives no value. The caller's value_or() then keeps the flag it already has.
std::optional<bool> storedFlag(const QString &key)
{
    Preferences &store = Preferences::instance();
    if (!store.contains(key))
        return std::nullopt;
    const QVariant value = store.value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == u"true"_s)
        return true;
    if (text == u"false"_s)
        return false;
    return std::nullopt;
}

} // namespace

EmployeeSettingsScreen::EmployeeSettingsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"EmployeeSettingsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    ScreenA11y::body(this, u"הגדרות"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new NuvelaAppBar(u"הגדרות"_s));

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    // The last row scrolls clear of the floating buttons in the lower corners.
    list->setContentsMargins(0, 8, 0, FloatingButtonArea::kListRoom);
    list->setSpacing(4);

    list->addWidget(settingsHeading(u"התראות"_s));
    m_pushSwitch = switchRow(list, u"התראות Push"_s, u"קבלת התראות בזמן אמת"_s, u"PushSwitch"_s);
    m_smsSwitch = switchRow(list, u"הודעות SMS"_s, u"קבלת הודעות SMS"_s, u"SmsSwitch"_s);
    list->addWidget(divider());
    list->addWidget(settingsHeading(u"מיקום"_s));
    m_gpsSwitch = switchRow(list, u"הסכמת GPS"_s, u"שיתוף מיקום בעת סימון נוכחות"_s, u"GpsSwitch"_s);
    list->addWidget(divider());
    list->addWidget(settingsHeading(u"נגישות"_s));
    QPushButton *accessibility =
        linkRow(list, u"הגדרות נגישות"_s, u"גודל טקסט נוסף, הגדרות מכשיר"_s, u"AccessibilityEntry"_s);
    list->addWidget(divider());
    list->addWidget(settingsHeading(u"אבטחה"_s));
    list->addWidget(new AppLockSettingsBlock);
    list->addWidget(divider());
    list->addWidget(settingsHeading(u"שפה"_s));
    QPushButton *language = linkRow(list, u"שפת ממשק"_s, u"עברית"_s, u"LanguageEntry"_s);
    QPushButton *appLogs =
        linkRow(list, u"לוגי אפליקציה (לדיווח לאדמין)"_s, u"שגיאות והתנהגות עם כפתור העתקה"_s, u"AppLogsEntry"_s);
    QPushButton *errorLog =
        linkRow(list, u"יומן שגיאות (מכשיר זה)"_s, u"רישום מקומי בלבד, ללא פוש — לאבחון"_s, u"ErrorLogEntry"_s);
    list->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // The signal is clicked and not toggled: clicked comes from the user's tap but not from
    // setChecked(), so refresh() can set the switches without starting a save.
    connect(m_pushSwitch, &QCheckBox::clicked, this, [this](bool on) { updatePush(on); });
    connect(m_smsSwitch, &QCheckBox::clicked, this, [this](bool on) { updateSms(on); });
    connect(m_gpsSwitch, &QCheckBox::clicked, this, [this](bool on) { updateGps(on); });
    connect(accessibility, &QPushButton::clicked, this, [this] { pushAccessibilitySettingsFirstRun(this); });
    // This row opens no screen; it only shows a message about where the language is changed.
    connect(language, &QPushButton::clicked, this, [] { UiBridge::snack(u"ניתן לשנות שפה מהמסך הראשי"_s); });
    connect(appLogs, &QPushButton::clicked, this, [this] { staff_home_actions::openScreen(this, u"AppLogsScreen"_s); });
    connect(errorLog, &QPushButton::clicked, this,
            [this] { staff_home_actions::openScreen(this, u"LocalErrorLogScreen"_s); });

    // The switches first take the flags' initial values (push and SMS on, GPS off); loadPrefs()
    // then replaces them with what is stored and with what the backend answers.
    refresh();
    loadPrefs();
}

// Runs one way, from the flags to the widgets, so it has to follow each change of a flag or of
// m_busy. All three switches are locked during a save, not just the tapped one, because update()
// handles one change at a time.
void EmployeeSettingsScreen::refresh()
{
    m_pushSwitch->setChecked(m_push);
    m_smsSwitch->setChecked(m_sms);
    m_gpsSwitch->setChecked(m_gps);
    for (QCheckBox *toggle : {m_pushSwitch, m_smsSwitch, m_gpsSwitch})
        toggle->setEnabled(!m_busy);
}

QCoro::Task<> EmployeeSettingsScreen::loadPrefs()
{
    // The page may be closed while the request is under way; this pointer then turns null, and
    // nothing after the wait may use the members without checking it.
    QPointer<EmployeeSettingsScreen> self(this);
    AuthProvider *auth = staff_home_actions::authOf(this);
    const std::optional<QString> token = auth ? auth->token() : std::nullopt;
    // A key that is missing or unreadable leaves its flag as it was, so each of the three falls
    // back on its own.
    m_push = storedFlag(AuthProvider::kEmployeePrefPush).value_or(m_push);
    m_sms = storedFlag(AuthProvider::kEmployeePrefSms).value_or(m_sms);
    m_gps = storedFlag(AuthProvider::kEmployeePrefGps).value_or(m_gps);
    // Shows the device's values before the request starts, so the page is already filled in while
    // the network is slow, and stays so if the request fails.
    refresh();
    if (!token) {
        Q_EMIT preferencesLoaded();
        co_return;
    }
    QJsonObject reply;
    try {
        // The shared pointer lives in the coroutine's frame, so this reference to the service
        // stays valid while the call is suspended.
        const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
        ApiService &api = *client;
        reply = co_await api.getPushPreferences(*token);
    } catch (...) {
        // The stored values stay.
        if (self)
            Q_EMIT preferencesLoaded();
        co_return;
    }
    if (!self)
        co_return;
    // Only the value true switches a channel on.
    const auto isTrue = [&reply](const QString &key) {
        // A missing key, null, 1 or the text "true" all count as off. A reply of {"push_enabled":
        // true, "sms_enabled": 1} gives push on, SMS off and GPS off, even where the device had
        // stored something else.
        const QJsonValue value = reply.value(key);
        return value.isBool() && value.toBool();
    };
    m_push = isTrue(u"push_enabled"_s);
    m_sms = isTrue(u"sms_enabled"_s);
    m_gps = isTrue(u"gps_consent"_s);
    // Copies the backend's answer to the device, so the next opening starts from it and a failed
    // request has it to fall back on.
    persistLocalPrefs();
    refresh();
    Q_EMIT preferencesLoaded();
}

// Hands on the task of update() without being a coroutine itself, so whoever awaits it waits for
// the whole save.
QCoro::Task<> EmployeeSettingsScreen::updatePush(bool value)
{
    return update(Channel::push, value);
}

QCoro::Task<> EmployeeSettingsScreen::updateSms(bool value)
{
    return update(Channel::sms, value);
}

QCoro::Task<> EmployeeSettingsScreen::updateGps(bool value)
{
    return update(Channel::gps, value);
}

// Saves one switch: the flag changes first so that the page reacts at once, and a failed request
// turns it back.
QCoro::Task<> EmployeeSettingsScreen::update(Channel channel, bool value)
{
    QPointer<EmployeeSettingsScreen> self(this);
    // A call made during another save is dropped: no flag changes and saveEnded() is not emitted
    // for it.
    if (m_busy)
        co_return;
    // This reference points into the widget, so it is used only before the first wait.
    bool &flag = channel == Channel::push ? m_push : channel == Channel::sms ? m_sms : m_gps;
    flag = value;
    m_busy = true;
    refresh();
    AuthProvider *auth = staff_home_actions::authOf(this);
    const std::optional<QString> token = auth ? auth->token() : std::nullopt;
    if (!token) {
        m_busy = false;
        refresh();
        Q_EMIT saveEnded();
        co_return;
    }
    const bool push = m_push;
    const bool sms = m_sms;
    QJsonObject preferences;
    // Push and SMS travel together, so the request carries the current value of both: switching
    // SMS off while push is on sends push_enabled true and sms_enabled false. GPS has a call of
    // its own.
    preferences.insert(u"push_enabled"_s, push);
    preferences.insert(u"sms_enabled"_s, sms);
    try {
        const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
        ApiService &api = *client;
        if (channel == Channel::gps)
            co_await api.updateGpsConsent(*token, value);
        else
            co_await api.updatePushPreferences(*token, preferences);
        if (!self)
            co_return;
        // The device is written only after the backend has accepted the change, so a failed save
        // leaves the stored values alone.
        persistLocalPrefs();
        if (channel == Channel::gps)
            UiBridge::snack(value ? u"הסכמת GPS הופעלה"_s : u"הסכמת GPS בוטלה"_s, SnackKind::success);
        else
            UiBridge::snack(u"הגדרות עודכנו"_s, SnackKind::success);
    } catch (...) {
        const QString text = u"שגיאה: "_s + friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return;
        // The flag is looked up again here, after the check that the widget still exists.
        bool &rolledBack = channel == Channel::push ? m_push : channel == Channel::sms ? m_sms : m_gps;
        // A tap flips the switch, so the opposite of the new value is the one before it: GPS
        // tapped from off to on sets true, and a failure sets it back to false.
        rolledBack = !value;
        UiBridge::snack(text, SnackKind::failure);
    }
    // Success and failure meet here. The switches must be unlocked on both ways, or the page would
    // take no further taps.
    m_busy = false;
    refresh();
    Q_EMIT saveEnded();
}

// Writes all three flags as bools under the keys that loadPrefs() reads through storedFlag().
void EmployeeSettingsScreen::persistLocalPrefs()
{
    Preferences &store = Preferences::instance();
    store.setValue(AuthProvider::kEmployeePrefPush, m_push);
    store.setValue(AuthProvider::kEmployeePrefSms, m_sms);
    store.setValue(AuthProvider::kEmployeePrefGps, m_gps);
}

} // namespace nuvela

#include "moc_employee_settings_screen.cpp"
