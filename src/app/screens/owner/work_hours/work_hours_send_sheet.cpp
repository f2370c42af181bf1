/*
 * Builds the sheet, keeps the state of its channels and turns the final state into an answer. The
 * on/off flags, keyed by channel, are the source of truth, and each chip is painted from them. The
 * first showing starts one load of preferences, whose reply replaces the flags and repaints the
 * chips. Submitting reads the flags and the two copy fields and closes the sheet with a map, which
 * choiceOf turns back into a typed choice for the caller.
 */
#include "screens/owner/work_hours/work_hours_send_sheet.h"

#include "services/shell/ui_bridge.h"
#include "services/work_hours/work_hours_actions.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/attendance/work_hours_record_blocks.h"
#include "widgets/base/expansion_card.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labelled_field.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

using work_hours_ui::withAlpha;

WorkHoursSendSheet::WorkHoursSendSheet(PreferencesLoader loader, QWidget *parent)
    : BottomSheet(0.0, parent),
      m_loader(std::move(loader))
{
    setObjectName(u"WorkHoursSendSheet"_s);
    AppTheme::setStyle(panel(),
                       u"#BottomSheetPanel { background: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0,"
                       " stop: 0 @sendSheetTop, stop: 1 @sendSheetBottom); border-top-left-radius: 20px;"
                       " border-top-right-radius: 20px; }"_s);
    panel()->layout()->setContentsMargins(AppTheme::Space::xl, AppTheme::Space::s, AppTheme::Space::xl,
                                          AppTheme::Space::xxl);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(AppTheme::Space::s);
    auto *mark = new QLabel(u"📨"_s, panel());
    AppTheme::setStyle(mark, u"font-size: @fs(24);"_s);
    titleRow->addWidget(mark);
    auto *title = new QLabel(u"שליחת דוח לחתימת העובד"_s, panel());
    title->setObjectName(u"WorkHoursSendTitle"_s);
    title->setWordWrap(true);
    AppTheme::setStyle(title, u"color: @sendSheetTitle; font-size: @fs(17); font-weight: 700;"_s);
    titleRow->addWidget(title, 1);
    content()->addLayout(titleRow);

    auto *explanation = new QLabel(u"בחר ערוצי שליחה (ברירת המחדל לפי הגדרות ערוצי המעון). ניתן להוסיף כתובת מייל"
                                   " או טלפון נוספים לעותק."_s,
                                   panel());
    explanation->setWordWrap(true);
    AppTheme::setStyle(explanation, u"color: @channelBlue; font-size: @fs(12);"_s);
    content()->addWidget(explanation);

    auto *chips = new QWidget(panel());
    auto *flow = new FlowLayout(chips, AppTheme::Space::s);
    for (const work_hours::SendChannel &channel : work_hours::sendChannels()) {
        auto *chip = new QPushButton(channel.label, chips);
        chip->setObjectName(u"SendChannelChip_"_s + channel.key);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setAccessibleName(channel.label);
        m_chips.insert(channel.key, chip);
        // The chip and its flag must both be stored before paintChip runs below: it returns early
        // for a key without a chip, and a missing flag reads as off.
        m_flags.insert(channel.key, true);
        // A checkable button toggles itself before clicked arrives. The handler flips the flag
        // separately and paintChip sets the check mark from it, so a chip that was on ends with
        // the flag false and the button unchecked. The key is captured by value because the loop's
        // reference does not outlive the loop.
        connect(chip, &QPushButton::clicked, this, [this, key = channel.key] {
            m_flags[key] = !m_flags.value(key);
            paintChip(key);
        });
        flow->addWidget(chip);
        paintChip(channel.key);
    }
    content()->addWidget(chips);

    m_copyPanel = new ExpansionCard(u"📤 שליחת עותק לכתובת חלופית (לא חובה)"_s, panel());
    m_copyPanel->setObjectName(u"SendCopyPanel"_s);
    AppTheme::setStyle(m_copyPanel,
                       u"#SendCopyPanel { background: %1; border: none; border-radius: 10px; }"_s.arg(
                           withAlpha(QColor::fromRgba(AppTheme::kSurface), 0.5)));
    AppTheme::setStyle(m_copyPanel->titleLabel(), u"color: @channelBlue; font-size: @fs(13); font-weight: 600;"_s);
    m_email = new QLineEdit;
    m_email->setObjectName(u"SendCopyEmail"_s);
    m_email->setPlaceholderText(u"name@example.com"_s);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    setDirection(m_email, Direction::digits);
    m_copyPanel->body()->addWidget(labelledField(u"מייל נוסף"_s, m_email, m_copyPanel));
    m_phone = new QLineEdit;
    m_phone->setObjectName(u"SendCopyPhone"_s);
    m_phone->setPlaceholderText(u"0501234567"_s);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    setDirection(m_phone, Direction::digits);
    m_copyPanel->body()->addWidget(labelledField(u"טלפון נוסף (SMS)"_s, m_phone, m_copyPanel));
    // The panel grows when it opens; the sheet takes its new height.
    connect(m_copyPanel, &ExpansionCard::expandedChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { replace(); }); });
    content()->addWidget(m_copyPanel);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(AppTheme::Space::m);
    m_cancel = new QPushButton(u"ביטול"_s, panel());
    m_cancel->setObjectName(u"SendCancel"_s);
    m_cancel->setProperty("buttonStyle", u"outlined"_s);
    // Cancelling passes no choice; submit() is the path that closes with the map.
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(); });
    buttons->addWidget(m_cancel, 1);
    m_send = new QPushButton(u"שלח לעובד"_s, panel());
    m_send->setObjectName(u"SendToEmployee"_s);
    AppTheme::setStyle(m_send, u"QPushButton { background: @sendSheetTitle; font-weight: 700; }"_s);
    connect(m_send, &QPushButton::clicked, this, [this] { submit(); });
    // The stretch of 2 against 1 gives the send button about two thirds of the row.
    buttons->addWidget(m_send, 2);
    content()->addLayout(buttons);
}

// Only a QVariantMap counts as a choice, so the invalid QVariant of a dismissed sheet gives
// nullopt. The keys must match those written in submit(); a missing one reads as an empty list or
// string.
std::optional<WorkHoursSendSheet::Choice> WorkHoursSendSheet::choiceOf(const QVariant &answer)
{
    if (answer.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = answer.toMap();
    return Choice{map.value(u"channels"_s).toStringList(), map.value(u"email"_s).toString(),
                  map.value(u"phone"_s).toString()};
}

void WorkHoursSendSheet::showEvent(QShowEvent *event)
{
    BottomSheet::showEvent(event);
    // A widget can receive several show events. Without the flag, a later one would load again and
    // overwrite the channels the user has picked since. With no loader there is nothing to ask
    // for, and preferencesRequested() stays false.
    if (m_requested || !m_loader)
        return;
    m_requested = true;
    loadPreferences();
}

QCoro::Task<> WorkHoursSendSheet::loadPreferences()
{
    // The task is started from showEvent and nobody awaits it, so the sheet may be destroyed while
    // the request runs. The guarded pointer notices that.
    const QPointer<WorkHoursSendSheet> self(this);
    std::optional<QJsonObject> preferences;
    try {
        preferences = co_await m_loader();
    } catch (...) {
        // Without the preferences every channel stays on.
    }
    // This test has to come before any use of a member after the wait. A failed load also ends
    // here, with the flags untouched.
    if (!self || !preferences)
        co_return;
    // The daycare's choice replaces what was tapped meanwhile.
    m_flags = work_hours::channelDefaults(*preferences);
    // The whole map was replaced, so every chip is repainted. A channel absent from the new map
    // reads as false and is shown as off.
    for (const work_hours::SendChannel &channel : work_hours::sendChannels())
        paintChip(channel.key);
}

// Brings one chip in line with its flag: check mark, icon and colours. Whatever changes a flag has
// to call this afterwards, since nothing else updates the look.
void WorkHoursSendSheet::paintChip(const QString &key)
{
    QPushButton *chip = m_chips.value(key);
    if (!chip)
        return;
    const auto &channels = work_hours::sendChannels();
    const auto it = std::find_if(channels.begin(), channels.end(),
                                 [&key](const work_hours::SendChannel &c) { return c.key == key; });
    // No end test is needed on the iterator: the chips were created from the same channel list, so
    // a key that has a chip is found in it.
    const QColor color = work_hours_ui::tokenColor(it->color);
    const bool on = m_flags.value(key);
    chip->setChecked(on);
    QColor offGlyph(Qt::black);
    offGlyph.setAlphaF(0.54f);
    const int size = AppTheme::scaledPx(18);
    chip->setIconSize(QSize(size, size));
    chip->setIcon(on ? appIcon(u"tick_circle"_s, color) : appIcon(it->icon, offGlyph));
    const QString style = on ? u"QPushButton { background: %1; color: @text; border: 1px solid %2; border-radius: 16px;"
                               " padding: 6px 12px; font-weight: 700; }"_s.arg(withAlpha(color, 0.15), color.name())
                             : u"QPushButton { background: @surface; color: @text; border: 1px solid @channelOff;"
                               " border-radius: 16px; padding: 6px 12px; font-weight: 500; }"_s;
    AppTheme::setStyle(chip, style);
}

void WorkHoursSendSheet::submit()
{
    const QStringList channels = work_hours::chosenChannels(m_flags);
    // With every channel off the sheet stays open and shows a message, so an answer that carries a
    // choice names at least one channel.
    if (channels.isEmpty()) {
        if (UiBridge *bridge = UiBridge::instance())
            bridge->showSnackBar(u"נא לבחור לפחות ערוץ אחד"_s, SnackKind::failure);
        return;
    }
    // Both copy fields are trimmed, so one holding only spaces arrives as an empty string. They
    // are read even when the copy panel is collapsed.
    finish(QVariantMap{
        {u"channels"_s, channels}, {u"email"_s, m_email->text().trimmed()}, {u"phone"_s, m_phone->text().trimmed()}});
}

// Makes the sheet lay itself out again by sending itself a resize event whose old and new sizes
// are equal. The event can live on the stack because sendEvent delivers it before returning. The
// caller goes through a zero timer, so this runs from the event loop after the panel's signal has
// been handled.
void WorkHoursSendSheet::replace()
{
    QResizeEvent event(size(), size());
    QCoreApplication::sendEvent(this, &event);
}

} // namespace nuvela

#include "moc_work_hours_send_sheet.cpp"
