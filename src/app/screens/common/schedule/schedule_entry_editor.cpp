/*
 * Builds the modal form for one schedule segment, either filled from an existing entry's JSON or
 * blank for a new one. The two times and the activity type live in members, while the title,
 * description and guidance stay in their widgets until saving. Changes to a time or to the saving
 * flag are followed by refresh(), which copies that state to the tiles and buttons. save() checks
 * the input, sends one request and closes the card with finish(true) only when the reply confirms
 * it; a failed save leaves the form open with its input.
 */
#include "screens/common/schedule/schedule_entry_editor.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/calendars/daily_schedule_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/pickers/time_picker_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace ds = daily_schedule;

namespace {

QLabel *entryFieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(13);"_s);
    return label;
}

// Builds a text box sized to show about `lines` rows: with a line spacing of 17 pixels, two lines
// give 2 * 17 + 18 = 52. The height is fixed, so longer text scrolls inside the box.
QPlainTextEdit *linesField(int lines, const QString &name, const QString &text, QWidget *parent)
{
    auto *field = new QPlainTextEdit(text, parent);
    field->setObjectName(name);
    field->setFixedHeight(lines * field->fontMetrics().lineSpacing() + 18);
    AppTheme::setStyle(field, u"QPlainTextEdit { border: 1px solid @border; border-radius: 8px; padding: 4px; }"_s);
    return field;
}

} // namespace

ScheduleEntryEditor::ScheduleEntryEditor(AuthProvider *auth, std::optional<QJsonObject> entry,
                                         std::optional<QString> scheduleDate, std::optional<qint64> classId,
                                         QWidget *parent)
    : DismissibleModalCard(entry ? u"עריכת פלח"_s : u"פלח חדש"_s, QString(), parent),
      m_auth(auth),
      m_entry(entry.value_or(QJsonObject())),
      m_scheduleDate(std::move(scheduleDate)),
      m_classId(classId)
{
    setObjectName(u"ScheduleEntryEditor"_s);
    setDirection(this, Direction::rightToLeft);
    box()->setMaximumWidth(480);
    if (entry) {
        m_start = ds::leadingTime(m_entry.value(u"start_time"_s));
        m_end = ds::leadingTime(m_entry.value(u"end_time"_s));
        const QString type = ds::textOf(m_entry.value(u"activity_type"_s));
        // Only a missing or null type becomes "custom". Any other value is kept as textOf() reads
        // it, even if the list of types doesn't have it.
        m_activityType =
            m_entry.contains(u"activity_type"_s) && !m_entry.value(u"activity_type"_s).isNull() ? type : u"custom"_s;
    }

    auto *scroll = new QScrollArea(box());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent because scroll->setWidget() takes ownership of it further down.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *tiles = new QHBoxLayout;
    // The tiles start without text; the refresh() that ends the constructor fills them in.
    const auto tile = [page](const QString &name) {
        auto *button = new QPushButton(page);
        button->setObjectName(name);
        button->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(button,
                           u"QPushButton { background: @cardTint; color: @heading; border: 1px solid @border;"
                           u" border-radius: 10px; padding: 8px; font-size: @fs(14); text-align: center; }"_s);
        return button;
    };
    m_startTile = tile(u"ScheduleEditorStart"_s);
    m_endTile = tile(u"ScheduleEditorEnd"_s);
    // The task returned by pickTime() is dropped here and the coroutine runs on by itself, so it
    // has to guard against the editor being gone when it resumes.
    connect(m_startTile, &QPushButton::clicked, this, [this] { pickTime(true); });
    connect(m_endTile, &QPushButton::clicked, this, [this] { pickTime(false); });
    tiles->addWidget(m_startTile, 1);
    tiles->addWidget(m_endTile, 1);
    column->addLayout(tiles);

    column->addWidget(entryFieldLabel(u"כותרת"_s, page));
    m_title = new QLineEdit(ds::textOf(m_entry.value(u"title"_s)), page);
    m_title->setObjectName(u"ScheduleEditorTitle"_s);
    // The limit counts UTF-16 units, as does the counter below, and must match the "/150" written
    // there. A longer text already in the field is cut to it.
    m_title->setMaxLength(150);
    m_title->setAccessibleName(u"כותרת"_s);
    AppTheme::setStyle(m_title, u"QLineEdit { border: 1px solid @border; border-radius: 8px; padding: 6px; }"_s);
    column->addWidget(m_title);
    auto *counter = new QLabel(page);
    counter->setObjectName(u"ScheduleEditorTitleCounter"_s);
    counter->setAlignment(Qt::AlignTrailing);
    AppTheme::setStyle(counter, u"color: @secondaryText; font-size: @fs(11);"_s);
    const auto count = [this, counter] { counter->setText(QString::number(m_title->text().size()) + u"/150"_s); };
    connect(m_title, &QLineEdit::textChanged, this, count);
    // textChanged doesn't fire for the text given at construction, so the first count is made by
    // hand.
    count();
    column->addWidget(counter);

    column->addWidget(entryFieldLabel(u"סוג פעילות"_s, page));
    m_type = new QComboBox(page);
    m_type->setObjectName(u"ScheduleEditorType"_s);
    for (const ds::ActivityType &type : ds::activityTypes())
        m_type->addItem(type.label, type.key);
    // A type outside the list shows none and is kept unless another is chosen.
    m_type->setCurrentIndex(m_type->findData(m_activityType));
    // activated fires only on a user's choice, not on setCurrentIndex(). That is what keeps an
    // unlisted type, shown as index -1, in m_activityType until someone picks another.
    connect(m_type, &QComboBox::activated, this,
            [this](int index) { m_activityType = m_type->itemData(index).toString(); });
    column->addWidget(m_type);

    column->addWidget(entryFieldLabel(u"תיאור (אופציונלי)"_s, page));
    m_description = linesField(2, u"ScheduleEditorDescription"_s, ds::textOf(m_entry.value(u"description"_s)), page);
    column->addWidget(m_description);
    column->addWidget(entryFieldLabel(u"הנחיות מעבר"_s, page));
    m_guidance = linesField(3, u"ScheduleEditorGuidance"_s, ds::textOf(m_entry.value(u"transition_guidance"_s)), page);
    column->addWidget(m_guidance);
    column->addWidget(entryFieldLabel(u"יוצגו לצוות לפני הפעילות"_s, page));
    // Set once the page has its layout and fields, since a scroll area needs the widget's layout
    // in place before it takes the widget.
    scroll->setWidget(page);
    scroll->setMinimumHeight(360);
    body()->addWidget(scroll);

    m_cancel = new QPushButton(u"ביטול"_s, box());
    m_cancel->setObjectName(u"ScheduleEditorCancel"_s);
    AppTheme::setStyle(m_cancel,
                       u"QPushButton { background: transparent; color: @main; border: none; padding: 8px 14px;"
                       u" font-weight: 600; }"_s);
    m_save = new QPushButton(u"שמירה"_s, box());
    m_save->setObjectName(u"ScheduleEditorSave"_s);
    AppTheme::setStyle(
        m_save,
        u"QPushButton { background: @main; color: white; border: none; border-radius: 8px;"
        u" padding: 8px 18px; font-weight: bold; } QPushButton:disabled { background: @buttonDisabled; }"_s);
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_save);
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    refresh();
}

// Stores the time as given, seconds included, whereas pickTime() cuts its result to whole minutes.
void ScheduleEntryEditor::setStartTime(const QTime &time)
{
    m_start = time;
    refresh();
}

void ScheduleEntryEditor::setEndTime(const QTime &time)
{
    m_end = time;
    refresh();
}

// Has to run after every change of m_start, m_end or m_saving, as nothing else updates these texts
// and enabled states. An unset time shows a placeholder instead of hours and minutes.
void ScheduleEntryEditor::refresh()
{
    const auto shown = [](const std::optional<QTime> &time) { return time ? ds::hhmm(*time) : u"לא נבחר"_s; };
    m_startTile->setText(u"שעת התחלה\n"_s + shown(m_start));
    m_endTile->setText(u"שעת סיום\n"_s + shown(m_end));
    m_cancel->setEnabled(!m_saving);
    m_save->setEnabled(!m_saving);
    m_save->setText(m_saving ? u"…"_s : u"שמירה"_s);
}

QCoro::Task<> ScheduleEntryEditor::pickTime(bool start)
{
    // The dialog is awaited, and the editor may be destroyed meanwhile; this pointer then turns
    // null and no member is touched.
    const QPointer<ScheduleEntryEditor> self(this);
    const std::optional<QTime> current = start ? m_start : m_end;
    // Serves only as the starting value for an unset time: at 09:41:27 the picker opens on 09:41.
    const QTime now = Clock::instance().now().time();
    const std::optional<QTime> picked = co_await TimePickerDialog::pick(
        this, current.value_or(QTime(now.hour(), now.minute())), start ? u"שעת התחלה"_s : u"שעת סיום"_s);
    // A dismissed picker returns no value and leaves the earlier time as it was.
    if (!self || !picked)
        co_return;
    (start ? m_start : m_end) = QTime(picked->hour(), picked->minute());
    refresh();
}

QCoro::Task<> ScheduleEntryEditor::save()
{
    const QPointer<ScheduleEntryEditor> self(this);
    // A second call during a running save returns at once, without emitting saveEnded; the first
    // call reports the end.
    if (m_saving)
        co_return;
    // Trimming is only for this test, so a title of spaces counts as empty, but the text goes to
    // editorSaveBody() untrimmed.
    if (!m_start || !m_end || m_title->text().trimmed().isEmpty()) {
        UiBridge::snack(u"יש למלא שעת התחלה, שעת סיום, וכותרת"_s);
        Q_EMIT saveEnded();
        co_return;
    }
    // Set before the first suspension, so no other save can start while the request is under way.
    m_saving = true;
    refresh();
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token) {
        m_saving = false;
        refresh();
        Q_EMIT saveEnded();
        co_return;
    }
    // Collected before the request is awaited, so typing during the save doesn't change what is
    // sent.
    const QJsonObject body =
        ds::editorSaveBody(m_entry, *m_start, *m_end, m_title->text(), m_activityType, m_description->toPlainText(),
                           m_guidance->toPlainText(), m_classId, m_scheduleDate);
    bool saved = false;
    try {
        const QJsonObject reply = co_await AppScope::apiFor(this)->ownerSaveScheduleEntry(*token, body);
        // Only a JSON true counts as success; a missing "ok", the number 1 or the string "true" is
        // treated as a failure.
        saved = reply.value(u"ok"_s) == QJsonValue(true);
    } catch (...) {
        saved = false;
    }
    // Checked before any member is used, on success and failure alike. If the editor is gone, the
    // coroutine ends without a signal.
    if (!self)
        co_return;
    if (saved) {
        // Emitted before finish() closes the card. m_saving stays set on this path, so the closing
        // form can't be saved again.
        Q_EMIT saveEnded();
        finish(true);
        co_return;
    }
    // Unlocks the buttons so the user can try again with the same input.
    m_saving = false;
    refresh();
    UiBridge::snack(u"שגיאה בשמירה"_s);
    Q_EMIT saveEnded();
}

} // namespace nuvela
