/*
 * Builds one settings card for a birthday message track: switch, send time, shortcode chips,
 * template, e-mail box and preview, with a days row for the celebration kind. The kind picks the
 * texts, line limits, default time and chips. setTrack() fills the card and track() reads it back;
 * the time and days live in members, the rest in the widgets themselves. Changes by the user or by
 * setTrack() end in the edited signal, on which the owner of the card is expected to compute a new
 * text for setPreview(). refreshTexts() brings the labels in line with the members and must follow
 * a change to them.
 */
#include "screens/owner/children/birthday_track_card.h"

#include "theme/theme.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/page/biometric_views.h"
#include "widgets/pickers/time_picker_dialog.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using Kind = BirthdayTrackCard::Kind;
namespace rules = birthday_reminders;

// textsFor() fills this by position, so a field added or moved here must be moved in all three of
// its return lists. An empty pushSubtitle means no line under the push box.
struct KindTexts {
    QString objectName;
    QString switchTitle;
    QString timeRow;
    QString chipsHeading;
    QString templateLabel;
    int minLines;
    int maxLines;
    QString pushSubtitle;
    QString previewHeading;
};

// The staff texts stand after the switch, not in its case, so that the function returns a value on
// every path.
KindTexts textsFor(Kind kind)
{
    switch (kind) {
    case Kind::greeting:
        return {u"BirthdayGreetingCard"_s,
                u"שליחה אוטומטית ביום ההולדת"_s,
                u"שעת שליחה (מקומית)"_s,
                u"שורטקודים (לחיצה מוסיפה לטקסט):"_s,
                u"מלל ההודעה (ריק = ברירת מחדל מהמערכת)"_s,
                4,
                8,
                u"תמיד פעיל — כמו באתר"_s,
                u"דוגמה לתצוגה (ילד ראשון ברשימה):"_s};
    case Kind::celebration:
        return {u"BirthdayCelebrationCard"_s,
                u"תזכורת לפני חגיגה (מסלול נפרד)"_s,
                u"שעת שליחה ביום התזכורת"_s,
                u"שורטקודים (לחיצה מוסיפה לטקסט):"_s,
                u"מלל תזכורת חגיגה (ריק = ברירת מחדל)"_s,
                3,
                6,
                u"תמיד פעיל"_s,
                u"דוגמה (ילד ראשון):"_s};
    case Kind::staff:
        break;
    }
    return {u"StaffBirthdayCard"_s,
            u"תזכורת / ברכה לצוות ביום ההולדת"_s,
            u"שעת שליחה (מקומית)"_s,
            u"שורטקודים לצוות:"_s,
            u"מלל הברכה (ריק = ברירת מחדל מהשרת)"_s,
            4,
            8,
            QString(),
            u"דוגמה (שמות לדוגמה):"_s};
}

QWidget *trackDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(line, u"color: @divider;"_s);
    return line;
}

// A switch or check box with its title, and a small grey line under it.
QWidget *titledRow(QWidget *control, const QString &subtitle, QLabel **subtitleLabel, QWidget *parent)
{
    // The control may come with another parent; adding it to this row's layout makes the row its
    // parent.
    auto *row = new QWidget(parent);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::xxs);
    column->addWidget(control);
    QLabel *line = layouts::wrappedLabel(subtitle, u"color: @secondaryText; font-size: @fs(13);"_s, row);
    // Visibility is decided once, from the first text. A label that starts empty stays hidden even
    // if text is set later, unless the caller shows it.
    line->setVisible(!subtitle.isEmpty());
    column->addWidget(line);
    // Callers that never change the line pass null, as the push row does.
    if (subtitleLabel)
        *subtitleLabel = line;
    return row;
}

} // namespace

BirthdayTrackCard::BirthdayTrackCard(Kind kind, QWidget *parent) : CardFrame(parent), m_kind(kind)
{
    const KindTexts texts = textsFor(kind);
    setObjectName(texts.objectName);
    // Start values shown until setTrack() brings the stored time: 08:00 for the celebration card,
    // 06:30 for the other two.
    m_time = kind == Kind::celebration ? QTime(8, 0) : QTime(6, 30);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::s);

    // The switch and its subtitle.
    m_enabled = new QCheckBox(texts.switchTitle, this);
    m_enabled->setObjectName(u"BirthdayTrackSwitch"_s);
    AppTheme::setSwitchLook(m_enabled);
    AppTheme::setStyle(m_enabled, u"QCheckBox { font-weight: 600; font-size: @fs(15); color: @text; }"_s);
    // toggled also fires when code changes the box, not just on a tap, which is why setTrack()
    // blocks it.
    connect(m_enabled, &QCheckBox::toggled, this, [this] { Q_EMIT edited(); });
    // The single space keeps the subtitle label visible, since titledRow() hides an empty one;
    // refreshTexts() puts in the real text at the end of the constructor.
    column->addWidget(titledRow(m_enabled, u" "_s, &m_subtitle, this));

    // The days before the celebration.
    if (kind == Kind::celebration) {
        // These widgets are made for the celebration kind alone, so other code may touch them only
        // in that case, as refreshTexts() does.
        auto *days = new QWidget(this);
        days->setObjectName(u"BirthdayDaysRow"_s);
        auto *line = new QHBoxLayout(days);
        line->setContentsMargins(0, 0, 0, 0);
        auto *labels = new QVBoxLayout;
        labels->setSpacing(0);
        labels->addWidget(
            layouts::wrappedLabel(u"ימים לפני יום ההולדת"_s, u"color: @text; font-size: @fs(14);"_s, days));
        // The range shown here has to match the limits in setTrack(), stepDays() and
        // refreshTexts().
        QLabel *range = layouts::wrappedLabel(u"1–30"_s, u"color: @secondaryText; font-size: @fs(12);"_s, days);
        biometric_views::alignToStart(range);
        labels->addWidget(range);
        line->addLayout(labels, 1);
        m_decrease = new QToolButton(days);
        m_decrease->setObjectName(u"BirthdayDaysDecrease"_s);
        m_decrease->setText(u"−"_s);
        m_decrease->setAccessibleName(u"פחות יום"_s);
        m_daysLabel = new QLabel(days);
        m_daysLabel->setObjectName(u"BirthdayDaysValue"_s);
        m_daysLabel->setAlignment(Qt::AlignCenter);
        m_daysLabel->setMinimumWidth(AppTheme::scaledPx(32));
        AppTheme::setStyle(m_daysLabel, u"font-weight: 600; font-size: @fs(16); color: @text;"_s);
        m_increase = new QToolButton(days);
        m_increase->setObjectName(u"BirthdayDaysIncrease"_s);
        m_increase->setText(u"+"_s);
        m_increase->setAccessibleName(u"עוד יום"_s);
        for (QToolButton *button : {m_decrease, m_increase})
            AppTheme::setStyle(button,
                               u"QToolButton { font-size: @fs(18); font-weight: 600; color: @main;"
                               u" min-width: 32px; min-height: 32px; }"
                               u" QToolButton:disabled { color: @disabledText; }"_s);
        line->addWidget(m_decrease);
        line->addWidget(m_daysLabel);
        line->addWidget(m_increase);
        connect(m_decrease, &QToolButton::clicked, this, [this] { stepDays(-1); });
        connect(m_increase, &QToolButton::clicked, this, [this] { stepDays(1); });
        column->addWidget(days);
    }

    // The send time; a tap opens the 24-hour picker.
    m_timeRow = new QPushButton(this);
    m_timeRow->setObjectName(u"BirthdaySendTimeRow"_s);
    m_timeRow->setCursor(Qt::PointingHandCursor);
    // The button has no text of its own, its words being child labels, so a screen reader needs
    // this name.
    m_timeRow->setAccessibleName(texts.timeRow);
    AppTheme::setStyle(m_timeRow,
                       u"QPushButton#BirthdaySendTimeRow { background: @cardTint; border-radius: 12px;"
                       u" padding: 0; border: none; min-height: 44px; }"
                       u" QPushButton#BirthdaySendTimeRow:disabled { background: @divider; }"_s);
    auto *timeLine = new QHBoxLayout(m_timeRow);
    timeLine->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    auto *clock = new QLabel(m_timeRow);
    clock->setPixmap(appIcon(u"clock"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(20, 20));
    timeLine->addWidget(clock);
    auto *timeTitle = new QLabel(texts.timeRow, m_timeRow);
    AppTheme::setStyle(timeTitle, u"color: @text; font-size: @fs(14); background: transparent;"_s);
    timeLine->addWidget(timeTitle, 1);
    m_timeLabel = new QLabel(m_timeRow);
    m_timeLabel->setObjectName(u"BirthdaySendTime"_s);
    AppTheme::setStyle(m_timeLabel, u"color: @main; font-weight: 600; font-size: @fs(16); background: transparent;"_s);
    timeLine->addWidget(m_timeLabel);
    // Lets taps on the icon and the labels pass through to the button below them. It must come
    // after the last label is added, since it covers just those that exist now.
    for (QLabel *label : m_timeRow->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_timeRow, &QPushButton::clicked, this, [this] { pickSendTime(); });
    column->addWidget(m_timeRow);

    column->addWidget(trackDivider(this));

    // The shortcode chips.
    column->addWidget(
        layouts::wrappedLabel(texts.chipsHeading, u"color: @text; font-weight: 600; font-size: @fs(13);"_s, this));
    auto *chipBox = new QWidget(this);
    auto *flow = new FlowLayout(chipBox, AppTheme::Space::xs);
    flow->setContentsMargins(0, 0, 0, 0);
    const bool staffChips = kind == Kind::staff;
    // Staff cards offer their own set of codes; the greeting and celebration cards share the
    // children's set.
    for (const rules::Shortcode &code : staffChips ? rules::staffShortcodes() : rules::childShortcodes()) {
        auto *chip = new QPushButton(code.label, chipBox);
        chip->setObjectName(u"BirthdayShortcodeChip"_s);
        chip->setProperty("shortcode", code.code);
        // Without focus of its own, a tapped chip leaves the keyboard in the editor, so the owner
        // can type on right after the inserted code.
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setCursor(Qt::PointingHandCursor);
        if (!staffChips)
            chip->setToolTip(code.code);
        AppTheme::setStyle(chip,
                           u"QPushButton { background: @mainTint; color: @mainDeep; border: 1px solid @border;"
                           u" border-radius: 14px; padding: 4px 10px; font-size: @fs(12); font-weight: 500; }"
                           u" QPushButton:hover:!disabled { background: @chipSelected; }"
                           u" QPushButton:disabled { background: @divider; color: @disabledText; }"_s);
        // A copy for the lambda, because code refers to a list element of this loop and may not
        // outlive it.
        const QString inserted = code.code;
        connect(chip, &QPushButton::clicked, this, [this, inserted] { insertShortcode(inserted); });
        flow->addWidget(chip);
        // Kept so that setSaving() can turn the chips off and on.
        m_chips.append(chip);
    }
    column->addWidget(chipBox);

    // The template.
    column->addWidget(
        layouts::wrappedLabel(texts.templateLabel, u"color: @secondaryText; font-size: @fs(13);"_s, this));
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(u"BirthdayTemplateEditor"_s);
    m_editor->setAccessibleName(texts.templateLabel);
    // Tab leaves the editor for the next control instead of adding a tab character to the
    // template.
    m_editor->setTabChangesFocus(true);
    // Between its fewest and most lines, growing with the text.
    const int line = QFontMetrics(AppTheme::font(16, QFont::Normal)).lineSpacing();
    const int minLines = texts.minLines;
    const int maxLines = texts.maxLines;
    // The document layout of a QPlainTextEdit gives its height in lines, not pixels. With limits 4
    // and 8 and a line spacing of 20, two lines count as 4 and give 4 * 20 + 28 = 108 pixels,
    // while eleven count as 8 and give 188.
    auto fit = [this, line, minLines, maxLines] {
        const int lines = int(m_editor->document()->documentLayout()->documentSize().height());
        m_editor->setFixedHeight(std::clamp(lines, minLines, maxLines) * line + 28);
    };
    // Sets the height once by hand, as the signal below comes only with a later change of size.
    fit();
    // This signal comes from the document's layout, not from the editor, so the height still
    // follows the text when setTrack() has the editor's own signals blocked.
    connect(m_editor->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, fit);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT edited(); });
    column->addWidget(m_editor);

    // Push is always on; e-mail besides it.
    auto *push = new QCheckBox(u"פוש לאפליקציה (ברירת מחדל)"_s, this);
    // This box is only shown: it stays checked and disabled, no member keeps it, and track() does
    // not report it.
    push->setObjectName(u"BirthdayPushRow"_s);
    push->setChecked(true);
    push->setEnabled(false);
    column->addWidget(titledRow(push, texts.pushSubtitle, nullptr, this));
    m_email = new QCheckBox(u"גם מייל"_s, this);
    m_email->setObjectName(u"BirthdayEmailBox"_s);
    connect(m_email, &QCheckBox::toggled, this, [this] { Q_EMIT edited(); });
    column->addWidget(m_email);

    // The preview.
    column->addWidget(
        layouts::wrappedLabel(texts.previewHeading, u"color: @text; font-weight: 600; font-size: @fs(13);"_s, this));
    m_preview = layouts::wrappedLabel(QString(),
                                      u"color: @text; font-size: @fs(13); background: @page;"
                                      u" border: 1px solid @border; border-radius: 10px; padding: 10px;"_s,
                                      this);
    m_preview->setObjectName(u"BirthdayPreview"_s);
    // The preview holds typed text and names. As plain text, something like <b> is shown as
    // written instead of being taken for formatting.
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_preview);

    // Comes last because it writes to the subtitle, the time label and, on the celebration card,
    // the day widgets, which must all exist by now.
    refreshTexts();
}

void BirthdayTrackCard::setTrack(const rules::Track &track, int daysBefore)
{
    {
        // Blocks the three widgets while they are filled, so that listeners don't read a card
        // holding half old and half new values. The blockers end with this scope, and one edited
        // signal follows below.
        const QSignalBlocker blockSwitch(m_enabled);
        const QSignalBlocker blockEmail(m_email);
        const QSignalBlocker blockEditor(m_editor);
        m_enabled->setChecked(track.enabled);
        m_email->setChecked(track.email);
        m_editor->setPlainText(track.messageTemplate);
        // A shortcode tapped before the caret is placed goes at the end.
        m_editor->moveCursor(QTextCursor::End);
    }
    m_time = track.sendTime;
    // A count outside the range is pulled to the nearest limit: 0 becomes 1 and 45 becomes 30. The
    // other kinds store it too, but do not show it.
    m_days = std::clamp(daysBefore, 1, 30);
    refreshTexts();
    // The card's own signals were not blocked, so this reaches the listeners once everything is in
    // place.
    Q_EMIT edited();
}

// Filled by position: switch, time, template, e-mail. The template is returned exactly as typed,
// so blank text is not trimmed here. The days are not part of a track and are read through
// daysBefore().
rules::Track BirthdayTrackCard::track() const
{
    return {m_enabled->isChecked(), m_time, m_editor->toPlainText(), m_email->isChecked()};
}

// The day buttons are not switched here: refreshTexts() sets them, because their state depends on
// the limits as well as on m_saving. Enabling them directly could offer a step below 1 or above
// 30.
void BirthdayTrackCard::setSaving(bool saving)
{
    m_saving = saving;
    m_enabled->setEnabled(!saving);
    m_timeRow->setEnabled(!saving);
    m_email->setEnabled(!saving);
    for (QPushButton *chip : std::as_const(m_chips))
        chip->setEnabled(!saving);
    refreshTexts();
}

void BirthdayTrackCard::setPreview(const QString &text)
{
    m_preview->setText(text);
}

// Inserts at the caret and replaces any selected text. textCursor() returns a copy, so the cursor
// is set back to leave the caret behind the new code. The text change emits edited through the
// editor's own signal.
void BirthdayTrackCard::insertShortcode(const QString &code)
{
    QTextCursor cursor = m_editor->textCursor();
    cursor.insertText(code);
    m_editor->setTextCursor(cursor);
}

// Opens the picker at the current time and waits for it. If it closes without a choice, the time
// stays and no edited signal is sent.
QCoro::Task<> BirthdayTrackCard::pickSendTime()
{
    const QPointer<BirthdayTrackCard> self(this);
    const std::optional<QTime> picked = co_await TimePickerDialog::pick(this, m_time);
    // The card may have been destroyed while the picker was open, so self is checked before m_time
    // is written.
    if (!self || !picked)
        co_return;
    m_time = *picked;
    refreshTexts();
    Q_EMIT edited();
}

// Called with -1 or 1 by the day buttons. The clamp holds the limits by itself, whatever the
// buttons' state: 30 plus 1 stays 30.
void BirthdayTrackCard::stepDays(int by)
{
    m_days = std::clamp(m_days + by, 1, 30);
    refreshTexts();
    Q_EMIT edited();
}

// Writes the labels from m_time, m_days and m_saving and emits nothing, so setSaving() can call it
// without the change passing for an edit.
void BirthdayTrackCard::refreshTexts()
{
    const QString time = rules::timeLabel(m_time);
    m_timeLabel->setText(time);
    switch (m_kind) {
    case Kind::greeting:
        m_subtitle->setText(u"אחרי השעה "_s + time + u" (שעון ישראל), כמו בהגדרות באתר"_s);
        break;
    case Kind::celebration:
        m_subtitle->setText(u"נשלח פעם אחת — "_s + QString::number(m_days) + u" ימים לפני יום ההולדת, אחרי "_s + time);
        m_daysLabel->setText(QString::number(m_days));
        // At 1 day the minus button is off and at 30 the plus button; during a save both are off.
        // With 7 days and no save running, both are on.
        m_decrease->setEnabled(!m_saving && m_days > 1);
        m_increase->setEnabled(!m_saving && m_days < 30);
        break;
    case Kind::staff:
        m_subtitle->setText(u"נשלחת ביום ההולדת לאחר השעה "_s + time + u" — כמו בטופס באתר"_s);
        break;
    }
}

} // namespace nuvela

#include "moc_birthday_track_card.cpp"
