/*
 * Turns one map of preferences into a list of switches and sends the map back when a switch is
 * flipped. The constructor lays out the frame with a spinner and queues load(), which fills
 * m_prefs or m_error and has rebuild() swap the widget under the bar. buildList() connects each
 * switch to save() and records it in m_switches, so save() can grey the others without building
 * the list again. The tasks of load() and save() are dropped by their callers here, so both hold a
 * guarded pointer and check it after the wait before touching a member.
 */
#include "screens/common/notifications/push_settings_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/common/notifications/push_sound_settings_screen.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr QRgb kPushSettingsAccent = 0xFF7C9EB2;
constexpr QRgb kPushFootnoteGrey = 0xFF8896A6;

QFrame *pushSettingsCard(QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(u"PushSettingsCard"_s);
    card->setAttribute(Qt::WA_StyledBackground, true);
    AppTheme::setStyle(card,
                       u"#PushSettingsCard { background: white; border: 1px solid @border; border-radius: 12px; }"_s);
    return card;
}

// Plain text keeps markup characters in a title or description from being read as rich text. The
// leading alignment follows the layout direction, so text starts at the right on this screen.
QLabel *pushSettingsLabel(const QString &text, QWidget *parent, const QString &style = {})
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    if (!style.isEmpty())
        AppTheme::setStyle(label, style);
    return label;
}

} // namespace

PushSettingsScreen::PushSettingsScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"PushSettingsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    if (!m_auth) {
        if (AppScope *scope = AppScope::current())
            m_auth = scope->auth();
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new NuvelaAppBar(u"הגדרות פוש"_s);
    bar->setColors(QColor::fromRgba(kPushSettingsAccent), Qt::white);
    outer->addWidget(bar);
    m_savingLine = new QProgressBar(this);
    m_savingLine->setObjectName(u"PushSettingsSaving"_s);
    m_savingLine->setRange(0, 0);
    m_savingLine->setTextVisible(false);
    m_savingLine->setFixedHeight(2);
    m_savingLine->hide();
    outer->addWidget(m_savingLine);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_body, 1);
    rebuild();
    // The zero timer starts load() from the event loop, after the constructor has returned. With
    // this as its context, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { load(); });
}

// Decides which sections buildList() asks for. Owners and support admins count as managers by type
// alone, an employee only when the provider says so; another type, no type or no provider gives
// false.
bool PushSettingsScreen::managerLike() const
{
    if (!m_auth || !m_auth->userType())
        return false;
    switch (*m_auth->userType()) {
    case UserType::owner:
    case UserType::supportAdmin:
        return true;
    case UserType::employee:
        return m_auth->isManager();
    default:
        return false;
    }
}

// Null for a mandatory kind, which gets no switch, and for every key while the spinner or the
// error is shown, since rebuild() empties the map first.
QCheckBox *PushSettingsScreen::switchFor(const QString &key) const
{
    return m_switches.value(key);
}

// Unless the screen is gone by then, m_loading is false and either m_prefs or m_error is set
// before rebuild() picks the view. A missing token ends it without a request; an exception from
// the call or from reading the reply becomes the error text.
QCoro::Task<> PushSettingsScreen::load()
{
    const QPointer<PushSettingsScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token) {
        m_loading = false;
        m_error = u"לא מחובר"_s;
        rebuild();
        co_return;
    }
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->getPushPreferences(*token);
        if (!self)
            co_return;
        m_prefs = push_settings::prefsFromReply(reply);
        m_loading = false;
    } catch (...) {
        if (!self)
            co_return;
        m_error = friendlyErrorMessage(std::current_exception());
        m_loading = false;
    }
    rebuild();
}

// Records the change, then sends a copy of the whole map. The master only enables or disables the
// other switches: their checked state and their entries in m_prefs stay, so turning it back on
// shows the earlier choices. Enabling emits no toggled signal, so it starts no further saves.
QCoro::Task<> PushSettingsScreen::save(QString key, bool value)
{
    const QPointer<PushSettingsScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token)
        co_return;
    // The map is updated before the body is built, so a second change made while the first is
    // still being sent carries both: one kind turned off, then another, gives a second body with
    // both set to false.
    m_prefs.insert(key, value);
    // A count and not a flag, as saves can overlap: with two running, the first to end takes it
    // from 2 to 1 and the line stays, the second brings it to 0 and hides it.
    ++m_saving;
    m_savingLine->show();
    // The switches show the change at once; the master switch greys the rest.
    if (key == u"push_enabled"_s)
        for (auto it = m_switches.begin(); it != m_switches.end(); ++it)
            if (it.key() != key)
                it.value()->setEnabled(value);
    QJsonObject body;
    for (auto it = m_prefs.begin(); it != m_prefs.end(); ++it)
        body.insert(it.key(), it.value());
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->updatePushPreferences(*token, body);
    } catch (...) {
        // m_prefs keeps the value that failed, so the next change sends it again with the rest of
        // the map.
        if (self)
            UiBridge::snack(u"שגיאה בשמירה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    if (!self)
        co_return;
    if (--m_saving == 0)
        m_savingLine->hide();
}

// Shows the spinner while m_loading is set, else the error if there is one, else the list. The
// collected child pointers are emptied first because the widgets they point to go with the old
// content.
void PushSettingsScreen::rebuild()
{
    m_switches.clear();
    m_sectionTitles.clear();
    m_soundCard = nullptr;
    if (m_content) {
        m_body->removeWidget(m_content);
        m_content->deleteLater();
    }
    if (m_loading) {
        auto *spinner = new QProgressBar(this);
        spinner->setObjectName(u"PushSettingsLoading"_s);
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setMaximumWidth(160);
        auto *box = new QWidget(this);
        auto *centre = new QVBoxLayout(box);
        centre->addStretch();
        centre->addWidget(spinner, 0, Qt::AlignHCenter);
        centre->addStretch();
        m_content = box;
    } else if (m_error) {
        auto *label = pushSettingsLabel(*m_error, this, u"color: #C62828; font-size: @fs(15);"_s);
        label->setObjectName(u"PushSettingsError"_s);
        label->setAlignment(Qt::AlignCenter);
        m_content = label;
    } else {
        m_content = buildList();
    }
    m_body->addWidget(m_content);
}

QWidget *PushSettingsScreen::buildList()
{
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(12);

    auto *info = pushSettingsCard(content);
    auto *infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(14, 12, 14, 12);
    auto *infoIcon = new QLabel(info);
    infoIcon->setPixmap(appIcon(u"info"_s, QColor::fromRgba(kPushSettingsAccent)).pixmap(22, 22));
    infoRow->addWidget(infoIcon, 0, Qt::AlignTop);
    infoRow->addWidget(
        pushSettingsLabel(u"כל סוגי ההתראות שהאפליקציה שולחת. אפשר לכבות או להדליק כל אחד בנפרד. התראות אבטחה ובטיחות "
                          u"(OTP, ילד בשער, חירום) אינן ניתנות לכיבוי."_s,
                          info, u"font-size: @fs(13);"_s),
        1);
    list->addWidget(info);

    const bool masterOn = push_settings::isOn(m_prefs, u"push_enabled"_s);
    // Builds one row and registers its switch under the full preference key. The master passes
    // true for enabled so that it can be turned on again; the others pass masterOn and start
    // greyed when it is off.
    const auto switchRow = [this](QWidget *parent, const QString &key, const QString &title, const QString &subtitle,
                                  bool bold, bool enabled) {
        auto *row = new QWidget(parent);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(pushSettingsLabel(
            title, row, bold ? u"font-weight: bold; font-size: @fs(15);"_s : u"font-size: @fs(14);"_s));
        if (!subtitle.isEmpty())
            texts->addWidget(pushSettingsLabel(subtitle, row, u"color: @secondaryText; font-size: @fs(12);"_s));
        line->addLayout(texts, 1);
        auto *toggle = new QCheckBox(row);
        toggle->setObjectName(u"PushSwitch_"_s + key);
        toggle->setAccessibleName(title);
        // Set before the signal is connected below: a new check box is off, so checking it emits
        // toggled, and with the connection already made, building the list would send a save for
        // each preference that is on.
        toggle->setChecked(push_settings::isOn(m_prefs, key));
        toggle->setEnabled(enabled);
        line->addWidget(toggle, 0, Qt::AlignVCenter);
        connect(toggle, &QCheckBox::toggled, this, [this, key](bool on) { save(key, on); });
        m_switches.insert(key, toggle);
        return row;
    };

    auto *master = pushSettingsCard(content);
    auto *masterBox = new QVBoxLayout(master);
    masterBox->setContentsMargins(14, 8, 14, 8);
    masterBox->addWidget(switchRow(master, u"push_enabled"_s, u"כל ההתראות"_s,
                                   u"כיבוי כללי — חוסם הכל חוץ מהתראות הכרחיות לבטיחות."_s, true, true));
    list->addWidget(master);

    m_soundCard = new QPushButton(content);
    m_soundCard->setObjectName(u"PushSoundCard"_s);
    m_soundCard->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_soundCard,
                       u"QPushButton#PushSoundCard { background: white; border: 1px solid @border;"
                       " border-radius: 12px; text-align: @leading; padding: 0; }"_s);
    auto *soundRow = new QHBoxLayout(m_soundCard);
    soundRow->setContentsMargins(14, 12, 14, 12);
    auto *soundTexts = new QVBoxLayout;
    soundTexts->addWidget(
        pushSettingsLabel(u"צליל התראות"_s, m_soundCard, u"font-weight: bold; font-size: @fs(15);"_s));
    soundTexts->addWidget(pushSettingsLabel(u"בחירת הצליל שמושמע בקבלת התראה. התראות חירום משתמשות בצליל מובחן."_s,
                                            m_soundCard, u"color: @secondaryText; font-size: @fs(12);"_s));
    soundRow->addLayout(soundTexts, 1);
    auto *arrow = new QLabel(m_soundCard);
    arrow->setPixmap(appIcon(u"arrow_back"_s, QColor::fromRgba(kPushSettingsAccent)).pixmap(20, 20));
    soundRow->addWidget(arrow);
    // Mouse events pass through the labels to the button, so a click on the text or the arrow
    // counts as a click on the card. This has to follow the creation of the labels, since only
    // those present are found.
    for (QLabel *label : m_soundCard->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button sizes itself by its own text and icon, and it has neither here, so the height
    // has to come from the layout placed inside it.
    m_soundCard->setMinimumHeight(soundRow->sizeHint().height());
    connect(m_soundCard, &QPushButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->push(new PushSoundSettingsScreen(m_auth), RouteSettings(u"/push-sound-settings"_s));
    });
    list->addWidget(m_soundCard);

    for (const push_settings::Section &section : push_settings::sectionsForRole(managerLike())) {
        auto *card = pushSettingsCard(content);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(14, 12, 14, 8);
        column->setSpacing(2);
        auto *header = new QHBoxLayout;
        auto *icon = new QLabel(card);
        icon->setPixmap(appIcon(section.icon, QColor::fromRgba(kPushSettingsAccent)).pixmap(22, 22));
        header->addWidget(icon);
        auto *title = pushSettingsLabel(section.title, card, u"font-weight: bold; font-size: @fs(16);"_s);
        title->setObjectName(u"PushSectionTitle"_s);
        m_sectionTitles.append(title);
        header->addWidget(title, 1);
        column->addLayout(header);
        auto *divider = new QFrame(card);
        divider->setFrameShape(QFrame::HLine);
        divider->setObjectName(u"PushSectionDivider"_s);
        AppTheme::setStyle(divider, u"color: @border;"_s);
        column->addWidget(divider);
        // Catalog keys lack the prefix that the preference map uses: an item key of arrival
        // becomes push_arrival in m_prefs and m_switches.
        for (const push_settings::Item &item : section.items) {
            if (!item.mandatory) {
                column->addWidget(
                    switchRow(card, u"push_"_s + item.key, item.label, item.description, false, masterOn));
                continue;
            }
            // A mandatory kind gets a chip in place of the switch. It isn't entered in m_switches,
            // so the master doesn't grey it and the row offers nothing to change.
            auto *row = new QWidget(card);
            row->setObjectName(u"PushMandatory_"_s + item.key);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 4, 0, 4);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(pushSettingsLabel(item.label, row, u"font-size: @fs(14);"_s));
            if (!item.description.isEmpty())
                texts->addWidget(
                    pushSettingsLabel(item.description, row, u"color: @secondaryText; font-size: @fs(12);"_s));
            line->addLayout(texts, 1);
            auto *chip = new QLabel(u"הכרחי"_s, row);
            chip->setObjectName(u"PushMandatoryChip"_s);
            const QColor accent = QColor::fromRgba(kPushSettingsAccent);
            // The accent's parts fill the placeholders in order: %1 is #7c9eb2 for the text, %2 to
            // %4 are 124, 158 and 178 for the background, whose alpha of 31 out of 255 is about 12
            // percent.
            AppTheme::setStyle(chip,
                               u"QLabel { color: %1; background: rgba(%2, %3, %4, 31); font-weight: bold;"
                               " font-size: @fs(11); border-radius: 8px; padding: 2px 8px; }"_s.arg(accent.name())
                                   .arg(accent.red())
                                   .arg(accent.green())
                                   .arg(accent.blue()));
            line->addWidget(chip, 0, Qt::AlignVCenter);
            column->addWidget(row);
        }
        list->addWidget(card);
    }

    auto *footnote =
        pushSettingsLabel(u"שינוי חל מיידית. הגדרות אלה נשמרות לכל המכשירים שלך באותו תפקיד (הורה / עובד / מנהל)."_s,
                          content, u"color: %1; font-size: @fs(12);"_s.arg(QColor::fromRgba(kPushFootnoteGrey).name()));
    footnote->setObjectName(u"PushSettingsFootnote"_s);
    list->addWidget(footnote);
    list->addStretch();
    // The scroll area becomes the owner of the content, which had no parent until now. The
    // content's layout has to be in place before this call.
    scroll->setWidget(content);
    return scroll;
}

} // namespace nuvela

#include "moc_push_settings_screen.cpp"
