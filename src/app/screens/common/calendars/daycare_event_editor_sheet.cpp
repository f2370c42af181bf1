/*
 * Builds a form over one DaycareEventForm, sends it to the API as a new event or an update, and
 * separately deletes an event after a confirmation. showOwnerDaycareEventEditorSheet takes the
 * session token and start date, then opens the sheet. Pickers, type box and reminder write to
 * m_form as they change, while title and text are copied in when submit() runs. refresh() redraws
 * the buttons from m_form and m_saving, so code that changes the date, time or saving state calls
 * it afterwards. The coroutines hold a QPointer, because their widget can be destroyed while they
 * are suspended.
 */
#include "screens/common/calendars/daycare_event_editor_sheet.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/labelled_field.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/pickers/date_picker_dialog.h"
#include "widgets/pickers/time_picker_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace cc = combined_calendar;

// The initialisers depend on the order of the members in the class: `existing` is moved into
// m_existing first, and m_editId and m_form are then derived from that member, not from the
// emptied parameter. m_editId alone decides between edit and add, both for the heading here and
// for the request in submit().
DaycareEventEditorSheet::DaycareEventEditorSheet(QString token, QDate initialDate,
                                                 std::optional<CalendarEvent> existing, std::function<void()> onSaved,
                                                 QWidget *parent)
    : BottomSheet(0.0, parent),
      m_token(std::move(token)),
      m_existing(std::move(existing)),
      m_editId(cc::editedEventId(m_existing)),
      m_onSaved(std::move(onSaved)),
      m_form(cc::initialEventForm(m_existing, initialDate))
{
    setObjectName(u"DaycareEventEditorSheet"_s);
    setDirection(this, Direction::rightToLeft);
    QWidget *host = panel();
    QVBoxLayout *column = content();
    column->setSpacing(10);

    m_heading = new QLabel(isEditMode() ? u"עריכת אירוע מעון"_s : u"אירוע מעון חדש"_s, host);
    m_heading->setObjectName(u"DaycareEventEditorHeading"_s);
    m_heading->setProperty("textStyle", u"titleLarge"_s);
    column->addWidget(m_heading);

    m_title = new QLineEdit(m_form.title, host);
    m_title->setObjectName(u"DaycareEventTitle"_s);
    m_title->setAccessibleName(u"כותרת"_s);
    column->addWidget(labelledField(u"כותרת *"_s, m_title, host));
    m_titleError = new QLabel(u"נא למלא כותרת"_s, host);
    m_titleError->setObjectName(u"DaycareEventTitleError"_s);
    AppTheme::setStyle(m_titleError, u"color: @error; font-size: @fs(12);"_s);
    m_titleError->hide();
    column->addWidget(m_titleError);
    // textEdited fires for typing but not for setText. The error goes as soon as the title holds
    // something other than spaces, and refit() follows because hiding the label changes the height
    // of the content.
    connect(m_title, &QLineEdit::textEdited, this, [this] {
        if (m_titleError->isVisible() && !m_title->text().trimmed().isEmpty()) {
            m_titleError->hide();
            refit();
        }
    });

    m_type = new QComboBox(host);
    m_type->setObjectName(u"DaycareEventType"_s);
    m_type->setAccessibleName(u"סוג אירוע"_s);
    for (const cc::EventTypeOption &option : cc::daycareEventTypes())
        m_type->addItem(option.label, option.key);
    // findData gives -1 for a type that is not in the list, and max(0, -1) then selects the first
    // entry. The signal is connected after this, so filling the box and choosing the initial entry
    // leave m_form.type as it was loaded.
    m_type->setCurrentIndex(std::max(0, m_type->findData(m_form.type)));
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QString key = m_type->itemData(index).toString();
        m_form.type = key.isEmpty() ? u"other"_s : key;
    });
    column->addWidget(labelledField(u"סוג אירוע"_s, m_type, host));

    auto *pickers = new QHBoxLayout;
    pickers->setSpacing(8);
    m_dateButton = new QPushButton(host);
    m_dateButton->setObjectName(u"DaycareEventDate"_s);
    m_dateButton->setProperty("buttonStyle", u"outlined"_s);
    connect(m_dateButton, &QPushButton::clicked, this, [this] { pickDate(); });
    m_timeButton = new QPushButton(host);
    m_timeButton->setObjectName(u"DaycareEventTime"_s);
    m_timeButton->setProperty("buttonStyle", u"outlined"_s);
    connect(m_timeButton, &QPushButton::clicked, this, [this] { pickTime(); });
    pickers->addWidget(m_dateButton, 1);
    pickers->addWidget(m_timeButton, 1);
    column->addLayout(pickers);
    m_clearTime = new QPushButton(u"הסר שעה"_s, host);
    m_clearTime->setObjectName(u"DaycareEventClearTime"_s);
    m_clearTime->setProperty("buttonStyle", u"text"_s);
    connect(m_clearTime, &QPushButton::clicked, this, [this] { clearTime(); });
    column->addWidget(m_clearTime, 0, Qt::AlignLeading);

    m_description = new QPlainTextEdit(m_form.description, host);
    m_description->setObjectName(u"DaycareEventDescription"_s);
    m_description->setAccessibleName(u"תיאור (אופציונלי)"_s);
    // Heights follow the font: with a line spacing of 20 the field is at least 2 * 20 + 16 = 56
    // and at most 4 * 20 + 16 = 96 pixels high.
    const int line = m_description->fontMetrics().lineSpacing();
    m_description->setMinimumHeight(line * 2 + 16);
    m_description->setMaximumHeight(line * 4 + 16);
    column->addWidget(labelledField(u"תיאור (אופציונלי)"_s, m_description, host));

    m_reminder = new QCheckBox(u"תזכורת להורים"_s, host);
    m_reminder->setObjectName(u"DaycareEventReminder"_s);
    m_reminder->setChecked(m_form.sendReminder);
    connect(m_reminder, &QCheckBox::toggled, this, [this](bool on) { m_form.sendReminder = on; });
    column->addWidget(m_reminder);

    m_save = new QPushButton(u"שמור"_s, host);
    m_save->setObjectName(u"DaycareEventSave"_s);
    m_save->setMinimumHeight(44);
    connect(m_save, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(m_save);
    refresh();
}

// Must run after m_save has been created, since it touches every button it updates without a null
// check; the constructor therefore calls it last. It ends with refit(), as showing or hiding the
// clear button changes the height.
void DaycareEventEditorSheet::refresh()
{
    m_dateButton->setText(u"תאריך: "_s + cc::isoDate(m_form.date));
    m_timeButton->setText(m_form.time ? m_form.time->toString(u"HH:mm"_s) : u"שעה (אופציונלי)"_s);
    m_clearTime->setVisible(m_form.time.has_value());
    m_save->setEnabled(!m_saving);
    m_save->setText(m_saving ? u"שומר…"_s : u"שמור"_s);
    refit();
}

QCoro::Task<> DaycareEventEditorSheet::pickDate()
{
    const QPointer<DaycareEventEditorSheet> self(this);
    // The nuvela:: qualifier is needed: inside the class the plain name finds this member, which
    // takes no arguments. The picker is given 1 January 2020 and 1 January 2035 as its bounds.
    const std::optional<QDate> picked =
        co_await nuvela::pickDate(this, m_form.date, QDate(2020, 1, 1), QDate(2035, 1, 1));
    // `self` is tested before m_form is touched, as the sheet may have gone while the picker was
    // open. No pick leaves the old date in place.
    if (!self || !picked)
        co_return;
    m_form.date = *picked;
    refresh();
}

QCoro::Task<> DaycareEventEditorSheet::pickTime()
{
    const QPointer<DaycareEventEditorSheet> self(this);
    // With no time set the picker starts at 09:00, but m_form.time stays empty unless a time is
    // picked.
    const std::optional<QTime> picked = co_await TimePickerDialog::pick(this, m_form.time.value_or(QTime(9, 0)));
    if (!self || !picked)
        co_return;
    // Rebuilding from hour and minute drops any seconds, so 14:30:25 is kept as 14:30.
    m_form.time = QTime(picked->hour(), picked->minute());
    refresh();
}

void DaycareEventEditorSheet::clearTime()
{
    m_form.time.reset();
    refresh();
}

QCoro::Task<> DaycareEventEditorSheet::submit()
{
    // Stops a second call from sending the event twice while the first request is still running.
    if (m_saving)
        co_return;
    m_form.title = m_title->text();
    m_form.description = m_description->toPlainText();
    // A title of spaces alone counts as empty. This exit also emits submitEnded, and m_saving has
    // not been set yet, so the form stays usable.
    if (m_form.title.trimmed().isEmpty()) {
        m_titleError->show();
        refit();
        Q_EMIT submitEnded();
        co_return;
    }
    m_titleError->hide();
    m_saving = true;
    refresh();
    const QPointer<DaycareEventEditorSheet> self(this);
    // The body is built before the first suspension, so edits made during the request do not alter
    // what is sent.
    const OrderedJson body = cc::eventBody(m_form);
    // The shared pointer keeps the service alive across the co_await, even if the sheet is
    // destroyed meanwhile.
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    std::exception_ptr failure;
    try {
        if (m_editId)
            co_await api->ownerUpdateEvent(m_token, *m_editId, body);
        else
            co_await api->ownerAddEvent(m_token, body);
    } catch (...) {
        // The exception is only stored here, so that success and failure both pass the check of
        // `self` below before any member is used.
        failure = std::current_exception();
    }
    // A sheet closed while the request ran says nothing and reloads nothing.
    if (!self)
        co_return;
    m_saving = false;
    // On failure the sheet stays open with what was entered, and refresh() enables the save button
    // for another try.
    if (failure) {
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(failure), SnackKind::failure);
        refresh();
        Q_EMIT submitEnded();
        co_return;
    }
    // The callback is copied to a local because m_onSaved belongs to the sheet, which need not
    // outlive finish(). After that call only the local copy is used.
    const std::function<void()> saved = m_onSaved;
    Q_EMIT submitEnded();
    finish(true);
    if (saved)
        saved();
}

QCoro::Task<> showOwnerDaycareEventEditorSheet(QWidget *context, std::optional<CalendarEvent> existing,
                                               QDate initialDate, std::function<void()> onSaved)
{
    AppScope *scope = context ? AppScope::of(context) : AppScope::current();
    AuthProvider *auth = scope ? scope->auth() : nullptr;
    if (!auth || !auth->token())
        co_return;
    // The start date has to be worked out before the next statement moves `existing` away.
    const QDate start = cc::editorStartDate(existing, initialDate);
    auto *sheet = new DaycareEventEditorSheet(*auth->token(), start, std::move(existing), std::move(onSaved));
    co_await BottomSheet::open(context, sheet, u"/owner/daycare-event-editor"_s);
}

QCoro::Task<bool> confirmAndDeleteDaycareEvent(QWidget *context, CalendarEvent item,
                                               std::function<std::optional<QString>()> token, DaycareEventDeleteAsk ask)
{
    const QPointer<QWidget> self(context);
    auto *dialog = new ConfirmDialog(u"מחיקת אירוע מעון"_s, u"למחוק את «"_s + item.title + u"»?"_s, u"ביטול"_s,
                                     u"מחק"_s, ask.dangerLook);
    dialog->setObjectName(ask.dialogName);
    const QVariant answer = co_await openPopup(context, dialog, ask.routeName);
    // The token is asked for only while `context` still exists, and after the dialog, so a session
    // that ended in the meantime yields none.
    const std::optional<QString> bearer = self ? token() : std::nullopt;
    // A dismissed dialog with an empty answer converts to false. A missing event id reads as 0 and
    // is refused like any id of 0 or less, so no request goes out and no snack bar is shown.
    if (!self || !answer.toBool() || !bearer || item.eventId.value_or(0) <= 0)
        co_return false;
    try {
        co_await AppScope::apiFor(context)->ownerDeleteEvent(*bearer, *item.eventId);
    } catch (...) {
        if (self)
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
        co_return false;
    }
    // The event is already deleted at this point, yet the result is false when `context` has gone,
    // so false does not prove that the event still exists.
    if (!self)
        co_return false;
    UiBridge::snack(u"האירוע נמחק"_s, SnackKind::success);
    co_return true;
}

} // namespace nuvela
