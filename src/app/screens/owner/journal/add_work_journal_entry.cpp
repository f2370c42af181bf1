/*
 * Builds the form for one work journal record, turns its fields into a JSON body and sends it
 * through the API. The date lives in m_date and changes through setDate, which keeps the label and
 * the vacation banner in step with it. One flag, m_saving, marks a request in progress, and
 * refresh() derives the save button's look from it. A successful save runs the opener's callback,
 * then asks for closing; open() ties that request to the bottom sheet that hosts the form. Both
 * coroutines check that the form still exists after waiting, before they touch it again.
 */
#include "screens/owner/journal/add_work_journal_entry.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/owner/journal/journal_parts.h"
#include "services/api_service.h"
#include "services/journal/journal_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labelled_field.h"
#include "widgets/base/tap_frame.h"
#include "widgets/calendars/vacation_day_banner.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/pickers/date_picker_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// Builds the form from top to bottom, with today as the starting day. The employees are used just
// to fill the drop-down and are not kept. The save button gets no text here, and the date label no
// date; the closing refresh() supplies both, so it must come after those widgets exist.
AddWorkJournalEntry::AddWorkJournalEntry(QList<Employee> employees, AuthProvider *auth, std::function<void()> onSaved,
                                         QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_onSaved(std::move(onSaved)),
      m_date(Clock::instance().now().date())
{
    setObjectName(u"AddWorkJournalEntry"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(u"רשומה חדשה ביומן עבודה"_s, this);
    title->setStyleSheet(u"font-size: 16pt; font-weight: bold; color: #263238;"_s);
    header->addWidget(title, 1);
    m_close = new QPushButton(appIcon(u"close"_s, QColor::fromRgba(0xFF616161)), QString(), this);
    m_close->setObjectName(u"WorkEntryClose"_s);
    m_close->setAccessibleName(u"סגור"_s);
    m_close->setFlat(true);
    m_close->setStyleSheet(u"QPushButton { background: transparent; border: none; padding: 6px; }"
                           u" QPushButton:hover { background: #ECEFF1; border-radius: 16px; }"_s);
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QPushButton::clicked, this, &AddWorkJournalEntry::closeRequested);
    header->addWidget(m_close);
    column->addLayout(header);

    m_type = new journal_ui::JournalDropDown(u"WorkEntryType"_s, this);
    QList<journal::Choice> types;
    // The icon is joined to the label, separated by a space, so both show as one text in the list
    // while the value stays the bare type that submit() reads back.
    for (const journal::Choice &type : journal::workEntryTypes())
        types.append({type.value, type.icon + u' ' + type.label, {}});
    journal_ui::fillDropDown(m_type, types, u"note"_s);
    column->addWidget(labelledField(u"סוג רשומה"_s, m_type, this));

    m_title = new QLineEdit(this);
    m_title->setObjectName(u"WorkEntryTitle"_s);
    m_title->setAccessibleName(u"כותרת *"_s);
    auto *titleBox = new QWidget(this);
    auto *titleColumn = new QVBoxLayout(titleBox);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(2);
    titleColumn->addWidget(labelledField(u"כותרת *"_s, m_title, titleBox));
    m_titleError = new QLabel(u"חובה"_s, titleBox);
    m_titleError->setObjectName(u"WorkEntryTitleError"_s);
    m_titleError->setStyleSheet(u"color: #D32F2F; font-size: 11pt;"_s);
    m_titleError->hide();
    titleColumn->addWidget(m_titleError);
    column->addWidget(titleBox);
    // textEdited fires for typing but not for setText(), so the error goes away at the user's
    // first change and not when code fills the field.
    connect(m_title, &QLineEdit::textEdited, m_titleError, &QWidget::hide);

    m_content = new QPlainTextEdit(this);
    m_content->setObjectName(u"WorkEntryContent"_s);
    m_content->setAccessibleName(u"תוכן"_s);
    // Tab moves on to the next field instead of being typed into the text.
    m_content->setTabChangesFocus(true);
    // Room for four lines plus 18 pixels for frame and margins: a line spacing of 17 gives 17 * 4
    // + 18 = 86.
    m_content->setFixedHeight(m_content->fontMetrics().lineSpacing() * 4 + 18);
    column->addWidget(labelledField(u"תוכן"_s, m_content, this));

    // The returned task is dropped on purpose: a QCoro task starts at once and runs on to its end
    // without anyone holding it.
    auto *dateTile = new TapFrame([this] { pickDay(); }, this);
    dateTile->setObjectName(u"WorkEntryDateTile"_s);
    dateTile->setAccessibleName(u"תאריך"_s);
    dateTile->setStyleSheet(
        u"#WorkEntryDateTile { background: white; border: 1px solid #CFD8DC; border-radius: 8px; }"_s);
    auto *dateRow = new QHBoxLayout(dateTile);
    dateRow->setContentsMargins(12, 8, 12, 8);
    auto *calendar = new QLabel(dateTile);
    calendar->setPixmap(appIcon(u"calendar"_s, QColor::fromRgba(journal_ui::kAccent)).pixmap(20, 20));
    calendar->setStyleSheet(u"border: none;"_s);
    dateRow->addWidget(calendar);
    m_dateText = new QLabel(dateTile);
    m_dateText->setObjectName(u"WorkEntryDate"_s);
    m_dateText->setStyleSheet(u"border: none; font-size: 14pt;"_s);
    // A day in digits still stands against the right edge.
    m_dateText->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    dateRow->addWidget(m_dateText, 1);
    column->addWidget(labelledField(u"תאריך"_s, dateTile, this));
    m_banner = new VacationDayBanner(auth, CalendarRole::owner, m_date, std::nullopt, QMargins(0, 8, 0, 0), this);
    column->addWidget(m_banner);

    m_priority = new journal_ui::JournalDropDown(u"WorkEntryPriority"_s, this);
    journal_ui::fillDropDown(m_priority, journal::workPriorities(), u"normal"_s);
    column->addWidget(labelledField(u"עדיפות"_s, m_priority, this));

    m_employee = new journal_ui::JournalDropDown(u"WorkEntryEmployee"_s, this);
    // This entry carries no data, so currentData() is invalid while it is chosen. submit() relies
    // on that to tell "no employee" from an employee's id.
    m_employee->addItem(u"ללא"_s);
    for (const Employee &employee : employees)
        m_employee->addItem(employee.fullName(), employee.id);
    column->addWidget(labelledField(u"עובד/ת קשור/ה"_s, m_employee, this));

    m_tags = new QLineEdit(this);
    m_tags->setObjectName(u"WorkEntryTags"_s);
    m_tags->setAccessibleName(u"תגיות (מופרדות בפסיק)"_s);
    column->addWidget(labelledField(u"תגיות (מופרדות בפסיק)"_s, m_tags, this));

    m_save = new QPushButton(this);
    m_save->setObjectName(u"WorkEntrySave"_s);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setMinimumHeight(46);
    m_save->setStyleSheet(u"QPushButton { background: #7C9EB2; color: white; border: none; border-radius: 10px;"
                          u" padding: 10px; font-size: 15pt; font-weight: bold; }"
                          u" QPushButton:disabled { background: #B0BEC5; }"_s);
    connect(m_save, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(m_save);
    column->addStretch();
    refresh();
}

// Changes the day in the three places that show or keep it. The banner holds its own copy of the
// date, so assigning m_date alone would leave it on the former day.
void AddWorkJournalEntry::setDate(const QDate &date)
{
    m_date = date;
    m_banner->setDate(date);
    refresh();
}

// Redraws the date and the save button from m_date and m_saving. Code that changes either must
// call this afterwards. 5 March 2025 shows as 05/03/2025; while saving, the button is disabled,
// loses its icon and changes its text.
void AddWorkJournalEntry::refresh()
{
    m_dateText->setText(m_date.toString(u"dd/MM/yyyy"_s));
    m_save->setEnabled(!m_saving);
    m_save->setText(m_saving ? u"שומר..."_s : u"שמור רשומה"_s);
    m_save->setIcon(m_saving ? QIcon() : appIcon(u"save"_s, Qt::white));
}

QCoro::Task<> AddWorkJournalEntry::pickDay()
{
    // The form can be closed while the picker is open. The QPointer lives in the coroutine's own
    // frame and turns null then, so the check after the wait does not read a destroyed object.
    const QPointer<AddWorkJournalEntry> self(this);
    // The range is worked out from the day now chosen, so it moves along when the picker is opened
    // again after a change.
    const auto [first, last] = journal::workDateRange(m_date);
    const std::optional<QDate> day = co_await pickDate(this, m_date, first, last);
    // Without a chosen day the date stays as it was.
    if (self && day)
        setDate(*day);
}

// Checks the form, sends it and reports the outcome. submitEnded is emitted on each path on which
// the form is still alive, including the early refusals, so a listener can wait for it after any
// call. If the form is destroyed during the request, the coroutine ends without a signal or a
// message.
QCoro::Task<> AddWorkJournalEntry::submit()
{
    const QPointer<AddWorkJournalEntry> self(this);
    // A second call during a running request ends here, which keeps one press from creating two
    // records.
    if (m_saving) {
        Q_EMIT submitEnded();
        co_return;
    }
    // A title of spaces counts as empty, since the check trims it first. The text handed on below
    // is the untrimmed one.
    if (m_title->text().trimmed().isEmpty()) {
        m_titleError->show();
        Q_EMIT submitEnded();
        co_return;
    }
    // Set before the wait, so the button is already disabled when control returns to the event
    // loop.
    m_saving = true;
    refresh();
    // A missing provider, a missing token and an empty token all become "no token". m_auth is a
    // QPointer, so a provider that was destroyed reads as null here.
    const std::optional<QString> token =
        m_auth && m_auth->token() && !m_auth->token()->isEmpty() ? m_auth->token() : std::nullopt;
    // Nothing is sent without a token; the flag is taken back so that the button can be used
    // again.
    if (!token) {
        m_saving = false;
        refresh();
        Q_EMIT submitEnded();
        co_return;
    }
    // Invalid for the first entry of the list, which becomes an absent id in the body call instead
    // of 0, the value toLongLong() would give.
    const QVariant related = m_employee->currentData();
    const QJsonObject body =
        journal::workEntryBody(m_type->currentData().toString(), m_title->text(), m_content->toPlainText(), m_date,
                               m_priority->currentData().toString(), m_tags->text(),
                               related.isValid() ? std::optional<qint64>(related.toLongLong()) : std::nullopt);
    // Held in the coroutine's frame, so the service outlasts the request even when the form does
    // not.
    const auto api = AppScope::apiFor(this);
    try {
        const QJsonObject reply = co_await api->ownerCreateWorkJournal(*token, body);
        if (!self)
            co_return;
        m_saving = false;
        refresh();
        // Demands a JSON true. A missing key, the number 1 or the string "true" all count as
        // failure and lead to the error message below.
        if (reply.value(u"success"_s) == QJsonValue(true)) {
            // The opener is told before the sheet is asked to close. closeRequested may end the
            // form, so no member is used after it; the message goes through a static call.
            if (m_onSaved)
                m_onSaved();
            Q_EMIT submitEnded();
            Q_EMIT closeRequested();
            UiBridge::snack(u"רשומה נוספה בהצלחה"_s, SnackKind::paleSuccess);
            co_return;
        }
        UiBridge::snack(u"שגיאה בשמירה"_s, SnackKind::destructive);
    } catch (...) {
        // Read before the check on self, while the exception is still the current one; it needs
        // nothing from the form.
        const QString text = friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return;
        m_saving = false;
        refresh();
        UiBridge::snack(u"שגיאה: "_s + text, SnackKind::failure);
    }
    // Reached after a refused save or an exception. The form stays open with its contents, so the
    // user can try again.
    Q_EMIT submitEnded();
}

// Puts the form into a scroll area inside a bottom sheet and waits until that sheet is closed.
// employees and onSaved are taken by value and moved on into the form, so the caller need not keep
// them alive during the wait.
QCoro::Task<> AddWorkJournalEntry::open(QWidget *context, QList<Employee> employees, AuthProvider *auth,
                                        std::function<void()> onSaved)
{
    auto *sheet = new BottomSheet(0.92);
    sheet->setObjectName(u"WorkJournalEntrySheet"_s);
    setDirection(sheet, Direction::rightToLeft);
    sheet->setContentFills(true);
    auto *scroll = new QScrollArea(sheet->panel());
    // Makes the form follow the width of the visible area; with the horizontal bar switched off, a
    // wider form would be cut without a way to reach the rest.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *form = new AddWorkJournalEntry(std::move(employees), auth, std::move(onSaved), scroll);
    scroll->setWidget(form);
    sheet->content()->addWidget(scroll);
    // Both the close button and a successful save emit closeRequested, so this one connection
    // serves both ways out. Finishing the sheet lets the wait below complete.
    QObject::connect(form, &AddWorkJournalEntry::closeRequested, sheet, [sheet] { sheet->finish(); });
    co_await BottomSheet::open(context, sheet, u"/owner/work-journal/new"_s);
}

} // namespace nuvela

#include "moc_add_work_journal_entry.cpp"
