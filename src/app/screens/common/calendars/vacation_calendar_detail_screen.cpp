/*
 * Shows and edits one vacation calendar: the constructor builds the whole page, the first show
 * starts load(), and load() fetches the calendar and then its events before render() picks the
 * spinner, the message or the body. The writes go through runWrite(), each with a busy flag of its
 * own, and on success they read the page again from the server, except the yearly copy, which
 * leaves the page. The import asks for a source, picks a file, uploads it and opens a preview
 * whose callback reloads the page. All this runs in coroutines, so `self` is checked after a wait
 * before members are touched again.
 */
#include "screens/common/calendars/vacation_calendar_detail_screen.h"

#include "providers/app_scope.h"
#include "providers/owner_provider.h"
#include "screens/common/calendars/vacation_import_sheet.h"
#include "services/api_service.h"
#include "services/calendars/vacation_calendar_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/platform/file_picker.h"
#include "widgets/platform/image_picker.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace vc = vacation_calendar;

namespace {

using layouts::wrappedLabel;

// Both limits serve twice in the gallery import: they are handed to the image picker and applied
// again by scaledCopy(), so the upload keeps to them whatever the picker returned.
constexpr int kUploadMaxWidth = 2400;
constexpr int kUploadQuality = 90;

// The @ names and @fs(14) are not Qt style sheet syntax; the text has to go through
// AppTheme::setStyle, not QWidget::setStyleSheet.
const QString kVacationFieldStyle = u"QLineEdit { border: 1px solid @border; border-radius: 8px; padding: 7px;"
                                    u" font-size: @fs(14); background: @surface; }"_s;

// The label doubles as placeholder and accessible name: the placeholder disappears once something
// is typed, and the accessible name still tells a screen reader which field this is.
QLineEdit *vacationLineField(const QString &label, const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(label);
    edit->setAccessibleName(label);
    AppTheme::setStyle(edit, kVacationFieldStyle);
    return edit;
}

// `spoken` replaces the visible text for screen readers, so that a heading is announced as a
// subheading and not as a bare word.
QLabel *heading(const QString &text, const QString &spoken, QWidget *parent)
{
    QLabel *label = wrappedLabel(text, u"color: @heading; font-size: @fs(16); font-weight: bold;"_s, parent);
    label->setAccessibleName(spoken);
    return label;
}

// The file the import uploads: the picked path, or a scaled copy of a
// gallery picture in a temporary file that goes when this goes.
struct ImportFile {
    // For a gallery picture this is the name of the file behind `scaled`, so it is valid only
    // while `scaled` is held; for a picked file it is the user's own path and `scaled` stays null.
    QString path;
    std::unique_ptr<QTemporaryFile> scaled;
};

// A gallery picture at most 2400 pixels wide as a JPEG of quality 90, in a
// temporary file; none when the picture cannot be read.
std::unique_ptr<QTemporaryFile> scaledCopy(const QString &path)
{
    QImageReader reader(path);
    // Applies the orientation stored in the picture before its width is measured. A photo stored
    // as 4000x3000 with a quarter turn is read as 3000x4000 and then becomes 2400x3200; without
    // this it would be scaled, and uploaded, lying on its side.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    // Only ever shrinks: a picture 1200 pixels wide keeps its size, but it is still written again
    // as a JPEG below.
    if (image.width() > kUploadMaxWidth)
        image = image.scaledToWidth(kUploadMaxWidth, Qt::SmoothTransformation);
    // Qt replaces the XXXXXX with a unique part and keeps the ending, so the uploaded file has a
    // .jpg name that matches its content.
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(u"nuvela-vacation-XXXXXX.jpg"_s));
    // Saving goes to an open device, which has no file name to take the format from, so "JPEG" is
    // given explicitly. On failure the unique_ptr goes out of scope and takes the temporary file
    // with it.
    if (!file->open() || !image.save(file.get(), "JPEG", kUploadQuality))
        return nullptr;
    // Closing writes out what is buffered, so that the upload can read the whole file by its path.
    // The file itself stays on disk until the QTemporaryFile is destroyed.
    file->close();
    return file;
}

} // namespace

// Builds every widget once; later changes only refill or switch them. No request is sent here,
// that waits for showEvent().
VacationCalendarDetailScreen::VacationCalendarDetailScreen(OwnerProvider *owner, qint64 calendarId,
                                                           bool openImportOnLoad, QWidget *parent)
    : QWidget(parent),
      m_owner(owner),
      m_calendarId(calendarId),
      m_openImportOnLoad(openImportOnLoad)
{
    setObjectName(u"VacationCalendarDetailScreen"_s);
    setDirection(this, Direction::rightToLeft);
    m_api = AppScope::apiFor(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(u"לוח"_s, this);
    m_importAction = vacation_ui::barAction(m_bar, u"VacationDetailImport"_s, u"document_upload"_s,
                                            u"ייבוא ממסמך או תמונה באמצעות בינה מלאכותית"_s);
    connect(m_importAction, &QToolButton::clicked, this, [this] { openVacationImport(); });
    m_publish = new QPushButton(u"פרסם"_s, m_bar);
    m_publish->setObjectName(u"VacationDetailPublish"_s);
    m_publish->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_publish,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 14px;"
                       u" padding: 5px 14px; font-weight: bold; }"
                       u" QPushButton:disabled { background: @buttonDisabled; }"_s);
    connect(m_publish, &QPushButton::clicked, this, [this] { publish(); });
    m_bar->addAction(m_publish);
    m_duplicate =
        vacation_ui::barAction(m_bar, u"VacationDetailDuplicate"_s, u"bookmark_add"_s, u"שכפול לוח לשנה הבאה"_s);
    connect(m_duplicate, &QToolButton::clicked, this, [this] { duplicateYear(); });
    column->addWidget(m_bar);

    // render() chooses pages by number, so the order in which they are added is fixed: spinner 0,
    // message 1, body 2. A page inserted between them would shift those numbers.
    m_states = new QStackedWidget(this);
    m_states->addWidget(list_parts::spinnerPage(m_states, u"טוען פרטי לוח חופשות"_s));
    m_stateText = vacation_ui::textPage(m_states, u"VacationDetailError"_s);

    QVBoxLayout *body = nullptr;
    QScrollArea *scroll = list_parts::centredRowsScroll(m_states, u"VacationDetailBody"_s, 10, &body);
    ScreenA11y::body(scroll, u"ניהול לוח חופשות, אירועים וייבוא"_s);
    body->setContentsMargins(16, 16, 16, 32);
    QWidget *host = body->parentWidget();
    // Starts empty; render() writes the status line here, and again after each load.
    m_status = wrappedLabel(QString(), u"color: @heading; font-size: @fs(15); font-weight: 600;"_s, host);
    m_status->setObjectName(u"VacationDetailStatus"_s);
    body->addWidget(m_status);

    auto *explain = new QFrame(host);
    explain->setObjectName(u"VacationDetailExplain"_s);
    explain->setAccessibleName(u"הסבר על ייבוא AI: זיהוי תאריכי חופשה, חגים וסגירות מתמונה או PDF בעברית"_s);
    AppTheme::setStyle(explain,
                       u"QFrame#VacationDetailExplain { background: rgba(124, 158, 178, 0.18);"
                       u" border-radius: 12px; }"_s);
    auto *explainRow = new QHBoxLayout(explain);
    explainRow->setContentsMargins(12, 10, 12, 10);
    auto *bulb = new QLabel(explain);
    bulb->setPixmap(appIcon(u"ai"_s, QColor::fromRgba(AppTheme::kMainDeep)).pixmap(22, 22));
    explainRow->addWidget(bulb, 0, Qt::AlignTop);
    explainRow->addWidget(
        wrappedLabel(u"ייבוא חכם: אפשר להעלות תמונה או PDF של לוח חופשות בעברית. מערכת AI תזהה אוטומטית תאריכי חופשות, "
                     u"חגים וימי סגירה ותציע אירועים לעריכה ואישור לפני שמירה."_s,
                     u"color: @secondaryText; font-size: @fs(13);"_s, explain),
        1);
    body->addWidget(explain);

    body->addWidget(heading(u"פרטי לוח"_s, u"כותרת משנה: פרטי לוח"_s, host));
    m_calendarTitle = vacationLineField(u"כותרת לוח"_s, u"VacationDetailTitle"_s, host);
    body->addWidget(m_calendarTitle);
    m_year = vacationLineField(u"תווית שנת לימודים (טקסט חופשי)"_s, u"VacationDetailYear"_s, host);
    body->addWidget(m_year);
    m_saveMeta = new QPushButton(u"שמור פרטי לוח"_s, host);
    m_saveMeta->setObjectName(u"VacationDetailSaveMeta"_s);
    m_saveMeta->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_saveMeta,
                       u"QPushButton { background: @mainTint; color: @mainDeep; border: none;"
                       u" border-radius: 16px; padding: 8px 16px; font-weight: bold; }"
                       u" QPushButton:disabled { color: @disabledText; }"_s);
    connect(m_saveMeta, &QPushButton::clicked, this, [this] { saveCalendarMeta(); });
    body->addWidget(m_saveMeta, 0, Qt::AlignRight | Qt::AlignAbsolute); // at the right edge, under the fields

    body->addWidget(heading(u"אירועים"_s, u"כותרת משנה: רשימת אירועים"_s, host));
    // Has no parent until addLayout() hands it to the body. renderEvents() relies on that, as it
    // asks this layout for the widget on which to create the cards.
    m_eventList = new QVBoxLayout;
    m_eventList->setSpacing(8);
    body->addLayout(m_eventList);
    auto *divider = new QFrame(host);
    divider->setFixedHeight(1);
    AppTheme::setStyle(divider, u"background: @divider;"_s);
    body->addWidget(divider);

    m_formHeading = wrappedLabel(QString(), u"color: @heading; font-size: @fs(15); font-weight: bold;"_s, host);
    m_formHeading->setObjectName(u"VacationFormHeading"_s);
    body->addWidget(m_formHeading);
    m_cancelEdit = new QPushButton(u"ביטול עריכה"_s, host);
    m_cancelEdit->setObjectName(u"VacationFormCancelEdit"_s);
    m_cancelEdit->setProperty("buttonStyle", u"text"_s);
    connect(m_cancelEdit, &QPushButton::clicked, this, [this] { clearEventForm(); });
    body->addWidget(m_cancelEdit, 0, Qt::AlignRight);
    m_eventTitle = vacationLineField(u"כותרת"_s, u"VacationFormTitle"_s, host);
    m_start = vacationLineField(u"מתאריך YYYY-MM-DD"_s, u"VacationFormStart"_s, host);
    m_end = vacationLineField(u"עד (אופציונלי)"_s, u"VacationFormEnd"_s, host);
    m_note = vacationLineField(u"הערה ציבורית"_s, u"VacationFormNote"_s, host);
    m_minutes = vacationLineField(u"דקות Δ (עם השפעה על פתיחה/סגירה)"_s, u"VacationFormMinutes"_s, host);
    for (QLineEdit *edit : {m_eventTitle, m_start, m_end, m_note, m_minutes})
        body->addWidget(edit);
    // Each switchRow() call overwrites `line` with the row it has just made, so a row must be
    // added to the body before the next call.
    QWidget *line = nullptr;
    m_skip = vacation_ui::switchRow(u"דילוג מלא במחולל"_s, u"VacationFormSkip"_s, host, &line);
    body->addWidget(line);
    m_opening = vacation_ui::switchRow(u"השפעה על פתיחה"_s, u"VacationFormOpening"_s, host, &line);
    body->addWidget(line);
    m_closing = vacation_ui::switchRow(u"השפעה על סגירה"_s, u"VacationFormClosing"_s, host, &line);
    body->addWidget(line);
    m_saveEvent = new QPushButton(host);
    m_saveEvent->setObjectName(u"VacationFormSave"_s);
    m_saveEvent->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_saveEvent,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 20px;"
                       u" padding: 10px; font-size: @fs(15); font-weight: bold; }"
                       u" QPushButton:disabled { background: @buttonDisabled; }"_s);
    connect(m_saveEvent, &QPushButton::clicked, this, [this] { saveEvent(); });
    body->addWidget(m_saveEvent);
    body->addStretch();
    m_states->addWidget(scroll);
    column->addWidget(m_states, 1);
    // Must come last, since render() and refreshActions() use nearly all the widgets made above.
    // m_loading is still true at this point, so the page opens on the spinner.
    render();
}

// A widget can be shown many times, for instance when the user comes back to it; m_started is what
// keeps the first load from running again.
void VacationCalendarDetailScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    list_parts::runOnceSoon(this, m_started, [this] {
        if (token().isEmpty()) {
            // Nothing can be loaded without a session.
            m_loading = false;
            // load() returns at once on an empty token and would leave m_loading at its initial
            // true, with the spinner turning for good. So the missing session is turned into an
            // error here.
            m_error = u"אין אסימון"_s;
            render();
            return;
        }
        load();
    });
}

// Empty when the owner provider has gone or holds no token. The actions take an empty token as "no
// session" and return without a request.
QString VacationCalendarDetailScreen::token() const
{
    return m_owner && m_owner->token() ? *m_owner->token() : QString();
}

// Brings buttons, form heading and bins in line with the flags and m_editedId. It does not rebuild
// the event cards, so it is cheap enough to call after any change of a flag, and it leaves the
// text typed in the form alone.
void VacationCalendarDetailScreen::refreshActions()
{
    // Import is also off while the page loads; the other buttons here depend only on their own
    // write.
    m_importAction->setEnabled(!m_loading && !m_importing);
    m_publish->setVisible(vc::isDraft(m_calendar));
    m_publish->setEnabled(!m_publishing);
    m_duplicate->setEnabled(!m_duplicating);
    m_saveMeta->setEnabled(!m_savingMeta);
    m_saveEvent->setEnabled(!m_savingEvent);
    // m_editedId alone decides the form's mode. With 7 in it the button says update, the heading
    // is the one for editing and the cancel button shows; when it is empty the form adds a new
    // event.
    m_saveEvent->setText(m_editedId ? u"עדכן אירוע"_s : u"שמור אירוע"_s);
    m_formHeading->setText(vc::formHeading(m_editedId));
    m_formHeading->setAccessibleName(vc::formHeadingSpoken(m_editedId));
    m_cancelEdit->setVisible(m_editedId.has_value());
    // The bins are looked up by object name because the cards are made anew on each load and no
    // list of them is kept. A bin whose event has no usable id (below 1) stays off even when no
    // delete is running.
    for (QToolButton *bin : findChildren<QToolButton *>(u"VacationEventDelete"_s))
        bin->setEnabled(!m_deleting && bin->property("eventId").toLongLong() >= 1);
}

// Puts the current state on screen. Loading wins over an error and an error over the content, so a
// reload hides an old message at once. Title and status are updated in every state, even behind
// the spinner.
void VacationCalendarDetailScreen::render()
{
    m_bar->titleLabel()->setText(vc::detailTitle(m_calendar));
    const QString status = vc::statusLine(m_calendar);
    // Written only when it differs, so that a render with the same status does not change the
    // accessible name again.
    if (m_status->text() != status) {
        m_status->setText(status);
        m_status->setAccessibleName(status);
    }
    if (m_loading) {
        m_states->setCurrentIndex(0);
    } else if (m_error) {
        m_stateText->setText(*m_error);
        m_stateText->setAccessibleName(u"שגיאה בטעינת לוח חופשות"_s);
        m_states->setCurrentIndex(1);
    } else {
        // Rows are rebuilt before the page is switched, so the body never appears with the events
        // of the previous load.
        renderEvents();
        m_states->setCurrentIndex(2);
    }
    refreshActions();
}

// Replaces all rows instead of comparing them with the old ones; any pointer to a card is
// therefore stale after a render.
void VacationCalendarDetailScreen::renderEvents()
{
    vacation_ui::clearRows(m_eventList);
    QWidget *host = m_eventList->parentWidget();
    // as_const keeps the range loop from detaching, and so copying, the shared list.
    for (const QJsonObject &event : std::as_const(m_events))
        m_eventList->addWidget(eventCard(event, host));
}

QWidget *VacationCalendarDetailScreen::eventCard(const QJsonObject &event, QWidget *parent)
{
    const qint64 id = vc::intOf(event.value(u"id"_s));
    // The lambda holds its own copy of the event, so a tap fills the form with what this card
    // shows, even if m_events has been replaced since.
    QFrame *card = vacation_ui::idCard(parent, u"VacationEventCard"_s, "eventId", id, vc::eventSpoken(event), 10,
                                       [this, event, id] { startEditEvent(event, id); });
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 8, 8, 8);
    row->addLayout(vacation_ui::cardLines(card, vc::textOf(event.value(u"title"_s)), u"VacationEventTitle"_s, 14,
                                          vc::eventDates(event), u"VacationEventDates"_s),
                   1);
    auto *bin = new QToolButton(card);
    bin->setObjectName(u"VacationEventDelete"_s);
    // refreshActions() reads this property to tell bins with a usable id from those without one.
    bin->setProperty("eventId", id);
    bin->setIcon(appIcon(u"delete"_s, QColor::fromRgba(AppTheme::kDanger)));
    bin->setIconSize(QSize(22, 22));
    bin->setToolTip(u"מחק אירוע"_s);
    bin->setAccessibleName(u"מחק אירוע"_s);
    bin->setAutoRaise(true);
    // Cards are also created while a delete may be running, so the flag counts here too, not only
    // in refreshActions().
    bin->setEnabled(id >= 1 && !m_deleting);
    connect(bin, &QToolButton::clicked, this, [this, id] {
        if (id >= 1)
            deleteEvent(id);
    });
    row->addWidget(bin, 0, Qt::AlignVCenter);
    return card;
}

// Reads the calendar first and its events second, both into members, then renders. A failure in
// either request leads to the message page, and loadEnded follows in both outcomes. Without a
// token, or when the page closes during a request, it returns without the signal.
QCoro::Task<> VacationCalendarDetailScreen::load()
{
    // The coroutine may resume after the page was destroyed, when `this` is a dangling pointer.
    // The QPointer lives in the coroutine's own frame and turns null, which is why it is tested
    // after each wait before a member is used.
    const QPointer<VacationCalendarDetailScreen> self(this);
    const QString bearer = token();
    if (bearer.isEmpty())
        co_return;
    m_loading = true;
    m_error.reset();
    render();
    // This copy keeps the service alive for the whole load, even if the page, and m_api with it,
    // goes during a request.
    const std::shared_ptr<ApiService> api = m_api;
    try {
        const QJsonObject reply = co_await api->ownerGetVacationCalendar(bearer, m_calendarId);
        if (!self)
            co_return;
        const QJsonValue found = reply.value(u"calendar"_s);
        // A reply without a calendar object is no error: the previous calendar and the field texts
        // stay, and the events are still fetched.
        if (found.isObject()) {
            m_calendar = found.toObject();
            // The stored details replace what was typed and not saved.
            m_calendarTitle->setText(vc::textOf(m_calendar->value(u"title"_s)));
            m_year->setText(vc::textOf(m_calendar->value(u"academic_year_label"_s)));
        }
        const QJsonObject listed = co_await api->ownerListVacationCalendarEvents(bearer, m_calendarId);
        if (!self)
            co_return;
        m_events = safeObjectList(listed.value(u"events"_s));
    } catch (...) {
        if (!self)
            co_return;
        m_error = ::nuvela::friendlyErrorMessage(std::current_exception());
        m_loading = false;
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    m_loading = false;
    render();
    // Opens the import by itself after the first load that succeeds; a failed load returns above
    // and leaves the chance for a later one. m_importOpened stops the reloads after each write
    // from opening it again.
    if (m_openImportOnLoad && !m_importOpened) {
        m_importOpened = true;
        // Deferred to the event loop, so that loadEnded is sent before the sheet opens. With
        // `this` as context the call is dropped if the page goes first.
        QTimer::singleShot(0, this, [this] { openVacationImport(); });
    }
    Q_EMIT loadEnded();
}

// Overwrites whatever the form holds and turns it to update mode; nothing is sent until
// saveEvent().
void VacationCalendarDetailScreen::startEditEvent(const QJsonObject &event, qint64 id)
{
    const vc::EventFields fields = vc::EventFields::fromEvent(event);
    m_editedId = id;
    m_eventTitle->setText(fields.title);
    m_start->setText(fields.start);
    m_end->setText(fields.end);
    m_note->setText(fields.note);
    m_minutes->setText(fields.minutes);
    m_skip->setChecked(fields.skipSchedule);
    m_opening->setChecked(fields.affectsOpening);
    m_closing->setChecked(fields.affectsClosing);
    refreshActions();
}

// Returns the form to adding. The id must go together with the texts: were it kept, the next event
// typed in would overwrite the one edited before.
void VacationCalendarDetailScreen::clearEventForm()
{
    m_editedId.reset();
    for (QLineEdit *edit : {m_eventTitle, m_start, m_end, m_note, m_minutes})
        edit->clear();
    for (QCheckBox *toggle : {m_skip, m_opening, m_closing})
        toggle->setChecked(false);
    refreshActions();
}

QCoro::Task<> VacationCalendarDetailScreen::saveCalendarMeta()
{
    const QPointer<VacationCalendarDetailScreen> self(this);
    const QString bearer = token();
    if (bearer.isEmpty() || m_savingMeta)
        co_return;
    // The bearer is captured as it was at the tap. The write answers false where the page has gone
    // and true where it is still there to be used.
    co_await runWrite(m_savingMeta, [this, self, bearer]() -> QCoro::Task<bool> {
        const std::shared_ptr<ApiService> api = m_api;
        co_await api->ownerPutVacationCalendar(bearer, m_calendarId,
                                               vc::metaBody(m_calendarTitle->text(), m_year->text()));
        if (!self)
            co_return false;
        UiBridge::snack(u"פרטי הלוח נשמרו"_s);
        // Cleared before the reload, not after it: load() renders at once, and refreshActions()
        // would otherwise keep the button off until the events had arrived.
        m_savingMeta = false;
        co_await load();
        co_return true;
    });
}

QCoro::Task<> VacationCalendarDetailScreen::saveEvent()
{
    const QPointer<VacationCalendarDetailScreen> self(this);
    const QString bearer = token();
    if (bearer.isEmpty() || m_savingEvent)
        co_return;
    vc::EventFields fields;
    fields.title = m_eventTitle->text();
    fields.start = m_start->text();
    fields.end = m_end->text();
    fields.note = m_note->text();
    fields.minutes = m_minutes->text();
    fields.skipSchedule = m_skip->isChecked();
    fields.affectsOpening = m_opening->isChecked();
    fields.affectsClosing = m_closing->isChecked();
    // The form is read in full before the first wait, so typing during the request cannot change
    // what is sent.
    const OrderedJson body = vc::eventBody(fields, true);
    // Copied because clearEventForm() resets m_editedId. With an id the write is a PUT on that
    // event, without one a POST that adds to this calendar.
    const std::optional<qint64> edited = m_editedId;
    // A second tap while the save runs would add the event twice.
    co_await runWrite(m_savingEvent, [this, self, bearer, body, edited]() -> QCoro::Task<bool> {
        const std::shared_ptr<ApiService> api = m_api;
        if (edited)
            co_await api->ownerPutVacationCalendarEvent(bearer, *edited, body);
        else
            co_await api->ownerPostVacationCalendarEvent(bearer, m_calendarId, body);
        if (!self)
            co_return false;
        UiBridge::snack(edited ? u"עודכן"_s : u"נשמר"_s, SnackKind::success);
        m_savingEvent = false;
        // Runs only after the server has accepted the event; when the request throws, the form
        // keeps its texts for another try.
        clearEventForm();
        co_await load();
        co_return true;
    });
}

QCoro::Task<> VacationCalendarDetailScreen::deleteEvent(qint64 id)
{
    const QPointer<VacationCalendarDetailScreen> self(this);
    if (token().isEmpty() || m_deleting)
        co_return;
    const bool yes =
        co_await vacation_ui::confirm(this, u"מחיקה"_s, u"למחוק אירוע?"_s, u"מחק"_s, true,
                                      u"VacationDeleteEventDialog"_s, u"/owner/vacation-calendars/delete-event"_s);
    // Checked a second time because the dialog was a wait too: the page may have closed, or
    // another delete may have started, while it was open.
    if (!self || !yes || m_deleting)
        co_return;
    co_await runWrite(m_deleting, [this, self, id]() -> QCoro::Task<bool> {
        const std::shared_ptr<ApiService> api = m_api;
        co_await api->ownerDeleteVacationCalendarEvent(token(), id);
        if (!self)
            co_return false;
        // The form may be editing the event just deleted; it is emptied so that the next save does
        // not try to update an event that no longer exists. With no event being edited the
        // comparison is false and a half-typed new event stays.
        if (m_editedId == id)
            clearEventForm();
        // Has to be false before the reload, because eventCard() reads it when it creates the new
        // bins.
        m_deleting = false;
        co_await load();
        co_return true;
    });
}

QCoro::Task<> VacationCalendarDetailScreen::duplicateYear()
{
    const QPointer<VacationCalendarDetailScreen> self(this);
    if (token().isEmpty() || m_duplicating)
        co_return;
    const bool yes = co_await vacation_ui::confirm(
        this, u"שכפול לוח לשנה הבאה"_s,
        u"ייווצר לוח טיוטה חדש עם אותם אירועים, עם הזחת תאריכים בשנה אחת קדימה. להמשיך?"_s, u"שכפל"_s, false,
        u"VacationDuplicateDialog"_s, u"/owner/vacation-calendars/duplicate"_s);
    if (!self || !yes || m_duplicating)
        co_return;
    co_await runWrite(m_duplicating, [this, self]() -> QCoro::Task<bool> {
        const std::shared_ptr<ApiService> api = m_api;
        // The copy is made on the server; only the shift of one year and the draft status are
        // sent, not the events held here.
        co_await api->ownerDuplicateVacationCalendar(token(), m_calendarId,
                                                     QJsonObject{{u"shift_years"_s, 1}, {u"status"_s, u"draft"_s}});
        if (!self)
            co_return false;
        UiBridge::snack(u"נוצר עותק"_s, SnackKind::success);
        // Sent by hand before the pop, since afterwards the page may no longer be there to send
        // it.
        Q_EMIT actionEnded();
        // Back on the list, which reads itself again and shows the copy.
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this);
        co_return false; // the page has gone
    });
}

// After the reload the stored status decides whether the publish button is still shown; nothing is
// marked as published locally.
QCoro::Task<> VacationCalendarDetailScreen::publish()
{
    const QPointer<VacationCalendarDetailScreen> self(this);
    if (token().isEmpty() || m_publishing)
        co_return;
    const bool yes = co_await vacation_ui::confirm(
        this, u"פרסום לוח חופשות"_s,
        u"לאחר הפרסום הלוח יוצג להורים לפי ההגדרות באתר. ודאו שהתאריכים וההערות נכונים. להמשיך?"_s, u"פרסם"_s, false,
        u"VacationPublishDialog"_s, u"/owner/vacation-calendars/publish"_s);
    if (!self || !yes || m_publishing)
        co_return;
    co_await runWrite(m_publishing, [this, self]() -> QCoro::Task<bool> {
        const std::shared_ptr<ApiService> api = m_api;
        // Only the status is sent. A title or year typed but not saved is not published with it,
        // and the reload replaces it with the stored text.
        co_await api->ownerPutVacationCalendar(token(), m_calendarId, QJsonObject{{u"status"_s, u"published"_s}});
        if (!self)
            co_return false;
        UiBridge::snack(u"פורסם"_s, SnackKind::success);
        m_publishing = false;
        co_await load();
        co_return true;
    });
}

// Supplies the shared helper with this page's refresh and its end signal. `busy` is a reference
// held across waits, so it must be one of the page's own flags and not a local of the caller.
QCoro::Task<> VacationCalendarDetailScreen::runWrite(bool &busy, std::function<QCoro::Task<bool>()> write)
{
    return vacation_ui::runWrite(
        this, busy, [this] { refreshActions(); }, std::move(write), [this] { Q_EMIT actionEnded(); });
}

// Runs the import from the choice of source to the closed preview. It ends with importEnded also
// when it is refused, cancelled or fails; only a page that has gone sends nothing.
QCoro::Task<> VacationCalendarDetailScreen::openVacationImport()
{
    const QPointer<VacationCalendarDetailScreen> self(this);
    const QString bearer = token();
    if (bearer.isEmpty() || m_importing) {
        Q_EMIT importEnded();
        co_return;
    }
    // One import at a time: the button stays off until this one has ended.
    m_importing = true;
    refreshActions();
    // The common way out: it clears the flag, puts the button back on and sends the signal. It
    // checks `self` itself, so it can be called after any wait.
    const auto done = [this, self] {
        if (!self)
            return;
        m_importing = false;
        refreshActions();
        Q_EMIT importEnded();
    };
    const QVariant source =
        co_await BottomSheet::open(this, new VacationImportSourceSheet, u"/owner/vacation-calendars/import-source"_s);
    if (!self)
        co_return;
    // A sheet closed without a choice gives an invalid value, which counts as a cancel.
    if (!source.isValid()) {
        done();
        co_return;
    }
    // Lives in the coroutine's frame, so a scaled copy stays on disk for the whole upload and is
    // removed on each way out.
    ImportFile file;
    try {
        if (source.toString() == u"gallery") {
            ImagePickLimits limits;
            limits.maxWidth = kUploadMaxWidth;
            limits.quality = kUploadQuality;
            const std::optional<PickedImage> picked =
                co_await ImagePicker::instance().pick(this, ImageSource::gallery, limits);
            if (self && picked && !picked->path.isEmpty()) {
                file.scaled = scaledCopy(picked->path);
                // Thrown so that an unreadable picture takes the same path as a failing picker:
                // the catch below shows the message and ends the import.
                if (!file.scaled)
                    throw AppException(u"לא ניתן לקרוא את התמונה שנבחרה"_s);
                file.path = file.scaled->fileName();
            }
        } else {
            // A picked file is uploaded as it is, pictures included; only the gallery path scales
            // and encodes again.
            const std::optional<QString> picked = co_await FilePicker::instance().pick(
                this, u"ייבוא לוח חופשות"_s, {u"jpg"_s, u"jpeg"_s, u"png"_s, u"webp"_s, u"pdf"_s});
            if (picked)
                file.path = *picked;
        }
    } catch (...) {
        if (self)
            UiBridge::snack(friendlyErrorMessage(std::current_exception()), SnackKind::failure);
        done();
        co_return;
    }
    if (!self)
        co_return;
    if (file.path.isEmpty()) {
        done(); // a cancelled pick ends the import without a word
        co_return;
    }
    UiBridge::snack(u"מעלה ומנתח…"_s);
    try {
        const std::shared_ptr<ApiService> api = m_api;
        const QJsonObject reply = co_await api->ownerVacationCalendarImportImage(bearer, m_calendarId, file.path);
        file.scaled.reset(); // the scaled copy is not needed after the upload
        if (!self)
            co_return;
        const QList<QJsonObject> suggestions = vc::suggestionsOf(reply);
        if (suggestions.isEmpty()) {
            UiBridge::snack(u"לא חולצו אירועים מהקובץ — נסו קובץ ברור יותר"_s);
            done();
            co_return;
        }
        // Awaited, so m_importing stays set and the import button off until the preview has
        // closed.
        co_await showImportPreviewSheet(bearer, suggestions);
    } catch (...) {
        if (self)
            UiBridge::snack(friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    done();
}

QCoro::Task<> VacationCalendarDetailScreen::showImportPreviewSheet(QString bearer, QList<QJsonObject> suggestions)
{
    const QPointer<VacationCalendarDetailScreen> self(this);
    // The sheet may call back after this page has gone, hence the check. The task returned by
    // load() is dropped on purpose: a QCoro task starts at once and runs on without its handle.
    auto *sheet = new VacationImportPreviewSheet(bearer, m_calendarId, suggestions, m_api, [self] {
        if (self)
            self->load();
    });
    co_await BottomSheet::open(this, sheet, u"/owner/vacation-calendars/import-preview"_s);
}

} // namespace nuvela

#include "moc_vacation_calendar_detail_screen.cpp"
