/*
 * Draws a daycare's schedule as one day's segments, a week's overview or a list of templates, and
 * lets an owner change it. What is shown follows from the screen's fields: a handler changes them
 * and then calls render(), or loadData(), which renders before and after its request. Class and
 * mode choices end in loadData(), where a running number drops the reply of an overtaken request.
 * An owner's accepted change is followed by a fresh load, so the final picture comes from the
 * server. The handlers are coroutines that hold a QPointer to the screen, because it may be
 * destroyed while they wait for a reply or a popup.
 */
#include "screens/common/schedule/daily_schedule_screen.h"

#include "models/user_type.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/common/schedule/schedule_entry_editor.h"
#include "services/api_service.h"
#include "services/calendars/daily_schedule_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/expansion_card.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/pickers/date_picker_dialog.h"
#include "widgets/platform/file_picker.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace ds = daily_schedule;

namespace {

// Indexed by the `weekday` number of a day in the week reply: 0 is Sunday and 6 is Saturday, so
// the order must stay as it is.
const QStringList kWeekdayNames{u"ראשון"_s, u"שני"_s, u"שלישי"_s, u"רביעי"_s, u"חמישי"_s, u"שישי"_s, u"שבת"_s};

// `@surface`, `@fs(14)` and the like are not Qt style sheet syntax, so this text has to go through
// AppTheme::setStyle and not straight into setStyleSheet.
QString chipStyle()
{
    return u"QPushButton { background: @surface; color: @text; border: 1px solid @border; border-radius: 16px;"
           u" padding: 6px 14px; font-size: @fs(14); }"
           u" QPushButton:checked { background: @chipSelected; color: @heading; border-color: @main; font-weight: 600; }"_s;
}

// A checkable button flips its checked state itself on a click, before the click handler runs. The
// state given here is therefore only the starting one, and a row is rebuilt to bring its chips
// back in line with the screen's fields.
QPushButton *choiceChip(const QString &text, const QString &name, bool selected, QWidget *parent)
{
    auto *chip = new QPushButton(text, parent);
    chip->setObjectName(name);
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(chip, chipStyle());
    return chip;
}

// Without a name the label keeps an empty object name, so it can't be looked up or matched by
// `#name` in a style.
QLabel *textLabel(const QString &text, const QString &style, QWidget *parent, const QString &name = {})
{
    auto *label = layouts::wrappedLabel(text, style, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QLabel *smallChip(const QString &text, const QString &name, QWidget *parent)
{
    auto *chip = new QLabel(text, parent);
    chip->setObjectName(name);
    AppTheme::setStyle(chip,
                       u"background: @cardTint; color: @text; border-radius: 8px; padding: 2px 8px;"
                       u" font-size: @fs(12);"_s);
    return chip;
}

// The button shows an icon without text, so the tip is also its accessible name; otherwise a
// screen reader would have nothing to read out.
QToolButton *iconAction(const QString &icon, const QString &tip, const QString &name, const QColor &color,
                        QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(appIcon(icon, color));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Falls back to a pin when the entry has no icon text, so the emoji column of a card is not left
// blank.
QString emojiOf(const QJsonObject &entry)
{
    const QString icon = ds::textOf(entry.value(u"activity_icon"_s));
    return icon.isEmpty() ? u"📌"_s : icon;
}

// The dialog of the segments a file gave: all are saved, or none.
class ExtractedSegmentsDialog : public DismissibleModalCard {
public:
    // Only asks: nothing is saved here. The two buttons finish the dialog with false or true,
    // confirmExtracted() hands that answer on, and extractFromFile() does the saving. The segments
    // are read while the rows are built and not kept.
    explicit ExtractedSegmentsDialog(const QList<QJsonObject> &segments)
        : DismissibleModalCard(QString::number(segments.size()) + u" פלחים זוהו"_s, QString())
    {
        setObjectName(u"ScheduleExtractedDialog"_s);
        setDirection(this, Direction::rightToLeft);
        auto *scroll = new QScrollArea(box());
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < segments.size(); ++i) {
            // The divider goes in front of each row but the first, so the list neither starts nor
            // ends with a line.
            if (i > 0) {
                auto *line = new QFrame(page);
                line->setFixedHeight(1);
                AppTheme::setStyle(line, u"background: @divider;"_s);
                column->addWidget(line);
            }
            column->addWidget(textLabel(ds::textOf(segments.at(i).value(u"title"_s)),
                                        u"color: @heading; font-weight: 600;"_s, page, u"ScheduleExtractedTitle"_s));
            auto *times = new QLabel(ds::rawRange(segments.at(i)), page);
            times->setObjectName(u"ScheduleExtractedTimes"_s);
            AppTheme::setStyle(times, u"color: @secondaryText; font-family: monospace;"_s);
            column->addWidget(times);
        }
        column->addStretch();
        scroll->setWidget(page);
        scroll->setMinimumWidth(std::min(400, 400));
        // Allows 52 pixels a row plus 8, but at most 360: three segments give 164, six give 320,
        // and seven would give 372 and are held at 360. Longer lists scroll, so the buttons stay
        // in reach.
        scroll->setMinimumHeight(std::min<int>(int(segments.size()) * 52 + 8, 360));
        body()->addWidget(scroll);
        m_cancel = new QPushButton(u"ביטול"_s, box());
        m_cancel->setObjectName(u"ScheduleExtractedCancel"_s);
        m_cancel->setProperty("buttonStyle", u"text"_s);
        m_save = new QPushButton(u"שמור הכל"_s, box());
        m_save->setObjectName(u"ScheduleExtractedSave"_s);
        AppTheme::setStyle(m_save,
                           u"QPushButton { background: @main; color: white; border: none; border-radius: 8px;"
                           u" padding: 8px 16px; font-weight: bold; }"_s);
        actions()->addWidget(m_cancel);
        actions()->addWidget(m_save);
        connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
        connect(m_save, &QPushButton::clicked, this, [this] { finish(true); });
    }

private:
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace

DailyScheduleScreen::DailyScheduleScreen(AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_selectedDate(Clock::instance().now())
{
    // Without a provider from the caller the application's own is taken. It can still be null when
    // there is no scope, which is why later uses test m_auth first.
    if (!m_auth) {
        AppScope *scope = AppScope::current();
        m_auth = scope ? scope->auth() : nullptr;
    }
    setObjectName(u"DailyScheduleScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(u"סדר יום"_s, this);
    // The action is always created, and render() shows it to an owner only.
    m_refresh = m_bar->addRefreshAction(u"DailyScheduleRefresh"_s, u"רענון"_s, [this] { loadData(); });
    column->addWidget(m_bar);

    m_classStrip = new QScrollArea(this);
    m_classStrip->setObjectName(u"DailyScheduleClassStrip"_s);
    m_classStrip->setFrameShape(QFrame::NoFrame);
    m_classStrip->setWidgetResizable(true);
    m_classStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The fixed 52 pixels less the margins of 8 above and 4 below leave 40 for the chips.
    m_classStrip->setFixedHeight(52);
    auto *stripPage = new QWidget;
    m_classRow = new QHBoxLayout(stripPage);
    m_classRow->setContentsMargins(12, 8, 12, 4);
    m_classRow->setSpacing(8);
    m_classStrip->setWidget(stripPage);
    column->addWidget(m_classStrip);

    m_toolHost = new QWidget(this);
    m_toolHost->setObjectName(u"DailyScheduleTools"_s);
    m_toolRow = new QHBoxLayout(m_toolHost);
    m_toolRow->setContentsMargins(12, 4, 12, 4);
    m_toolRow->setSpacing(8);
    column->addWidget(m_toolHost);

    // This frame stays for the life of the screen, while render() swaps the body inside it. The
    // accessible description is set on the frame and so survives each swap.
    auto *bodyFrame = new QWidget(this);
    m_bodyHost = new QVBoxLayout(bodyFrame);
    m_bodyHost->setContentsMargins(0, 0, 0, 0);
    ScreenA11y::body(bodyFrame, u"סדר יום"_s);
    column->addWidget(bodyFrame, 1);

    // Belongs to no layout: the button floats over the body, so placeAdd() has to position it by
    // hand whenever the screen is shown, resized or rendered.
    m_add = new QPushButton(u"פלח חדש"_s, this);
    m_add->setObjectName(u"DailyScheduleAdd"_s);
    m_add->setIcon(appIcon(u"add_circle"_s, Qt::white));
    m_add->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_add,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 24px;"
                       u" padding: 12px 20px; font-weight: bold; font-size: @fs(15); text-align: center; }"_s);
    // No index means a new segment; the edit button of a card passes its index to the same method.
    connect(m_add, &QPushButton::clicked, this, [this] { editEntry(std::nullopt); });
    // Read before the first render(), so that an owner's tools are there from the start and not
    // only after the first load.
    m_isOwner = m_auth && m_auth->userType() == UserType::owner;
    render();
}

void DailyScheduleScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeAdd();
    // Loading waits until the screen is shown. The two loads are started together and neither
    // waits for the other: loadClasses() may start a second loadData() once it knows the user's
    // own class, and the sequence number in loadData() then decides which reply counts.
    list_parts::runOnceSoon(this, m_started, [this] {
        loadClasses();
        loadData();
    });
}

void DailyScheduleScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAdd();
}

// The size is settled first because the position at the edge depends on it, and raise() keeps the
// button above the siblings it floats over.
void DailyScheduleScreen::placeAdd()
{
    m_add->adjustSize();
    list_parts::placeAtEnd(m_add, this);
    m_add->raise();
}

// Gives an empty string when there is no provider or no token, and callers take that as signed
// out. Those that open a dialog first call it after the answer, so a sign-out in the meantime is
// noticed.
QString DailyScheduleScreen::token() const
{
    return m_auth && m_auth->token() ? *m_auth->token() : QString();
}

// Fills the class strip and, for an employee or a parent, preselects their own class. Failures are
// silent: the schedule itself loads without the class list.
QCoro::Task<> DailyScheduleScreen::loadClasses()
{
    // After a co_await the screen may be gone and `this` dangling. The QPointer lives in the
    // coroutine frame and turns null in that case, so it is tested before a member is touched
    // again.
    const QPointer<DailyScheduleScreen> self(this);
    const QString bearer = token();
    if (bearer.isEmpty())
        co_return;
    QList<DaycareClass> classes;
    try {
        classes = co_await AppScope::apiFor(this)->getClasses(bearer);
    } catch (...) {
        co_return; // the strip stays hidden
    }
    if (!self)
        co_return;
    m_classes = classes;
    std::optional<qint64> own;
    // Managers and owners start with all classes, so no class of their own is looked for.
    const bool seesAll = m_auth && (m_auth->isManager() || m_auth->userType() == UserType::owner);
    if (!seesAll && m_auth && m_auth->user()) {
        const QJsonObject user = *m_auth->user();
        if (m_auth->userType() == UserType::employee) {
            // An employee's class is nested in the user object, under `employee`.
            own = ds::classIdOf(user.value(u"employee"_s).toObject().value(u"class_id"_s));
        } else if (m_auth->userType() == UserType::parent) {
            // A parent gets the class of the first child that has one: with children whose class
            // ids are missing, 7 and 9, the strip starts on 7.
            for (const QJsonValue &child : user.value(u"children"_s).toArray()) {
                if (!child.isObject())
                    continue;
                own = ds::classIdOf(child.toObject().value(u"class_id"_s));
                if (own)
                    break;
            }
        }
    }
    // Drawn before the preselection, since a user without a class of their own needs the strip
    // too.
    renderClassStrip();
    // A class chosen already is kept. Otherwise the schedule is asked for again, because the load
    // started alongside this one went out without a class.
    if (own && !m_classId) {
        m_classId = own;
        renderClassStrip();
        co_await loadData();
    }
}

// Loads the day or the week for the present class, mode and date into the fields that render()
// reads. It may be called again while an earlier call still waits: the last call wins.
QCoro::Task<> DailyScheduleScreen::loadData()
{
    const QPointer<DailyScheduleScreen> self(this);
    // Each call takes the next number. If call 4 is still waiting when call 5 starts, the reply to
    // 4 finds m_loadSeq at 5 and is dropped, even if it arrives last.
    const quint64 seq = ++m_loadSeq;
    m_loading = true;
    m_error.clear();
    // Read again on each load, so a change of user or role shows up in the tools without building
    // the screen anew.
    m_isOwner = m_auth && m_auth->userType() == UserType::owner;
    const QString bearer = token();
    // The sequence number has gone up by now, so a request still under way from before the
    // sign-out can't put its data over this message.
    if (bearer.isEmpty()) {
        m_loading = false;
        m_error = u"יש להתחבר"_s;
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    // m_loading is set, so this shows the spinner while the request runs.
    render();
    // The shared pointer is held in the coroutine frame, which keeps the service alive until the
    // reply has come.
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    const QString date = m_selectedDate.date().toString(u"yyyy-MM-dd"_s);
    const bool week = m_mode == Mode::week;
    QString failure;
    QJsonObject reply;
    try {
        // The two calls take their arguments in a different order: class then date for the week,
        // date then class for the day.
        reply = week ? co_await api->getScheduleWeek(bearer, m_classId, date)
                     : co_await api->getScheduleDaily(bearer, date, m_classId);
    } catch (...) {
        // An empty `failure` means success further down, so an exception that yields no text must
        // be given a general one.
        failure = ::nuvela::friendlyErrorMessage(std::current_exception());
        if (failure.isEmpty())
            failure = u"אירעה שגיאה. נסה/י שוב."_s;
    }
    // A later load has started: its reply is the one to show.
    if (!self || seq != m_loadSeq)
        co_return;
    // An exception's text goes to the error page, which render() puts before any data. Otherwise
    // the reply is stored only if `ok` is the JSON boolean true; a 1 or the text "true" does not
    // count.
    if (!failure.isEmpty()) {
        m_error = failure;
    } else if (reply.value(u"ok"_s) == QJsonValue(true)) {
        if (week) {
            // Week and day are kept in separate fields, so a week reply leaves the day's entries
            // and the closed state untouched.
            m_days = reply.value(u"days"_s).toArray();
        } else {
            m_entries = reply.value(u"entries"_s).toArray();
            m_closed = reply.value(u"closed_today"_s) == QJsonValue(true);
            m_closedReason = ds::textOf(reply.value(u"closed_reason"_s));
            m_closedReasonType = ds::textOf(reply.value(u"closed_reason_type"_s));
        }
    }
    // An overtaken load returned earlier, without clearing this flag or sending loadEnded, so the
    // spinner stays until the newest load is through.
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

// An empty `classId` stands for all classes and is passed to the service as it is.
void DailyScheduleScreen::chooseClass(std::optional<qint64> classId)
{
    if (classId == m_classId)
        return;
    m_classId = classId;
    renderClassStrip();
    // The returned task is dropped on purpose of use, not awaited: a QCoro task starts running at
    // once and carries on without its handle.
    loadData();
}

// Switches between today, a picked date and the week. The new mode is stored only after the date
// has been picked, so a cancelled picker leaves mode, date and data as they were.
QCoro::Task<> DailyScheduleScreen::chooseMode(Mode mode)
{
    const QPointer<DailyScheduleScreen> self(this);
    // Clicking the active chip has already unchecked it, so the row is rebuilt to show the mode
    // still in force.
    if (mode == m_mode) {
        renderTools();
        co_return;
    }
    if (mode == Mode::date) {
        const QDate today = Clock::instance().now().date();
        // The picker opens on the date selected last and allows from 30 days back to 365 days
        // ahead of today.
        const std::optional<QDate> picked =
            co_await pickDate(this, m_selectedDate.date(), today.addDays(-30), today.addDays(365));
        if (!self)
            co_return;
        // The chip for the date was checked by the click although the mode did not change;
        // rebuilding the row undoes that.
        if (!picked) {
            renderTools();
            co_return;
        }
        // Only the date part is sent by loadData(); the present time merely completes the
        // QDateTime.
        m_selectedDate = QDateTime(*picked, Clock::instance().now().time());
    } else if (mode == Mode::today) {
        m_selectedDate = Clock::instance().now();
    }
    // Changing to the week leaves m_selectedDate alone, so after a picked 14 May the week request
    // carries 14 May and not today.
    m_mode = mode;
    // render() puts the templates before the schedule, so the list must be closed for the new mode
    // to be seen.
    m_templatesShown = false;
    co_await loadData();
}

// ---- Owner's changes ----

QCoro::Task<bool> DailyScheduleScreen::confirm(QString text)
{
    auto *dialog = new ConfirmDialog(QString(), text, u"ביטול"_s, u"אישור"_s, false);
    dialog->setObjectName(u"DailyScheduleConfirm"_s);
    const QVariant answer = co_await openPopup(this, dialog, u"daily_schedule_confirm"_s);
    // A popup that ends without an answer gives an invalid QVariant, which reads as false and so
    // as a no. No member is touched after the wait; the caller has to check that the screen still
    // exists.
    co_return answer.toBool() == true;
}

// Shows the new order at once and saves it afterwards. Without a possible move, such as at the end
// of the siblings, nothing is drawn or sent.
QCoro::Task<> DailyScheduleScreen::moveEntry(int index, bool up)
{
    const std::optional<QJsonArray> moved = ds::moveWithinSiblings(m_entries, index, up);
    if (!moved)
        co_return;
    // Must be set before persistOrder(), which takes the ids to send from m_entries.
    m_entries = *moved;
    render();
    co_await persistOrder();
}

// Sends the ids in the order now on the screen, then reloads whether or not that worked. After a
// failure the reload replaces the local order with the one the server still has.
QCoro::Task<> DailyScheduleScreen::persistOrder()
{
    const QPointer<DailyScheduleScreen> self(this);
    const QList<qint64> ids = ds::reorderIds(m_entries);
    const QString bearer = token();
    if (bearer.isEmpty() || ids.isEmpty())
        co_return;
    try {
        // A co_await is not allowed inside a catch handler, so the handler only reports and the
        // reload follows after it for both outcomes.
        co_await AppScope::apiFor(this)->ownerReorderScheduleEntries(bearer, ids);
    } catch (...) {
        if (self)
            UiBridge::snack(u"שגיאה בשמירת הסדר"_s);
    }
    if (!self)
        co_return;
    co_await loadData();
    if (self)
        Q_EMIT actionEnded();
}

// The rules of nesting live in indentChange() and outdentChange(), which work out the new parent
// or give nothing when the step isn't possible; then no request is sent. Both directions share
// sendParent().
QCoro::Task<> DailyScheduleScreen::indentEntry(int index)
{
    if (const std::optional<ds::ParentChange> change = ds::indentChange(m_entries, index))
        co_await sendParent(change->entryId, change->parentId);
}

QCoro::Task<> DailyScheduleScreen::outdentEntry(int index)
{
    if (const std::optional<ds::ParentChange> change = ds::outdentChange(m_entries, index))
        co_await sendParent(change->entryId, change->parentId);
}

// Nothing is changed locally beforehand, unlike in moveEntry(): the new depth appears with the
// reload, which runs after a failure too.
QCoro::Task<> DailyScheduleScreen::sendParent(qint64 entryId, qint64 parentId)
{
    const QPointer<DailyScheduleScreen> self(this);
    const QString bearer = token();
    if (bearer.isEmpty())
        co_return;
    try {
        co_await AppScope::apiFor(this)->ownerSetScheduleEntryParent(bearer, entryId, parentId);
    } catch (...) {
        if (self)
            UiBridge::snack(u"שגיאה בעדכון היררכיה"_s);
    }
    if (!self)
        co_return;
    co_await loadData();
    if (self)
        Q_EMIT actionEnded();
}

// Asks first, then deletes by id, and reports success only after the list has been loaded again.
QCoro::Task<> DailyScheduleScreen::deleteEntry(int index)
{
    const QPointer<DailyScheduleScreen> self(this);
    if (index < 0 || index >= m_entries.size())
        co_return;
    // The id is taken before the question is shown. While the dialog is open a load may replace
    // m_entries, and the same index could then mean another segment.
    const std::optional<qint64> id = ds::entryId(m_entries.at(index));
    if (!id)
        co_return;
    const bool yes = co_await confirm(u"למחוק את פלח הזמן?"_s);
    const QString bearer = token();
    if (!self || !yes || bearer.isEmpty())
        co_return;
    bool deleted = false;
    try {
        const QJsonObject reply = co_await AppScope::apiFor(this)->ownerDeleteScheduleEntry(bearer, *id);
        deleted = reply.value(u"ok"_s) == QJsonValue(true);
    } catch (...) {
        // An exception is treated like a refusal, so both end in the same message below and
        // neither reloads.
        deleted = false;
    }
    if (!self)
        co_return;
    if (deleted) {
        co_await loadData();
        if (!self)
            co_return;
        UiBridge::snack(u"נמחק"_s);
    } else {
        UiBridge::snack(u"שגיאה במחיקה"_s);
    }
    Q_EMIT actionEnded();
}

// Opens the editor for the segment at `index`, or for a new one without an index. The editor's
// result says whether something was saved, and only then is the schedule loaded again.
QCoro::Task<> DailyScheduleScreen::editEntry(std::optional<int> index)
{
    const QPointer<DailyScheduleScreen> self(this);
    QJsonObject entry;
    if (index) {
        if (*index < 0 || *index >= m_entries.size())
            co_return;
        // A copy, so the editor keeps working on the segment it was opened for even if a load
        // replaces m_entries meanwhile.
        entry = m_entries.at(*index).toObject();
    }
    std::optional<QString> date;
    // Only a picked date ties the segment to a day; in the other modes the editor gets no date,
    // today's included.
    if (m_mode == Mode::date)
        date = m_selectedDate.date().toString(u"yyyy-MM-dd"_s);
    auto *editor =
        new ScheduleEntryEditor(m_auth, index ? std::optional<QJsonObject>(entry) : std::nullopt, date, m_classId);
    const QVariant saved = co_await openPopup(this, editor, u"daily_schedule_entry_editor"_s);
    if (!self)
        co_return;
    if (saved.toBool())
        co_await loadData();
    if (self)
        Q_EMIT actionEnded();
}

// ---- Templates and extraction ----

QCoro::Task<> DailyScheduleScreen::toggleTemplates()
{
    // One button opens and closes the list. Closing needs no request, while opening asks for the
    // templates anew each time.
    const QPointer<DailyScheduleScreen> self(this);
    if (m_templatesShown) {
        m_templatesShown = false;
        render();
        Q_EMIT actionEnded();
        co_return;
    }
    const QString bearer = token();
    if (bearer.isEmpty())
        co_return;
    try {
        const QJsonObject reply = co_await AppScope::apiFor(this)->getScheduleTemplates(bearer);
        if (!self)
            co_return;
        if (reply.value(u"ok"_s) == QJsonValue(true)) {
            // The list is shown only after a reply with `ok` true, so until then, and after a
            // failure, the schedule stays in place.
            m_templates = reply.value(u"templates"_s).toArray();
            m_templatesShown = true;
            render();
        }
    } catch (...) {
        if (self)
            UiBridge::snack(u"שגיאה בטעינת תבניות"_s);
    }
    if (self)
        Q_EMIT actionEnded();
}

// Replaces the present schedule by a template, for the chosen class or without a class for all,
// after the user has agreed.
QCoro::Task<> DailyScheduleScreen::applyTemplate(int index)
{
    const QPointer<DailyScheduleScreen> self(this);
    if (index < 0 || index >= m_templates.size())
        co_return;
    // Copied before the question, so the template named in the dialog is the one that is applied.
    const QJsonObject chosen = m_templates.at(index).toObject();
    const QString name = ds::textOf(chosen.value(u"name"_s));
    const bool yes = co_await confirm(u"להחיל את התבנית \""_s + name + u"\"? סדר היום הקיים יוחלף."_s);
    const QString bearer = token();
    if (!self || !yes || bearer.isEmpty())
        co_return;
    try {
        const QJsonObject reply = co_await AppScope::apiFor(this)->ownerApplyScheduleTemplate(
            bearer, ds::integerOf(chosen.value(u"id"_s)).value_or(0), m_classId);
        if (!self)
            co_return;
        if (reply.value(u"ok"_s) == QJsonValue(true)) {
            // Leaves the templates and goes to today before loading, so the load fetches today's
            // schedule and render() shows it instead of the list.
            m_templatesShown = false;
            m_mode = Mode::today;
            m_selectedDate = Clock::instance().now();
            // Loaded before the message, so the new schedule is on the screen when success is
            // reported.
            co_await loadData();
            if (!self)
                co_return;
            UiBridge::snack(u"התבנית הוחלה"_s);
        } else {
            // A refusal comes as a normal reply with a reason, not as an exception; without a
            // readable reason a general word takes its place.
            const std::optional<QString> reason = safeString(reply.value(u"reason"_s));
            UiBridge::snack(u"שגיאה: "_s + (reason ? *reason : u"לא ידוע"_s));
        }
    } catch (...) {
        if (self)
            UiBridge::snack(u"שגיאה בהחלת תבנית"_s);
    }
    if (self)
        Q_EMIT actionEnded();
}

// As in confirm(), a dialog closed without an answer counts as a no.
QCoro::Task<bool> DailyScheduleScreen::confirmExtracted(QList<QJsonObject> segments)
{
    const QVariant answer =
        co_await openPopup(this, new ExtractedSegmentsDialog(segments), u"daily_schedule_extracted"_s);
    co_return answer.toBool() == true;
}

// Goes through a file choice, a request that reads segments out of the file, a question about what
// was found and one save for each segment. Leaving at any point after the file choice must take
// down the spinner, which done() sees to while the screen exists.
QCoro::Task<> DailyScheduleScreen::extractFromFile()
{
    const QPointer<DailyScheduleScreen> self(this);
    const std::optional<QString> path = co_await FilePicker::instance().pick(
        this, u"חילוץ סדר יום מקובץ"_s, {u"pdf"_s, u"png"_s, u"jpg"_s, u"jpeg"_s, u"webp"_s, u"gif"_s});
    // A cancelled choice still sends actionEnded, but needs no done(), as the spinner is not up
    // yet.
    if (!self || !path || path->isEmpty()) {
        if (self)
            Q_EMIT actionEnded();
        co_return;
    }
    // Holds a bare `this`, so it may be called only after `self` has been checked following the
    // last wait.
    const auto done = [this] {
        m_loading = false;
        render();
        Q_EMIT actionEnded();
    };
    // Puts up the spinner by hand, without loadData(); from here on it stays until done() or a
    // load clears the flag.
    m_loading = true;
    render();
    const QString bearer = token();
    if (bearer.isEmpty()) {
        UiBridge::snack(u"יש להתחבר"_s);
        done();
        co_return;
    }
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    QJsonObject reply;
    try {
        reply = co_await api->ownerScheduleExtractFromFile(bearer, *path);
    } catch (...) {
        if (!self)
            co_return;
        // current_exception() has to be read here, inside the handler, while the exception is
        // still being handled.
        UiBridge::snack(u"שגיאה: "_s + ::nuvela::friendlyErrorMessage(std::current_exception()));
        done();
        co_return;
    }
    if (!self)
        co_return;
    if (reply.value(u"ok"_s) != QJsonValue(true)) {
        const std::optional<QString> reason = safeString(reply.value(u"reason"_s));
        UiBridge::snack(u"AI לא הצליח לחלץ פלחים: "_s + (reason ? *reason : u"שגיאה"_s));
        done();
        co_return;
    }
    // Elements that are not objects are left out, so the count in the dialog and in the closing
    // message is that of usable segments.
    QList<QJsonObject> segments;
    for (const QJsonValue &segment : reply.value(u"entries"_s).toArray())
        if (segment.isObject())
            segments.append(segment.toObject());
    if (segments.isEmpty()) {
        UiBridge::snack(u"לא נמצאו פלחי זמן בקובץ"_s);
        done();
        co_return;
    }
    // The spinner still stands behind the dialog, since m_loading stays set until the answer is
    // in.
    const bool yes = co_await confirmExtracted(segments);
    if (!self)
        co_return;
    if (!yes) {
        done();
        co_return;
    }
    // Fixed before the first save: the user can pick another class while the requests run, and the
    // segments of one file would otherwise be spread over two classes.
    const std::optional<qint64> classId = m_classId;
    int saved = 0;
    // Saved one after another, and a failure does not stop the rest. With five segments, one
    // refused and one ending in an exception, `saved` is 3 and the message says 3 of 5.
    for (const QJsonObject &segment : segments) {
        try {
            const QJsonObject answer =
                co_await api->ownerSaveScheduleEntry(bearer, ds::extractedSaveBody(segment, classId));
            // A refused segment is not saved, whatever the transport said.
            if (answer.value(u"ok"_s) == QJsonValue(true))
                ++saved;
        } catch (...) {
            // skipped without a message
        }
        if (!self)
            co_return;
    }
    UiBridge::snack(u"נשמרו "_s + QString::number(saved) + u" מתוך "_s + QString::number(segments.size())
                    + u" פלחים"_s);
    // Runs even when nothing was saved. It clears the loading flag and renders by itself; done()
    // after it is there for the actionEnded signal.
    co_await loadData();
    if (!self)
        co_return;
    done();
}

// ---- Drawing ----

void DailyScheduleScreen::render()
{
    // Rebuilds the tools and the body from the fields instead of updating them in place, so a
    // change to a field shows only after a call to this or one of the partial renders.
    renderClassStrip();
    renderTools();
    m_refresh->setVisible(m_isOwner);
    // The click that led here may come from a button inside the old body, so that body can't be
    // deleted on the spot. deleteLater() waits for the event loop, and hide() takes it out of view
    // and out of the layout's reckoning until then.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    QWidget *body = nullptr;
    // The order of the cases is their rank: the spinner hides an error, an error hides the
    // templates, and open templates hide the week or the day.
    if (m_loading) {
        body = list_parts::spinnerPage(this, u"טוען סדר יום"_s);
    } else if (!m_error.isEmpty()) {
        body = new QWidget(this);
        auto *column = new QVBoxLayout(body);
        column->addStretch();
        auto *text = textLabel(m_error, u"color: @text; font-size: @fs(15);"_s, body, u"DailyScheduleError"_s);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto *retry = new QPushButton(u"נסה שוב"_s, body);
        retry->setObjectName(u"DailyScheduleRetry"_s);
        AppTheme::setStyle(retry,
                           u"QPushButton { background: @main; color: white; border: none; border-radius: 8px;"
                           u" padding: 8px 18px; font-weight: bold; }"_s);
        connect(retry, &QPushButton::clicked, this, [this] { loadData(); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
        column->addStretch();
    } else if (m_templatesShown) {
        body = templatesList(this);
    } else if (m_mode == Mode::week) {
        body = weekOverview(this);
    } else {
        body = dayList(this);
    }
    m_body = body;
    // The body was created as a child of the screen; adding it to the layout moves it under the
    // frame that the layout belongs to.
    m_bodyHost->addWidget(body);
    // New segments are added to a day, so the button is hidden in the week and over the templates.
    m_add->setVisible(m_isOwner && m_mode != Mode::week && !m_templatesShown);
    placeAdd();
}

void DailyScheduleScreen::renderClassStrip()
{
    // takeAt() hands the layout item over, so it is deleted here, and its widget separately. The
    // widget goes by deleteLater(), because a chip's own click can lead to this rebuild. The
    // stretch at the end is an item without a widget.
    while (QLayoutItem *item = m_classRow->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Without classes, before they have loaded or after a failure, the strip gives its space to
    // the schedule.
    m_classStrip->setVisible(!m_classes.isEmpty());
    if (m_classes.isEmpty())
        return;
    QWidget *page = m_classStrip->widget();
    // Checked while no class is chosen, so exactly this chip or that of the chosen class is
    // marked.
    auto *all = choiceChip(u"כל הכיתות"_s, u"DailyScheduleClassAll"_s, !m_classId, page);
    connect(all, &QPushButton::clicked, this, [this] { chooseClass(std::nullopt); });
    m_classRow->addWidget(all);
    for (const DaycareClass &cls : m_classes) {
        auto *chip = choiceChip(cls.name, u"DailyScheduleClassChip"_s, m_classId == cls.id, page);
        chip->setProperty("classId", cls.id);
        // The id is copied for the handler, since `cls` refers to an element of m_classes that a
        // later load can replace.
        const qint64 id = cls.id;
        connect(chip, &QPushButton::clicked, this, [this, id] { chooseClass(id); });
        m_classRow->addWidget(chip);
    }
    m_classRow->addStretch();
}

// Rebuilds the mode chips and, for an owner, the two text buttons. It is also called alone, to put
// back the checked chip after a click that changed nothing.
void DailyScheduleScreen::renderTools()
{
    while (QLayoutItem *item = m_toolRow->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QList<std::pair<Mode, QString>> modes{
        {Mode::today, u"היום"_s}, {Mode::date, u"יום ספציפי"_s}, {Mode::week, u"שבוע"_s}};
    // Runs parallel to `modes`: the loop uses one index for both, so they need the same order and
    // length.
    const QStringList names{u"DailyScheduleModeToday"_s, u"DailyScheduleModeDate"_s, u"DailyScheduleModeWeek"_s};
    for (int i = 0; i < modes.size(); ++i) {
        const Mode mode = modes.at(i).first;
        auto *chip = choiceChip(modes.at(i).second, names.at(i), m_mode == mode, m_toolHost);
        connect(chip, &QPushButton::clicked, this, [this, mode] { chooseMode(mode); });
        m_toolRow->addWidget(chip);
    }
    m_toolRow->addStretch();
    // The old buttons are on their way to deletion, so the pointers are cleared before the early
    // return; for anyone but an owner they stay null.
    m_templatesButton = nullptr;
    m_extractButton = nullptr;
    if (!m_isOwner)
        return;
    const QString textButton = u"QPushButton { background: transparent; color: @main; border: none; padding: 6px 8px;"
                               u" font-weight: 600; font-size: @fs(14); }"_s;
    m_templatesButton = new QPushButton(u"תבניות"_s, m_toolHost);
    m_templatesButton->setObjectName(u"DailyScheduleTemplates"_s);
    AppTheme::setStyle(m_templatesButton, textButton);
    connect(m_templatesButton, &QPushButton::clicked, this, [this] { toggleTemplates(); });
    m_extractButton = new QPushButton(u"חילוץ AI מקובץ"_s, m_toolHost);
    m_extractButton->setObjectName(u"DailyScheduleExtract"_s);
    AppTheme::setStyle(m_extractButton, textButton);
    connect(m_extractButton, &QPushButton::clicked, this, [this] { extractFromFile(); });
    m_toolRow->addWidget(m_templatesButton);
    m_toolRow->addWidget(m_extractButton);
}

// The type of the reason picks icon and colour: a star for a holiday, a sun for a vacation, and a
// crossed-off calendar in grey for any other type, an empty one included.
QWidget *DailyScheduleScreen::closedNotice(QWidget *parent)
{
    QString icon = u"event_busy"_s;
    QRgb color = 0xFF546E7A;
    if (m_closedReasonType == u"holiday") {
        icon = u"star"_s;
        color = 0xFFAB47BC;
    } else if (m_closedReasonType == u"vacation") {
        icon = u"sun"_s;
        color = 0xFFFB8C00;
    }
    auto *page = new QWidget(parent);
    page->setObjectName(u"DailyScheduleClosed"_s);
    page->setProperty("reasonType", m_closedReasonType);
    // name() gives the colour without its alpha, so 0xFFAB47BC becomes `#ab47bc`; the title's
    // style below uses the same form.
    page->setProperty("tint", QColor::fromRgba(color).name());
    auto *column = new QVBoxLayout(page);
    column->addStretch();
    auto *circle = new QLabel(page);
    circle->setFixedSize(96, 96);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(appIcon(icon, QColor::fromRgba(color)).pixmap(52, 52));
    QColor tint = QColor::fromRgba(color);
    tint.setAlphaF(0.15);
    // An alpha of 38 out of 255 is about 15 percent. For a vacation, 0xFFFB8C00, the text comes
    // out as `rgba(251,140,0,38)`. The radius of 48 is half the label's 96, which makes it a
    // circle.
    circle->setStyleSheet(
        u"background: rgba(%1,%2,%3,38); border-radius: 48px;"_s.arg(tint.red()).arg(tint.green()).arg(tint.blue()));
    column->addWidget(circle, 0, Qt::AlignHCenter);
    auto *title = textLabel(u"המעון סגור היום"_s,
                            u"color: %1; font-size: @fs(20); font-weight: bold;"_s.arg(QColor::fromRgba(color).name()),
                            page, u"DailyScheduleClosedTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    // Without a reason text the title's sentence stands here again, so the line isn't empty.
    auto *reason = textLabel(m_closedReason.isEmpty() ? u"המעון סגור היום"_s : m_closedReason,
                             u"color: @text; font-size: @fs(16);"_s, page, u"DailyScheduleClosedReason"_s);
    reason->setAlignment(Qt::AlignCenter);
    column->addWidget(reason);
    auto *note =
        textLabel(u"סדר היום לא מוצג עבור ימים סגורים."_s, u"color: @secondaryText; font-size: @fs(13);"_s, page);
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    column->addStretch();
    return page;
}

// A closed day comes first: entries that the reply may carry along are not shown then.
QWidget *DailyScheduleScreen::dayList(QWidget *parent)
{
    if (m_closed)
        return closedNotice(parent);
    if (m_entries.isEmpty()) {
        auto *page = new QWidget(parent);
        page->setObjectName(u"DailyScheduleEmpty"_s);
        auto *column = new QVBoxLayout(page);
        column->addStretch();
        auto *icon = new QLabel(page);
        icon->setPixmap(appIcon(u"schedule"_s, QColor::fromRgba(AppTheme::kMuted)).pixmap(56, 56));
        column->addWidget(icon, 0, Qt::AlignHCenter);
        auto *title = textLabel(u"אין סדר יום מוגדר"_s, u"color: @text; font-size: @fs(17); font-weight: 600;"_s, page);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        // Only an owner has the buttons this hint speaks of.
        if (m_isOwner) {
            auto *hint = textLabel(u"בחר/י תבנית או הוסף/י פלח חדש"_s, u"color: @secondaryText;"_s, page);
            hint->setAlignment(Qt::AlignCenter);
            column->addWidget(hint);
        }
        column->addStretch();
        return page;
    }
    QVBoxLayout *rows = nullptr;
    // The bottom margin of 96 lets the last card scroll clear of the floating add button; the week
    // and the templates, where that button is hidden, need only 24.
    QScrollArea *scroll = list_parts::rowsScroll(parent, u"DailyScheduleList"_s, QMargins(12, 8, 12, 96), 8, &rows);
    // Worked out once for the whole list, one depth for each entry at the same index, because a
    // depth depends on other entries and not on the entry alone.
    const QList<int> depth = ds::depths(m_entries);
    for (int i = 0; i < m_entries.size(); ++i)
        rows->addWidget(entryCard(i, depth.at(i), scroll->widget()));
    rows->addStretch();
    return scroll;
}

// Builds one segment's card. `index` is its place in m_entries, and the owner's buttons pass it
// on; it holds because the cards are rebuilt after m_entries changes.
QWidget *DailyScheduleScreen::entryCard(int index, int depth, QWidget *parent)
{
    const QJsonObject entry = m_entries.at(index).toObject();
    auto *holder = new QWidget(parent);
    auto *inset = new QHBoxLayout(holder);
    // The end side (the left, right to left) takes the inset.
    inset->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame(holder);
    card->setObjectName(u"DailyScheduleEntry"_s);
    card->setProperty("depth", depth);
    card->setProperty("entryIndex", index);
    // The `#DailyScheduleEntry` selector keeps border and background to the card itself. A bare
    // declaration would also reach the labels inside it.
    AppTheme::setStyle(card,
                       depth > 0 ? u"#DailyScheduleEntry { background: @surface; border: 1px solid #90CAF9;"
                                   u" border-radius: 8px; }"_s
                                 : u"#DailyScheduleEntry { background: @surface; border: 1px solid @border;"
                                   u" border-radius: 12px; }"_s);
    inset->addWidget(card, 1);
    // 24 pixels for each level: a top segment has no inset, one at depth 2 has 48.
    inset->addSpacing(24 * depth);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 8, 10);
    auto *emoji = new QLabel(emojiOf(entry), card);
    AppTheme::setStyle(emoji, u"font-size: 28px;"_s);
    row->addWidget(emoji, 0, Qt::AlignTop);
    auto *main = new QVBoxLayout;
    main->setSpacing(4);
    main->addWidget(textLabel(ds::textOf(entry.value(u"title"_s)),
                              u"color: @heading; font-weight: 600; font-size: @fs(15);"_s, card,
                              u"DailyScheduleEntryTitle"_s));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    chips->addWidget(smallChip(ds::rawRange(entry), u"DailyScheduleEntryTimes"_s, card));
    const QString label = ds::textOf(entry.value(u"activity_label"_s));
    if (!label.isEmpty())
        chips->addWidget(smallChip(label, u"DailyScheduleEntryLabel"_s, card));
    chips->addStretch();
    main->addLayout(chips);
    const QString description = ds::textOf(entry.value(u"description"_s));
    if (!description.isEmpty())
        main->addWidget(
            textLabel(description, u"color: @text; font-size: @fs(13);"_s, card, u"DailyScheduleEntryDescription"_s));
    const QString guidance = ds::textOf(entry.value(u"transition_guidance"_s));
    if (!guidance.isEmpty()) {
        auto *box = textLabel(u"➡️ "_s + guidance,
                              u"background: #FFF8E1; color: #6D4C00; border: 1px solid #FFE082;"
                              u" border-right: 4px solid #FFB300; border-radius: 6px; padding: 6px;"
                              u" font-size: @fs(13);"_s,
                              card, u"DailyScheduleEntryGuidance"_s);
        main->addWidget(box);
    }
    row->addLayout(main, 1);
    // Others get the same card without its buttons, so for them the schedule is read-only.
    if (m_isOwner) {
        const QColor ink = QColor::fromRgba(AppTheme::kText);
        auto *moves = new QVBoxLayout;
        moves->setSpacing(0);
        auto *up = iconAction(u"expand_less"_s, u"העלה"_s, u"DailyScheduleUp"_s, ink, card);
        auto *down = iconAction(u"expand_more"_s, u"הורד"_s, u"DailyScheduleDown"_s, ink, card);
        // The buttons capture the index and not the entry, so the handler reads m_entries as it
        // stands at the click.
        connect(up, &QToolButton::clicked, this, [this, index] { moveEntry(index, true); });
        connect(down, &QToolButton::clicked, this, [this, index] { moveEntry(index, false); });
        moves->addWidget(up);
        moves->addWidget(down);
        row->addLayout(moves);
        auto *levels = new QVBoxLayout;
        levels->setSpacing(0);
        auto *indent = iconAction(u"arrow_back"_s, u"הפוך לתת-פריט"_s, u"DailyScheduleIndent"_s, ink, card);
        connect(indent, &QToolButton::clicked, this, [this, index] { indentEntry(index); });
        levels->addWidget(indent);
        // A segment at the top has no higher level to go to, so it gets no such button.
        if (depth > 0) {
            auto *outdent =
                iconAction(u"arrow_forward"_s, u"קדם לרמה גבוהה יותר"_s, u"DailyScheduleOutdent"_s, ink, card);
            connect(outdent, &QToolButton::clicked, this, [this, index] { outdentEntry(index); });
            levels->addWidget(outdent);
        }
        levels->addStretch();
        row->addLayout(levels);
        auto *edit = iconAction(u"edit"_s, u"ערוך"_s, u"DailyScheduleEdit"_s, QColor::fromRgba(AppTheme::kMain), card);
        connect(edit, &QToolButton::clicked, this, [this, index] { editEntry(index); });
        auto *remove = iconAction(u"delete"_s, u"מחק"_s, u"DailyScheduleDelete"_s, QColor(0xE5, 0x39, 0x35), card);
        connect(remove, &QToolButton::clicked, this, [this, index] { deleteEntry(index); });
        row->addWidget(edit, 0, Qt::AlignTop);
        row->addWidget(remove, 0, Qt::AlignTop);
    }
    return holder;
}

// One folding card for each day of the reply, in the reply's order. It only shows: changes are
// made in the day's view.
QWidget *DailyScheduleScreen::weekOverview(QWidget *parent)
{
    if (m_days.isEmpty()) {
        auto *label = new QLabel(u"אין נתונים"_s, parent);
        label->setObjectName(u"DailyScheduleWeekEmpty"_s);
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
    QVBoxLayout *rows = nullptr;
    QScrollArea *scroll = list_parts::rowsScroll(parent, u"DailyScheduleWeek"_s, QMargins(12, 8, 12, 24), 8, &rows);
    for (const QJsonValue &value : m_days) {
        const QJsonObject day = value.toObject();
        const std::optional<qint64> weekday = ds::integerOf(day.value(u"weekday"_s));
        const qint64 index = weekday.value_or(0);
        const QString date = ds::textOf(day.value(u"date"_s));
        const QJsonArray entries = day.value(u"entries"_s).toArray();
        // A weekday out of the week's range has no name: its date stands alone.
        const bool named = index >= 0 && index <= 6;
        // With `weekday` 2 the title is the name at index 2 and the date goes below it; with 9 the
        // date is the title and there is no subtitle.
        auto *card = new ExpansionCard(named ? kWeekdayNames.at(int(index)) : date, scroll->widget());
        card->setObjectName(u"DailyScheduleWeekDay"_s);
        if (named)
            card->setSubtitle(date);
        auto *count = new QLabel(QString::number(entries.size()) + u" פלחים"_s, card->header());
        count->setObjectName(u"DailyScheduleWeekCount"_s);
        AppTheme::setStyle(count, u"color: @secondaryText; font-size: @fs(13);"_s);
        // Put in before the header's last item, so that item keeps its place at the end of the
        // row. The cast guards against a header laid out in another way.
        if (auto *headerRow = qobject_cast<QHBoxLayout *>(card->header()->layout()))
            headerRow->insertWidget(headerRow->count() - 1, count);
        for (const QJsonValue &item : entries) {
            const QJsonObject entry = item.toObject();
            auto *line = new QLabel(emojiOf(entry) + u"  "_s + ds::textOf(entry.value(u"title"_s)) + u"   "_s
                                        + ds::rawRange(entry),
                                    card->bodyWidget());
            line->setObjectName(u"DailyScheduleWeekEntry"_s);
            line->setWordWrap(true);
            card->body()->addWidget(line);
        }
        rows->addWidget(card);
    }
    rows->addStretch();
    return scroll;
}

// Lists the templates fetched by toggleTemplates(), each with its origin, its number of segments
// and a button to apply it.
QWidget *DailyScheduleScreen::templatesList(QWidget *parent)
{
    if (m_templates.isEmpty()) {
        auto *label = new QLabel(u"אין תבניות זמינות"_s, parent);
        label->setObjectName(u"DailyScheduleTemplatesEmpty"_s);
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
    QVBoxLayout *rows = nullptr;
    QScrollArea *scroll =
        list_parts::rowsScroll(parent, u"DailyScheduleTemplateList"_s, QMargins(12, 8, 12, 24), 8, &rows);
    for (int i = 0; i < m_templates.size(); ++i) {
        const QJsonObject item = m_templates.at(i).toObject();
        auto *card = new QFrame(scroll->widget());
        card->setObjectName(u"DailyScheduleTemplate"_s);
        AppTheme::setStyle(card,
                           u"#DailyScheduleTemplate { background: @surface; border: 1px solid @border;"
                           u" border-radius: 12px; }"_s);
        auto *row = new QHBoxLayout(card);
        auto *texts = new QVBoxLayout;
        auto *titleRow = new QHBoxLayout;
        titleRow->addWidget(textLabel(ds::textOf(item.value(u"name"_s)), u"color: @heading; font-weight: 600;"_s, card,
                                      u"DailyScheduleTemplateName"_s));
        // Only a JSON true marks a system template; a missing or other value gets the daycare's
        // badge.
        const bool system = item.value(u"is_system"_s) == QJsonValue(true);
        auto *badge = new QLabel(system ? u"מערכת"_s : u"המעון"_s, card);
        badge->setObjectName(u"DailyScheduleTemplateBadge"_s);
        AppTheme::setStyle(badge,
                           system ? u"background: #E3F2FD; color: #1565C0; border-radius: 8px; padding: 2px 8px;"_s
                                  : u"background: @greyTint; color: @text; border-radius: 8px; padding: 2px 8px;"_s);
        titleRow->addWidget(badge);
        titleRow->addStretch();
        texts->addLayout(titleRow);
        const qsizetype count = item.value(u"entries"_s).toArray().size();
        texts->addWidget(
            textLabel(ds::textOf(item.value(u"description"_s)) + u" ("_s + QString::number(count) + u" פלחים)"_s,
                      u"color: @secondaryText; font-size: @fs(13);"_s, card, u"DailyScheduleTemplateSubtitle"_s));
        row->addLayout(texts, 1);
        auto *apply = new QPushButton(u"החל"_s, card);
        apply->setObjectName(u"DailyScheduleTemplateApply"_s);
        AppTheme::setStyle(apply,
                           u"QPushButton { background: @main; color: white; border: none; border-radius: 8px;"
                           u" padding: 8px 16px; font-weight: bold; }"_s);
        // `i` is the place in m_templates. That list is replaced only in toggleTemplates(), which
        // renders right after, and applyTemplate() checks the range once more.
        connect(apply, &QPushButton::clicked, this, [this, i] { applyTemplate(i); });
        row->addWidget(apply, 0, Qt::AlignVCenter);
        rows->addWidget(card);
    }
    rows->addStretch();
    return scroll;
}

} // namespace nuvela
