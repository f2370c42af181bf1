/*
 * Shows and edits the staff schedule of one week, with a second tab that generates a schedule and
 * a third with the calendar. m_weekStart names the week on screen, m_cells holds its assignments
 * by employee and day, and m_readWeek records which week was really read, which decides whether
 * saving is allowed. User actions change this state or start a coroutine on the owner provider,
 * and then refresh() redraws the tabs from it. Edits stay local until saveSchedule(); copying and
 * generating are done by the provider and read back through loadSchedule(). After each wait the
 * coroutines check that the screen still exists.
 */
#include "screens/owner/schedule/schedule_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/common/calendars/combined_calendar_screen.h"
#include "screens/common/calendars/vacation_calendars_screen.h"
#include "screens/owner/owner_screens.h"
#include "screens/owner/parts/owner_list_parts.h"
#include "screens/owner/schedule/schedule_dialogs.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"
#include "widgets/base/expansion_card.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/person_avatar.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/tap_frame.h"
#include "widgets/calendars/vacation_day_banner.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/content_scroll_area.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/pickers/date_picker_dialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace sw = schedule_week;

namespace {

// Sizes in pixels. The staff column and the day grid are separate widgets, so both must use the
// same kHeaderRow and kStaffRow or names and cells would no longer line up.
constexpr int kStaffColumn = 126;
constexpr int kDayColumn = 128;
constexpr int kHeaderRow = 86;
constexpr int kStaffRow = 70;
constexpr int kWeekBarCap = 240;
constexpr int kCopyIconSize = 18;
const QColor kInitialCircle(0xBB, 0xDE, 0xFB);

// Empties a layout for a rebuild, going down into nested layouts. Taking an item out does not
// delete its widget, so the widget goes first and then the item; for a nested layout the item is
// the layout itself. Widgets are deleted at once, so pointers to them are dangling afterwards.
void clearScheduleLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        else if (QLayout *inner = item->layout())
            clearScheduleLayout(inner);
        delete item;
    }
}

// Text is centred unless the caller says otherwise. Callers that want it at the right edge add
// AlignAbsolute, because Qt mirrors a plain AlignRight in a right-to-left widget.
QLabel *scheduleText(const QString &text, const QString &style, QWidget *parent, Qt::Alignment align = Qt::AlignCenter)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(align);
    AppTheme::setStyle(label, style);
    return label;
}

// A thin bar that runs while something loads.
QProgressBar *busyBar(const QString &name, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(name);
    // A range from 0 to 0 makes QProgressBar show endless movement instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    AppTheme::setStyle(bar,
                       u"QProgressBar { border: none; background: @divider; }"
                       u" QProgressBar::chunk { background: @main; }"_s);
    // Hidden from the start; refreshBusy() shows it while work is running.
    bar->hide();
    return bar;
}

// A frame as high as what it holds, up to `cap`; beyond it what it holds
// scrolls within that height.
class CappedScrollArea : public ContentScrollArea {
public:
    // Scrolls up and down only. The Maximum policy makes the size hint an upper bound, so the
    // surrounding column cannot stretch the area beyond its content.
    CappedScrollArea(int cap, QWidget *parent) : ContentScrollArea(parent), m_cap(cap)
    {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        setMaximumHeight(cap);
    }

    // With a cap of 240, content 180 high gives 180 and content 400 high gives 240 with scrolling.
    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), std::min(m_cap, innerHeight())}; }
    // The minimum height equals the preferred one, so a crowded column cannot squeeze the area;
    // the width may shrink freely.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

private:
    // Wrapped labels and flowing chips grow taller as the area gets narrower, so the height is
    // asked for the real viewport width. The plain size hint serves while there is no width yet,
    // or when the content does not depend on it.
    int innerHeight() const
    {
        const QWidget *inner = widget();
        if (!inner)
            return 0;
        const int width = viewport()->width();
        return inner->hasHeightForWidth() && width > 0 ? inner->heightForWidth(width) : inner->sizeHint().height();
    }

    int m_cap;
};

// One frame of a small turning ring, drawn as an icon.
QIcon spinnerFrame(int angle, const QColor &colour, qreal ratio)
{
    // The pixmap is made in device pixels but painted in logical ones: at a ratio of 2 it is 36 by
    // 36 pixels, while the drawing below still works in an 18 by 18 square. This keeps the ring
    // sharp on dense screens.
    QPixmap picture(QSize(kCopyIconSize, kCopyIconSize) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The minus sign makes
    // growing angles turn the ring clockwise, and 270 * 16 leaves a quarter of it open. The inset
    // of 2 keeps the 2 wide pen inside the picture.
    painter.drawArc(QRectF(2, 2, kCopyIconSize - 4, kCopyIconSize - 4), -angle * 16, 270 * 16);
    return QIcon(picture);
}

QToolButton *weekArrow(const QString &icon, const QString &tip, QWidget *parent, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(appIcon(icon));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    // The button has only an icon, so the tip also serves as its name for screen readers.
    button->setAccessibleName(tip);
    return button;
}

QString employeeName(const Employee &employee)
{
    return employee.firstName + u' ' + employee.lastName;
}

} // namespace

// Builds all fixed widgets once, in the order that refresh() relies on. Nothing is read here; the
// first load is set off from showEvent(). A null owner is allowed and leaves the screen without
// data.
ScheduleScreen::ScheduleScreen(OwnerProvider *owner, AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_owner(owner),
      m_auth(auth),
      m_weekStart(sw::sundayOf(Clock::instance().now().date()))
{
    setObjectName(u"ScheduleScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new NuvelaAppBar(u"סידור עבודה"_s, this);
    m_refresh = m_bar->addRefreshAction(u"ScheduleRefresh"_s, u"רענן סידור"_s, [this] {
        // Lets readSettingsQuietly() try again after a failed attempt; without this the settings
        // would not be asked for again on this screen.
        m_settingsTried = false;
        loadSchedule();
    });
    auto *import = new QToolButton(m_bar);
    import->setObjectName(u"ScheduleImport"_s);
    import->setIcon(appIcon(u"document_upload"_s));
    import->setIconSize(QSize(24, 24));
    import->setAutoRaise(true);
    import->setToolTip(u"ייבוא לוח חופשות (תמונה / PDF / תבנית)"_s);
    import->setAccessibleName(import->toolTip());
    connect(import, &QToolButton::clicked, this, [this] {
        // A lambda without captures that takes the screen as a parameter: parameters are copied
        // into the coroutine and survive each wait, whereas captures would be gone with the lambda
        // object. The push resumes when the calendars screen closes, and the week is then read
        // again to show calendar changes.
        [](QPointer<ScheduleScreen> self) -> QCoro::Task<> {
            Navigator *navigator = Navigator::of(self);
            if (!navigator || !self->m_owner)
                co_return;
            co_await navigator->push(new VacationCalendarsScreen(self->m_owner),
                                     RouteSettings(u"/owner/VacationCalendarsScreen"_s));
            if (self)
                co_await self->loadSchedule();
        }(this);
    });
    m_bar->addAction(import);
    m_tabs = new QTabBar(m_bar);
    m_tabs->setObjectName(u"ScheduleTabs"_s);
    m_tabs->setExpanding(true);
    // The tab order is a contract: index 0 is the weekly table, 1 the generator and 2 the
    // calendar. The pages are added to the stack below in the same order, and refreshBottom() and
    // generateSchedule() rely on index 0.
    m_tabs->addTab(u"סידור שבועי"_s);
    m_tabs->addTab(u"מחולל אוטומטי"_s);
    m_tabs->addTab(u"לוח וחגים"_s);
    m_bar->setBottom(m_tabs);
    column->addWidget(m_bar);

    m_pages = new QStackedWidget(this);
    auto *weekly = new QWidget;
    buildWeeklyTab(weekly);
    m_pages->addWidget(weekly);
    auto *generator = new QWidget;
    buildGeneratorTab(generator);
    m_pages->addWidget(generator);
    m_calendar = new CombinedCalendarScreen(m_auth, {.isEmbedded = true});
    m_pages->addWidget(m_calendar);
    column->addWidget(ScreenA11y::body(m_pages, u"סידור עבודה"_s), 1);
    // The settings are needed for the figures in the generator's summary, so they are read when
    // that tab is opened. The bottom bar is updated because it belongs to the weekly tab alone.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        if (index == 1)
            readSettingsQuietly();
        refreshBottom();
    });

    m_bottom = new QWidget(this);
    m_bottom->setObjectName(u"ScheduleBottomBar"_s);
    auto *bottom = new QHBoxLayout(m_bottom);
    bottom->setContentsMargins(12, 8, 12, 8);
    m_save = new QPushButton(u"שמור סידור"_s, m_bottom);
    m_save->setObjectName(u"ScheduleSave"_s);
    m_save->setMinimumHeight(44);
    connect(m_save, &QPushButton::clicked, this, [this] { saveSchedule(); });
    m_unsavedTag = new QLabel(u"שינויים לא שמורים"_s, m_bottom);
    m_unsavedTag->setObjectName(u"ScheduleUnsaved"_s);
    AppTheme::setStyle(m_unsavedTag,
                       u"background: #FFE0B2; color: #E65100; border-radius: 10px; padding: 4px 10px;"
                       u" font-size: @fs(12);"_s);
    bottom->addWidget(m_save, 1);
    bottom->addWidget(m_unsavedTag);
    column->addWidget(m_bottom);

    // Any change in the provider, such as newly loaded employees or classes, redraws the whole
    // screen.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, [this] { refresh(); });
    // Must come after both tabs and the bottom bar are built, because refresh() uses their widgets
    // without null checks.
    refresh();
}

// Gives an empty string both without an owner and without a token.
QString ScheduleScreen::token() const
{
    return m_owner && m_owner->token() ? *m_owner->token() : QString();
}

void ScheduleScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The back button may be missing, so its texts are set here only when the bar has one.
    if (QToolButton *back = m_bar->backButton()) {
        back->setToolTip(u"חזור"_s);
        back->setAccessibleName(u"חזור"_s);
    }
    list_parts::runOnceSoon(this, m_started, [this] { loadSchedule(); });
}

QStringList ScheduleScreen::visibleDays() const
{
    return sw::visibleDayKeys(m_owner ? m_owner->settings() : std::nullopt);
}

sw::DayHours ScheduleScreen::hoursOf(const QString &day) const
{
    return sw::daycareHoursForDay(m_owner ? m_owner->settings() : std::nullopt, day);
}

// True only when the week on screen was read successfully and no read is running. m_readWeek is
// empty after a change of week, so the cleared table cannot be saved over assignments that were
// never seen.
bool ScheduleScreen::canSave() const
{
    return !m_isLoading && m_readWeek == m_weekStart;
}

// Puts the values from the employee's profile in place of the entries in m_prefs. It runs after
// each load that reaches its end, so changes made in the generator tab last until the next load.
void ScheduleScreen::syncPrefs()
{
    if (!m_owner)
        return;
    for (const Employee &employee : m_owner->employees())
        m_prefs.insert(employee.id, sw::empPrefFor(employee));
}

void ScheduleScreen::readSettingsQuietly()
{
    // One silent read at a time; a failed one waits for a refresh or a new visit.
    if (!m_owner || !m_owner->token() || m_owner->settings() || m_settingsReading || m_settingsTried)
        return;
    m_settingsReading = true;
    m_settingsTried = true;
    // Owner and screen go in as parameters so the coroutine holds its own guarded pointers. If the
    // screen has gone by the time the read ends, its flag is not touched.
    [](QPointer<ScheduleScreen> self, QPointer<OwnerProvider> owner) -> QCoro::Task<> {
        co_await owner->loadSettings(true);
        if (self) {
            self->m_settingsReading = false;
            self->refresh();
        }
    }(this, m_owner);
}

void ScheduleScreen::clearWeek()
{
    // Another week's cells are never shown or saved as this week's.
    m_cells.clear();
    m_annotations.clear();
    m_staffing.clear();
    // With no week marked as read, canSave() stays false until loadSchedule() succeeds for the new
    // week.
    m_readWeek.reset();
    m_unsaved = false;
}

// Moves by whole weeks, so m_weekStart stays a Sunday. refresh() is called here as well because
// loadSchedule() returns without redrawing when there is no owner.
void ScheduleScreen::changeWeek(int step)
{
    m_weekStart = m_weekStart.addDays(7 * step);
    clearWeek();
    refresh();
    loadSchedule();
}

// Accepts any day and moves to its week: a Wednesday leads to the Sunday three days earlier. A day
// in the week already shown changes nothing, which keeps edits that are not saved yet.
void ScheduleScreen::setWeekFromDate(const QDate &day)
{
    const QDate sunday = sw::sundayOf(day);
    if (sunday == m_weekStart)
        return;
    m_weekStart = sunday;
    clearWeek();
    refresh();
    loadSchedule();
}

// Reads employees and classes if the provider has none, then the schedule of the week. Several
// loads may overlap, so each one remembers its number and week, and only the newest one still
// matching the screen may store its reply.
QCoro::Task<> ScheduleScreen::loadSchedule()
{
    if (!m_owner)
        co_return;
    const QPointer<ScheduleScreen> self(this);
    const QPointer<OwnerProvider> owner = m_owner;
    // If a second load starts while the first is waiting, the counter goes from 1 to 2. The first
    // then finds that its number no longer matches and leaves without touching the cells or
    // m_isLoading, which the second one clears.
    const quint64 generation = ++m_loadGeneration;
    const QDate week = m_weekStart;
    m_isLoading = true;
    refresh();
    // An existing list is not read again here. Code that needs fresh employees or classes has to
    // reload them itself, as openPage() does.
    if (owner->employees().isEmpty())
        co_await owner->loadEmployees(std::nullopt, false);
    if (self && owner && owner->classes().isEmpty())
        co_await owner->loadClasses(false, false);
    if (!self || !owner)
        co_return;
    const OwnerProvider::Reply reply = co_await owner->getSchedule(week.toString(u"yyyy-MM-dd"_s));
    if (!self || !owner || generation != m_loadGeneration || week != m_weekStart)
        co_return;
    // Setup check, cells, annotations and m_readWeek change together. After a failed read they
    // stay as they were, so a week that was never read still cannot be saved.
    if (reply) {
        m_setup = sw::setupCheckOf(*reply);
        m_cells = sw::cellsOf(*reply);
        m_annotations = sw::annotationsOf(*reply);
        m_readWeek = week;
    }
    syncPrefs();
    // Not awaited: the table appears without the staffing figures, and loadStaffing() adds them to
    // the day headings when they arrive.
    loadStaffing();
    m_isLoading = false;
    m_unsaved = false;
    refresh();
    Q_EMIT loadEnded();
    // The gate waits for the user, so it is started from the event loop instead of being awaited.
    // Callers that await this load, such as copying or generating, can finish without waiting for
    // the dialog.
    if (!m_setup.ok)
        QTimer::singleShot(0, this, [this] { openSetupGateIfNeeded(); });
}

QCoro::Task<> ScheduleScreen::loadStaffing()
{
    if (!m_owner)
        co_return;
    const QPointer<ScheduleScreen> self(this);
    const QDate week = m_weekStart;
    const OwnerProvider::Reply reply = co_await m_owner->getStaffingStatus(week.toString(u"yyyy-MM-dd"_s));
    // A reply for a week no longer shown is dropped.
    if (!self || !reply || week != m_weekStart)
        co_return;
    m_staffing = sw::staffingOf(*reply);
    // Only the day headings of the table show these figures, so the other parts are not redrawn.
    refreshTable();
}

// Sends all cells of the week on screen. On success the unsaved mark goes away; on failure the
// mark and the cells stay, so the user can try again, and the provider's error is shown if it has
// one.
QCoro::Task<> ScheduleScreen::saveSchedule()
{
    if (!m_owner)
        co_return;
    // The button is already disabled in this state; the check here also covers other callers and
    // tells the user why nothing was saved.
    if (!canSave()) {
        UiBridge::snack(u"הסידור של השבוע המוצג עדיין לא נטען — רעננו ונסו שוב."_s, SnackKind::failure);
        co_return;
    }
    const QPointer<ScheduleScreen> self(this);
    const QPointer<OwnerProvider> owner = m_owner;
    const QJsonArray rows = sw::saveRows(m_cells);
    const OwnerProvider::Reply reply = co_await owner->saveSchedule(rows, weekStartText());
    if (!self)
        co_return;
    if (reply) {
        m_unsaved = false;
        UiBridge::snack(u"הסידור נשמר בהצלחה!"_s, SnackKind::success);
    } else if (owner && owner->error() && !owner->error()->isEmpty()) {
        UiBridge::snack(*owner->error(), SnackKind::destructive);
    }
    refresh();
    Q_EMIT actionEnded();
}

// Asks for confirmation, lets the provider copy the assignments, and then reads the week again,
// since the reply is used only for its message. Closing the dialog without an answer gives an
// invalid value, which counts as a refusal.
QCoro::Task<> ScheduleScreen::copyFromPreviousWeek()
{
    const QPointer<ScheduleScreen> self(this);
    auto *dialog = new ConfirmDialog(u"העתקת סידור מהשבוע שעבר"_s,
                                     u"כל השיבוצים לשבוע המוצג יימחקו, וייבואו משבוע המקור (השבוע שקדם). להמשיך?"_s,
                                     u"ביטול"_s, u"העתקה"_s, false);
    dialog->setObjectName(u"ScheduleCopyDialog"_s);
    const QVariant answer = co_await openPopup(this, dialog, u"/schedule/copy"_s);
    if (!self || !answer.toBool() || !m_owner) {
        if (self)
            Q_EMIT actionEnded();
        co_return;
    }
    const QPointer<OwnerProvider> owner = m_owner;
    // While this is set refreshBusy() turns the ring on the button, and refreshWeekly() locks the
    // week arrows and the copy button.
    m_isCopying = true;
    refresh();
    // The source is the Sunday seven days before the week on screen, the target is that week
    // itself.
    const OwnerProvider::Reply reply =
        co_await owner->copyScheduleFromWeek(m_weekStart.addDays(-7).toString(u"yyyy-MM-dd"_s), weekStartText());
    if (!self)
        co_return;
    m_isCopying = false;
    if (!reply) {
        UiBridge::snack(owner_list::errorOr(owner, u"שגיאה לא ידועה"_s), SnackKind::failure);
        refresh();
        Q_EMIT actionEnded();
        co_return;
    }
    const QString message = reply->value(u"message"_s).toString();
    UiBridge::snack(message.isEmpty() ? u"ההעתקה הושלמה"_s : message, SnackKind::success);
    // Awaited so that actionEnded is emitted only after the copied cells have been read and drawn.
    co_await loadSchedule();
    if (self)
        Q_EMIT actionEnded();
}

// Changes the local copy only; nothing is sent before saveSchedule(). A missing cell removes the
// day, which is how an assignment is cleared. The week is marked as unsaved even if the new cell
// equals the old one.
void ScheduleScreen::applyCell(qint64 employeeId, const QString &day, const std::optional<sw::Cell> &cell)
{
    QMap<QString, sw::Cell> &days = m_cells[employeeId];
    if (cell)
        days.insert(day, *cell);
    else
        days.remove(day);
    m_unsaved = true;
    refresh();
}

// Does nothing on a day when the daycare is closed. The editor gets copies of the cell, employee
// and classes, and its answer is applied only when it closes with a save.
QCoro::Task<> ScheduleScreen::editCell(qint64 employeeId, QString day)
{
    if (!m_owner || hoursOf(day).closed)
        co_return;
    const QPointer<ScheduleScreen> self(this);
    const sw::DayHours hours = hoursOf(day);
    sw::Cell cell = m_cells.value(employeeId).value(day);
    if (!m_cells.value(employeeId).contains(day))
        cell = {};
    // Times are taken from the existing assignment first, then from the daycare's hours for the
    // day, and last from the fixed 07:00 and 17:00. On a day open from 07:30 to 13:00 an empty
    // cell therefore starts with exactly those hours.
    if (cell.start.isEmpty())
        cell.start = hours.start.isEmpty() ? u"07:00"_s : hours.start;
    if (cell.end.isEmpty())
        cell.end = hours.end.isEmpty() ? u"17:00"_s : hours.end;
    // Stays empty when no employee has this id; the editor then opens without a name and without
    // an availability warning.
    std::optional<Employee> employee;
    for (const Employee &known : m_owner->employees())
        if (known.id == employeeId) {
            employee = known;
            break;
        }
    auto *dialog = new ShiftEditorDialog(employee, day, cell, m_owner->classes());
    const QVariantMap answer = (co_await openPopup(this, dialog, u"/schedule/shift"_s)).toMap();
    // A missing "cell" key means the dialog was dismissed and the table stays as it is. That
    // differs from a "cell" with an empty class_id, which fromMap() turns into nullopt and
    // applyCell() into a removal.
    if (!self || !answer.contains(u"cell"_s)) {
        if (self)
            Q_EMIT actionEnded();
        co_return;
    }
    applyCell(employeeId, day, ShiftEditorDialog::fromMap(answer.value(u"cell"_s).toMap()));
    Q_EMIT actionEnded();
}

// Reached both after a load and from the generate button, so m_gateOpen keeps a second gate from
// opening over the first. An answer with neither a recheck nor a target leaves the week on screen.
QCoro::Task<> ScheduleScreen::openSetupGateIfNeeded()
{
    if (m_setup.ok || m_gateOpen)
        co_return;
    const QPointer<ScheduleScreen> self(this);
    m_gateOpen = true;
    auto *dialog = new ScheduleSetupDialog(m_setup.items);
    const QVariantMap answer = (co_await openPopup(this, dialog, u"/schedule/setup"_s)).toMap();
    if (!self)
        co_return;
    // Has to be cleared before the reload below, or the gate could not open again when the check
    // still fails.
    m_gateOpen = false;
    if (answer.value(u"recheck"_s).toBool()) {
        co_await loadSchedule();
        co_return; // a read that leaves the check failing opens the gate again
    }
    if (answer.contains(u"target"_s))
        co_await actOnSetupItem(answer);
}

// Opens an owner page by name, waits until it closes and then reloads the one list that page can
// have changed. The parameters are taken by value because the coroutine outlives the caller's
// temporaries.
QCoro::Task<> ScheduleScreen::openPage(QString screen, QVariant arguments, QString reload)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator || !m_owner)
        co_return;
    const QPointer<ScheduleScreen> self(this);
    const QPointer<OwnerProvider> owner = m_owner;
    co_await navigator->push(owner_screens::create(screen, QString(), arguments), RouteSettings(u"/owner/"_s + screen));
    if (!self || !owner)
        co_return;
    // loadSchedule() reads employees and classes only when their lists are empty, so without this
    // step a new class or employee would not show up.
    if (reload == u"settings")
        co_await owner->loadSettings(true);
    else if (reload == u"classes")
        co_await owner->loadClasses(false, false);
    else
        co_await owner->loadEmployees(std::nullopt, false);
}

// Sends the user to the page that can complete the missing item. Whatever the outcome, the
// schedule is then read again, which repeats the setup check and can bring the gate back with the
// items that remain.
QCoro::Task<> ScheduleScreen::actOnSetupItem(QVariantMap answer)
{
    const QPointer<ScheduleScreen> self(this);
    const QString target = answer.value(u"target"_s).toString();
    if (target == u"settings") {
        co_await openPage(u"OwnerSettingsScreen"_s, {}, u"settings"_s);
    } else if (target == u"classes") {
        co_await openPage(u"ClassesScreen"_s, {}, u"classes"_s);
    } else if (target == u"new_employee") {
        co_await openPage(u"EmployeeFormScreen"_s, {}, u"employees"_s);
    } else if (target == u"employee" && answer.contains(u"employee_id"_s)) {
        const qint64 id = answer.value(u"employee_id"_s).toLongLong();
        const auto known = [this, id] {
            for (const Employee &employee : m_owner->employees())
                if (employee.id == id)
                    return true;
            return false;
        };
        // The list held by the provider may be empty or out of date, so it is read once more
        // before the employee is reported as not found.
        if (m_owner && !known())
            co_await m_owner->loadEmployees(std::nullopt, false);
        // The lambda uses both the screen and the owner, so they are checked again after the wait
        // and before it is called.
        if (!self || !m_owner)
            co_return;
        if (!known())
            UiBridge::snack(u"עובד/ת #"_s + QString::number(id) + u" לא נמצא/ה. רעננו מסך «עובדים»."_s);
        else
            co_await openPage(u"EmployeeFormScreen"_s, QVariantMap{{u"id"_s, id}}, u"employees"_s);
    } else {
        // Reached for an unknown target, and for "employee" without an id.
        UiBridge::snack(u"השלימו את ההגדרות ממסכי «המעון שלי» (עובדים, כיתות, הגדרות)."_s);
    }
    if (self)
        co_await loadSchedule();
}

// Runs the generator with the current preferences for the week on screen. An incomplete setup
// leads to the gate instead, and m_isGenerating keeps a second run from starting. The new cells
// are not taken from the reply: it supplies the messages, and the schedule itself is read with
// loadSchedule().
QCoro::Task<> ScheduleScreen::generateSchedule()
{
    if (!m_setup.ok) {
        co_await openSetupGateIfNeeded();
        co_return;
    }
    if (!m_owner || m_isGenerating)
        co_return;
    const QPointer<ScheduleScreen> self(this);
    const QPointer<OwnerProvider> owner = m_owner;
    m_isGenerating = true;
    refresh();
    const OwnerProvider::Reply reply = co_await owner->generateSchedule(sw::preferencesJson(m_prefs), weekStartText());
    if (!self)
        co_return;
    if (!reply) {
        m_isGenerating = false;
        refresh();
        Q_EMIT actionEnded();
        co_return;
    }
    QStringList warnings;
    QStringList notices;
    QString message;
    bool applied = true;
    // Reading the messages can throw on unexpected content. The error is then logged and shown,
    // and the cells, tab and earlier messages stay as they are.
    try {
        warnings = sw::messageList(*reply, u"warnings"_s);
        notices = sw::messageList(*reply, u"info_notices"_s);
        message = reply->value(u"message"_s).toVariant().toString();
    } catch (const std::exception &error) {
        applied = false;
        qCWarning(lcCalendars).noquote() << "Schedule generate apply error:" << error.what();
        UiBridge::snack(u"שגיאה בטעינת הסידור: "_s + friendlyErrorMessage(error), SnackKind::failure);
    }
    if (applied)
        co_await loadSchedule();
    if (!self)
        co_return;
    m_isGenerating = false;
    if (applied) {
        m_unsaved = false;
        // Back to the weekly tab, where the result and the messages bar are shown.
        m_tabs->setCurrentIndex(0);
        m_warnings = warnings;
        m_notices = notices;
        // A message in the reply comes before the two built-in texts. Only warnings change the
        // kind of the snack: with notices alone it is still a success.
        const bool any = !warnings.isEmpty() || !notices.isEmpty();
        const QString text = !message.isEmpty() ? message
            : any ? u"הסידור נוצר — יש הודעות בתחתית הסידור"_s
                  : u"הסידור נוצר"_s;
        UiBridge::snack(text, warnings.isEmpty() ? SnackKind::success : SnackKind::warning);
        // Opened from the event loop, so this run ends and reports actionEnded without waiting for
        // the user to close the sheet.
        if (any)
            QTimer::singleShot(0, this, [this] { showMessagesSheet(); });
    }
    refresh();
    Q_EMIT actionEnded();
}

// Opens from the lists kept by the screen, so it can be shown again from the messages bar. Once
// the bar has been dismissed the lists are empty and this does nothing.
QCoro::Task<> ScheduleScreen::showMessagesSheet()
{
    if (m_warnings.isEmpty() && m_notices.isEmpty())
        co_return;
    auto *sheet = new GeneratorMessagesSheet(m_warnings, m_notices);
    connect(sheet, &GeneratorMessagesSheet::copyAsked, this, [this] { copyGeneratorMessages(); });
    co_await BottomSheet::open(this, sheet, u"/schedule/messages"_s);
}

void ScheduleScreen::copyGeneratorMessages()
{
    // Takes the screen's own lists, so the sheet and the bar copy the same text. The count in the
    // snack adds both kinds: 2 warnings and 3 notices give 5.
    const QString text = sw::messagesClipboardText(m_warnings, m_notices);
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
    UiBridge::snack(u"הועתק "_s + QString::number(m_warnings.size() + m_notices.size()) + u" פריטים ללוח"_s,
                    SnackKind::info, std::chrono::milliseconds(2000));
}

// Creates the lasting widgets of the tab; refreshWeekly(), refreshTable() and refreshMessagesBar()
// fill them later. The hosts for chips, table and messages stay in place, and only the contents of
// their layouts are rebuilt.
void ScheduleScreen::buildWeeklyTab(QWidget *page)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_weeklyBusy = busyBar(u"ScheduleWeeklyBusy"_s, page);
    outer->addWidget(m_weeklyBusy);
    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(u"ScheduleWeeklyScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    m_status = scheduleText(QString(), QString(), body);
    m_status->setObjectName(u"ScheduleStatusLine"_s);
    column->addWidget(m_status);
    // Takes the place of the week bar and the table when there are no classes; refreshWeekly()
    // switches between them.
    m_noClasses = new QWidget(body);
    auto *warn = new QVBoxLayout(m_noClasses);
    auto *icon = new QLabel(m_noClasses);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(appIcon(u"warning_2"_s, QColor(0xFB, 0x8C, 0x00)).pixmap(48, 48));
    warn->addWidget(icon);
    warn->addWidget(scheduleText(u"יש להגדיר כיתות תחילה לפני יצירת סידור עבודה"_s, u"color: #E65100;"_s, m_noClasses));
    column->addWidget(m_noClasses);

    // The week bar keeps to its height cap and scrolls within it.
    m_weekBarFrame = new CappedScrollArea(kWeekBarCap, body);
    m_weekBarFrame->setObjectName(u"ScheduleWeekBarFrame"_s);
    m_weekBar = new QWidget;
    m_weekBar->setObjectName(u"ScheduleWeekBar"_s);
    auto *bar = new QVBoxLayout(m_weekBar);
    bar->setContentsMargins(0, 0, 0, 0);
    auto *nav = new QHBoxLayout;
    // In a right-to-left row the first button sits at the right end, so the icons are swapped to
    // make each arrow point outwards. The direction was set at the start of the constructor,
    // before this call.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_previous =
        weekArrow(rtl ? u"arrow_forward"_s : u"arrow_back"_s, u"השבוע הקודם"_s, m_weekBar, u"SchedulePreviousWeek"_s);
    m_next = weekArrow(rtl ? u"arrow_back"_s : u"arrow_forward"_s, u"השבוע הבא"_s, m_weekBar, u"ScheduleNextWeek"_s);
    connect(m_previous, &QToolButton::clicked, this, [this] { changeWeek(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { changeWeek(1); });
    m_range = scheduleText(QString(), u"font-weight: 600; font-size: @fs(15); color: @heading;"_s, m_weekBar);
    m_range->setObjectName(u"ScheduleWeekRange"_s);
    nav->addWidget(m_previous);
    nav->addWidget(m_range, 1);
    nav->addWidget(m_next);
    bar->addLayout(nav);
    m_copy = new QPushButton(u"העתק סידור מהשבוע הקודם"_s, m_weekBar);
    m_copy->setObjectName(u"ScheduleCopyPrevious"_s);
    m_copy->setProperty("buttonStyle", u"outlined"_s);
    m_copy->setIcon(appIcon(u"copy"_s, QColor::fromRgb(AppTheme::kMain)));
    m_copy->setIconSize(QSize(kCopyIconSize, kCopyIconSize));
    // While the copy runs its icon is a small turning ring.
    m_copySpin = new QTimer(this);
    // Each tick turns the ring by 30 degrees, so twelve ticks of 60 ms make a full turn in about
    // 0.7 seconds.
    m_copySpin->setInterval(60);
    connect(m_copySpin, &QTimer::timeout, this, [this] {
        m_copySpinAngle = (m_copySpinAngle + 30) % 360;
        m_copy->setIcon(spinnerFrame(m_copySpinAngle, QColor::fromRgb(AppTheme::kMain), m_copy->devicePixelRatioF()));
    });
    connect(m_copy, &QPushButton::clicked, this, [this] { copyFromPreviousWeek(); });
    bar->addWidget(m_copy);
    m_annotationHost = new QWidget(m_weekBar);
    m_annotationHost->setObjectName(u"ScheduleAnnotations"_s);
    m_annotationChips = new FlowLayout(m_annotationHost, 6);
    bar->addWidget(m_annotationHost);
    // One banner for each day from Sunday to Friday. They are made once, and refreshWeekly() gives
    // them new dates when the week changes.
    for (int i = 0; i < 6; ++i) {
        auto *banner = new VacationDayBanner(m_auth, CalendarRole::owner, m_weekStart.addDays(i),
                                             u"שקלו לדלג על תכנון סידור ליום זה."_s, QMargins(0, 2, 0, 2), m_weekBar);
        m_banners.append(banner);
        bar->addWidget(banner);
    }
    m_weekBarFrame->setWidget(m_weekBar);
    column->addWidget(m_weekBarFrame);

    m_tableHost = new QWidget(body);
    m_tableHost->setObjectName(u"ScheduleTable"_s);
    m_tableLayout = new QVBoxLayout(m_tableHost);
    m_tableLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_tableHost);
    m_messagesHost = new QWidget(body);
    m_messagesLayout = new QVBoxLayout(m_messagesHost);
    m_messagesLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_messagesHost);
    column->addStretch();
    scroll->setWidget(body);
    outer->addWidget(scroll);
}

// Sets up the frame of the tab only; refreshGenerator() rebuilds what is inside m_generatorLayout.
void ScheduleScreen::buildGeneratorTab(QWidget *page)
{
    // The thin bar above the column, and while generating a dim layer with
    // a spinner over the whole tab.
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_generatorBusyBar = busyBar(u"ScheduleGeneratorBusy"_s, page);
    grid->addWidget(m_generatorBusyBar, 0, 0);
    m_generatorScroll = new QScrollArea(page);
    m_generatorScroll->setWidgetResizable(true);
    m_generatorScroll->setFrameShape(QFrame::NoFrame);
    m_generatorHost = new QWidget;
    m_generatorHost->setObjectName(u"ScheduleGenerator"_s);
    m_generatorLayout = new QVBoxLayout(m_generatorHost);
    m_generatorLayout->setContentsMargins(12, 12, 12, 12);
    m_generatorLayout->setSpacing(10);
    m_generatorScroll->setWidget(m_generatorHost);
    grid->addWidget(m_generatorScroll, 1, 0);
    grid->setRowStretch(1, 1);
    m_generatorBusy = new QWidget(page);
    m_generatorBusy->setObjectName(u"ScheduleGeneratorBusyLayer"_s);
    m_generatorBusy->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(m_generatorBusy, u"#ScheduleGeneratorBusyLayer { background: rgba(0, 0, 0, 60); }"_s);
    m_generatorBusy->setAccessibleName(u"מייצר סידור…"_s);
    auto *centre = new QVBoxLayout(m_generatorBusy);
    centre->addWidget(new ProgressRing(40, 3, m_generatorBusy), 0, Qt::AlignCenter);
    // Spans both grid rows, so the layer lies over the thin bar and the scroll area in the same
    // cells. refreshBusy() raises it when it is shown.
    grid->addWidget(m_generatorBusy, 0, 0, 2, 1);
    m_generatorBusy->hide();
}

// Finds a cell by the properties that refreshTable() puts on it. Closed days and inactive
// employees have no such cell and give a null pointer. The result is valid only until the table is
// next rebuilt.
QWidget *ScheduleScreen::cellWidget(qint64 employeeId, const QString &day) const
{
    for (QWidget *cell : m_tableHost->findChildren<QWidget *>(u"ScheduleCell"_s))
        if (cell->property("employeeId").toLongLong() == employeeId && cell->property("day").toString() == day)
            return cell;
    return nullptr;
}

// Draws everything from the current state. The table, the messages bar and the generator form are
// deleted and built anew, so pointers to widgets inside them must not be kept across this call.
void ScheduleScreen::refresh()
{
    refreshWeekly();
    refreshTable();
    refreshMessagesBar();
    refreshGenerator();
    refreshBusy();
    refreshBottom();
    m_refresh->setEnabled(!m_isLoading);
}

bool ScheduleScreen::copyIconSpins() const
{
    return m_copySpin->isActive();
}

void ScheduleScreen::refreshBusy()
{
    m_weeklyBusy->setVisible(m_isLoading || m_isCopying);
    // The ring is started and stopped only when the state changes. refresh() may run several times
    // during one copy, and starting again each time would make the ring jump back to its first
    // angle.
    if (m_isCopying && !m_copySpin->isActive()) {
        m_copySpinAngle = 0;
        m_copy->setIcon(spinnerFrame(0, QColor::fromRgb(AppTheme::kMain), m_copy->devicePixelRatioF()));
        m_copySpin->start();
    } else if (!m_isCopying && m_copySpin->isActive()) {
        m_copySpin->stop();
        m_copy->setIcon(appIcon(u"copy"_s, QColor::fromRgb(AppTheme::kMain)));
    }
    // The whole generator tab is held while a generation runs.
    m_generatorBusyBar->setVisible(m_isGenerating);
    m_generatorBusy->setVisible(m_isGenerating);
    m_generatorScroll->setEnabled(!m_isGenerating);
    if (m_isGenerating)
        m_generatorBusy->raise();
}

// The bar belongs to the weekly tab, so it disappears on the others, while the save button follows
// canSave().
void ScheduleScreen::refreshBottom()
{
    const bool weekly = m_tabs->currentIndex() == 0;
    m_bottom->setVisible(weekly);
    m_unsavedTag->setVisible(m_unsaved);
    m_save->setEnabled(canSave());
}

void ScheduleScreen::refreshWeekly()
{
    const qsizetype staff = m_owner ? m_owner->employees().size() : 0;
    const qsizetype classes = m_owner ? m_owner->classes().size() : 0;
    m_status->setText(u"נטענו: "_s + QString::number(staff) + u" עובדים · "_s + QString::number(classes)
                      + u" כיתות · "_s + QString::number(sw::cellCount(m_cells)) + u" שיבוצים השבוע"_s);
    // Green once there are both employees and classes, pale yellow while either is missing.
    AppTheme::setStyle(m_status,
                       u"border-radius: 8px; padding: 6px; font-size: @fs(12); background: %1;"_s.arg(
                           staff > 0 && classes > 0 ? u"#E8F5E9"_s : u"#FFF8E1"_s));
    // The request to define classes waits for the end of the load, so it does not appear just
    // because the first read is still running.
    const bool noClasses = classes == 0 && !m_isLoading;
    m_noClasses->setVisible(noClasses);
    m_weekBarFrame->setVisible(!noClasses);
    m_tableHost->setVisible(!noClasses);
    m_range->setText(sw::weekRangeText(m_weekStart));
    // The week must not be changed by these buttons while a read or a copy for it is under way.
    const bool busy = m_isLoading || m_isCopying;
    m_previous->setEnabled(!busy);
    m_next->setEnabled(!busy);
    m_copy->setEnabled(!busy);
    for (int i = 0; i < m_banners.size(); ++i)
        m_banners.at(i)->setDate(m_weekStart.addDays(i));
    clearScheduleLayout(m_annotationChips);
    if (!m_annotations.isEmpty()) {
        m_annotationChips->addWidget(scheduleText(u"לוח (שבוע זה):"_s, u"font-size: @fs(12);"_s, m_annotationHost));
        for (const QJsonObject &note : m_annotations) {
            QString text = note.value(u"title"_s).toVariant().toString();
            const QJsonValue yomtov = note.value(u"yomtov"_s);
            // The flag is accepted as true or as the number 1. The suffix needs a title to follow,
            // so an empty title stays empty.
            if ((yomtov == QJsonValue(true) || sw::intFromJson(yomtov) == 1) && !text.isEmpty())
                text += u" (יו״ט)"_s;
            const QString date = note.value(u"date"_s).toString();
            // Cuts day and month out of a yyyy-MM-dd text: one that ends in -10-07 gives 07/10
            // before the title. A shorter text is ignored and the title stands alone.
            if (date.size() >= 10)
                text = date.mid(8, 2) + u'/' + date.mid(5, 2) + u' ' + text;
            // Closures get a red background, all other entries an amber one.
            QLabel *chip = scheduleText(
                text,
                u"border-radius: 10px; padding: 3px 8px; font-size: @fs(11); background: %1;"_s.arg(
                    note.value(u"holiday_sector"_s).toString() == u"closure" ? u"#FFCDD2"_s : u"#FFECB3"_s),
                m_annotationHost);
            chip->setObjectName(u"ScheduleAnnotationChip"_s);
            m_annotationChips->addWidget(chip);
        }
    }
}

// Rebuilds the table as two halves side by side: a fixed column with the names and a grid of days
// that scrolls sideways. Both follow the same sorted staff list and the same row heights, which is
// what keeps a name next to its cells.
void ScheduleScreen::refreshTable()
{
    clearScheduleLayout(m_tableLayout);
    if (!m_owner)
        return;
    const QStringList days = visibleDays();
    const QList<Employee> staff = sw::sortedForSchedule(m_owner->employees());
    const QList<DaycareClass> classes = m_owner->classes();
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    // The staff column stays while the days scroll sideways.
    auto *names = new QWidget(m_tableHost);
    names->setFixedWidth(kStaffColumn);
    auto *nameColumn = new QVBoxLayout(names);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(0);
    QLabel *corner = scheduleText(u"עובד/ת"_s, u"font-weight: 600; background: #F5F7F9;"_s, names);
    corner->setFixedHeight(kHeaderRow);
    nameColumn->addWidget(corner);
    auto *grid = new QWidget;
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(0);
    const QString today = Clock::instance().now().date().toString(u"yyyy-MM-dd"_s);
    for (int d = 0; d < days.size(); ++d) {
        const QString key = days.at(d);
        // The date comes from the key's place in the full week, not from the column. If an earlier
        // day is hidden, the key at index 2 stands in column 1 but still gets the week start plus
        // 2 days.
        const QDate date = m_weekStart.addDays(int(sw::dayKeys().indexOf(key)));
        const bool isToday = date.toString(u"yyyy-MM-dd"_s) == today;
        auto *head = new QWidget(grid);
        head->setFixedSize(kDayColumn, kHeaderRow);
        head->setAttribute(Qt::WA_StyledBackground);
        AppTheme::setStyle(head, u"background: #F5F7F9;"_s);
        auto *lines = new QVBoxLayout(head);
        lines->setContentsMargins(2, 4, 2, 4);
        lines->setSpacing(0);
        lines->addWidget(scheduleText(sw::dayLabel(key),
                                      isToday ? u"color: #1976D2; font-weight: 600;"_s : u"font-weight: 600;"_s, head));
        lines->addWidget(scheduleText(date.toString(u"dd/MM"_s),
                                      isToday ? u"color: #1976D2; font-size: @fs(11);"_s
                                              : u"color: @secondaryText; font-size: @fs(11);"_s,
                                      head));
        // There is no summary until loadStaffing() has answered, and the heading then shows just
        // the day and date.
        if (const std::optional<sw::DaySummary> summary = sw::daySummary(m_staffing, key)) {
            // Red when fewer people are planned than required, otherwise green: 1/2 is red, 2/2
            // and 3/2 are green.
            const auto figure = [&](const QString &label, qint64 planned, qint64 required) {
                QLabel *line = scheduleText(
                    label + u": "_s + QString::number(planned) + u'/' + QString::number(required),
                    u"font-size: @fs(10); color: %1;"_s.arg(planned < required ? u"#D32F2F"_s : u"#2E7D32"_s), head);
                line->setObjectName(u"ScheduleStaffingFigure"_s);
                lines->addWidget(line);
            };
            figure(u"פתיחה"_s, summary->plannedOpen, summary->reqOpen);
            figure(u"סגירה"_s, summary->plannedClose, summary->reqClose);
        }
        cells->addWidget(head, 0, d);
    }
    for (int r = 0; r < staff.size(); ++r) {
        const Employee &employee = staff.at(r);
        // Only active employees get cells that can be edited; the others keep their row, greyed
        // and with their status.
        const bool active = employee.employmentStatus == u"active";
        auto *nameCell = new QWidget(names);
        nameCell->setFixedHeight(kStaffRow);
        nameCell->setAttribute(Qt::WA_StyledBackground);
        AppTheme::setStyle(nameCell, active ? u"border-bottom: 1px solid #ECEFF1;"_s : u"background: #EEEEEE;"_s);
        auto *nameRow = new QHBoxLayout(nameCell);
        nameRow->setContentsMargins(4, 2, 4, 2);
        // The photo in a 32-pixel circle; the first name's initial on light blue without one.
        auto *avatar = new PersonAvatar(employee.firstName, employee.profilePhotoUrl.value_or(QString()), 16, nameCell,
                                        kInitialCircle, QColor(AppTheme::kAvatarInk));
        avatar->setObjectName(u"ScheduleStaffPhoto"_s);
        avatar->setProperty("employeeId", employee.id);
        nameRow->addWidget(avatar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        QLabel *name = scheduleText(employeeName(employee), u"font-size: @fs(12);"_s, nameCell,
                                    Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        // Leaves room for two lines of text, so a long name cannot push the labels below it out of
        // the row of fixed height.
        name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(name);
        if (sw::isManagerEmployee(employee))
            texts->addWidget(scheduleText(u"מנהל/ת"_s, u"font-size: @fs(10); color: @secondaryText;"_s, nameCell,
                                          Qt::AlignRight | Qt::AlignAbsolute));
        if (!active)
            texts->addWidget(scheduleText(sw::statusLabel(employee.employmentStatus),
                                          u"font-size: @fs(10); color: #E65100;"_s, nameCell,
                                          Qt::AlignRight | Qt::AlignAbsolute));
        nameRow->addLayout(texts, 1);
        nameColumn->addWidget(nameCell);
        for (int d = 0; d < days.size(); ++d) {
            const QString key = days.at(d);
            const sw::DayHours hours = hoursOf(key);
            QWidget *cell = nullptr;
            // The employee's status comes before the opening hours: an inactive employee shows the
            // status even on a closed day. Neither kind of cell reacts to a tap.
            if (!active) {
                cell = scheduleText(sw::statusLabel(employee.employmentStatus),
                                    u"color: @secondaryText; background: #EEEEEE;"_s, grid);
            } else if (hours.closed) {
                cell = scheduleText(u"מעון סגור"_s, u"color: @secondaryText; font-size: @fs(11);"_s, grid);
                cell->setObjectName(u"ScheduleClosedCell"_s);
            } else {
                const qint64 id = employee.id;
                // The id and day key are copied into the handler, since the loop variables are
                // gone when the user taps.
                auto *tap = new TapFrame([this, id, key] { editCell(id, key); }, grid);
                tap->setObjectName(u"ScheduleCell"_s);
                // cellWidget() finds the cell by the object name and these two properties.
                tap->setProperty("employeeId", id);
                tap->setProperty("day", key);
                auto *lines = new QVBoxLayout(tap);
                lines->setContentsMargins(4, 4, 4, 4);
                lines->setSpacing(2);
                // value() returns an empty cell for a missing entry, whereas operator[] would add
                // empty entries to m_cells just by drawing.
                const sw::Cell value = m_cells.value(employee.id).value(key);
                if (!value.classId.isEmpty()) {
                    // A special role has its own label. Otherwise the class name is looked up by
                    // its id as text, and if the class is no longer in the list the label falls
                    // back to the bare id.
                    QString label = sw::specialLabel(value.classId);
                    if (label.isEmpty()) {
                        label = u"כיתה "_s + value.classId;
                        for (const DaycareClass &cls : classes)
                            if (QString::number(cls.id) == value.classId) {
                                label = cls.name;
                                break;
                            }
                    }
                    QLabel *chip = scheduleText(label,
                                                u"background: #E3F2FD; border-radius: 10px; padding: 2px 6px;"
                                                u" font-size: @fs(11); color: #0D47A1;"_s,
                                                tap);
                    chip->setObjectName(u"ScheduleCellChip"_s);
                    lines->addWidget(chip);
                    lines->addWidget(scheduleText(value.start + u" - "_s + value.end,
                                                  u"font-size: @fs(10); color: @secondaryText;"_s, tap));
                    tap->setProperty("assignment", label);
                } else {
                    // An empty cell shows a dash and the daycare's hours for that day, the same
                    // hours the editor will suggest.
                    lines->addWidget(scheduleText(u"-"_s, QString(), tap));
                    lines->addWidget(scheduleText(hours.start + u" - "_s + hours.end,
                                                  u"font-size: @fs(10); color: @secondaryText;"_s, tap));
                }
                cell = tap;
            }
            cell->setFixedSize(kDayColumn, kStaffRow);
            // Row 0 holds the day headings, so employee r goes into row r + 1.
            cells->addWidget(cell, r + 1, d);
        }
    }
    // The scroll area beside it is 16 pixels taller than the names together; the stretch takes up
    // the difference so the names stay at the top, level with their cells.
    nameColumn->addStretch();
    row->addWidget(names);
    auto *divider = new QFrame(m_tableHost);
    divider->setFixedWidth(1);
    AppTheme::setStyle(divider, u"background: #CFD8DC;"_s);
    row->addWidget(divider);
    auto *days_ = new QScrollArea(m_tableHost);
    days_->setObjectName(u"ScheduleDays"_s);
    days_->setFrameShape(QFrame::NoFrame);
    days_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area is not resizable, so it takes the grid at its own size and scrolls it. That is why
    // the grid is handed over only after it has been filled.
    days_->setWidget(grid);
    // High enough for all rows, since vertical scrolling is left to the outer area of the tab.
    // Five employees give 86 + 5 * 70 + 16 = 452 pixels.
    days_->setFixedHeight(kHeaderRow + kStaffRow * int(staff.size()) + 16);
    row->addWidget(days_, 1);
    m_tableLayout->addLayout(row);
}

// Draws the strip below the table while there are generator messages and removes it when both
// lists are empty. One warning is enough for the warning colours.
void ScheduleScreen::refreshMessagesBar()
{
    clearScheduleLayout(m_messagesLayout);
    if (m_warnings.isEmpty() && m_notices.isEmpty())
        return;
    const bool warnings = !m_warnings.isEmpty();
    auto *strip = new QFrame(m_messagesHost);
    strip->setObjectName(u"GeneratorMessagesBar"_s);
    strip->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(
        strip,
        u"#GeneratorMessagesBar { background: %1; border-radius: 8px; }"_s.arg(warnings ? u"#FFF3E0"_s : u"#E3F2FD"_s));
    auto *row = new QHBoxLayout(strip);
    auto *icon = new QLabel(strip);
    icon->setPixmap(
        appIcon(warnings ? u"warning_2"_s : u"info"_s, warnings ? QColor(0xE6, 0x51, 0x00) : QColor(0x19, 0x76, 0xD2))
            .pixmap(20, 20));
    row->addWidget(icon);
    auto *open = new QPushButton(sw::messagesBarText(m_warnings.size(), m_notices.size()), strip);
    open->setObjectName(u"GeneratorMessagesOpen"_s);
    open->setProperty("buttonStyle", u"text"_s);
    connect(open, &QPushButton::clicked, this, [this] { showMessagesSheet(); });
    row->addWidget(open, 1);
    auto *copy = new QToolButton(strip);
    copy->setObjectName(u"GeneratorMessagesCopyAll"_s);
    copy->setText(u"העתק"_s);
    copy->setToolTip(u"העתק הכל ללוח"_s);
    copy->setAccessibleName(copy->toolTip());
    connect(copy, &QToolButton::clicked, this, [this] { copyGeneratorMessages(); });
    row->addWidget(copy);
    auto *close = new QToolButton(strip);
    close->setObjectName(u"GeneratorMessagesDismiss"_s);
    close->setIcon(appIcon(u"close"_s));
    close->setToolTip(u"סגור הודעות"_s);
    close->setAccessibleName(u"סגור הודעות"_s);
    connect(close, &QToolButton::clicked, this, [this] {
        m_warnings.clear();
        m_notices.clear();
        // The redraw deletes the strip together with the button that was just clicked, so it waits
        // until the click handler has returned.
        QTimer::singleShot(0, this, [this] { refreshMessagesBar(); });
    });
    row->addWidget(close);
    m_messagesLayout->addWidget(strip);
}

// Rebuilds the generator form from the provider's lists and m_prefs. The fields write straight
// into m_prefs by employee id, so a rebuild shows the values entered so far.
void ScheduleScreen::refreshGenerator()
{
    clearScheduleLayout(m_generatorLayout);
    // The button was just deleted with the layout's contents. Cleared here, the pointer stays null
    // when one of the early returns below is taken.
    m_generate = nullptr;
    if (!m_owner)
        return;
    QList<Employee> active;
    for (const Employee &employee : sw::sortedForSchedule(m_owner->employees()))
        if (employee.employmentStatus == u"active")
            active.append(employee);
    QWidget *host = m_generatorHost;
    if (m_owner->classes().isEmpty() || active.isEmpty()) {
        // Nothing to generate for: only what is missing (nothing while the first read runs).
        if (m_isLoading)
            return;
        m_generatorLayout->addStretch();
        auto *icon = new QLabel(host);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(appIcon(u"warning_2"_s, QColor(0xFB, 0x8C, 0x00)).pixmap(48, 48));
        m_generatorLayout->addWidget(icon);
        QLabel *warning =
            scheduleText(u"יש להגדיר כיתות ועובדים לפני השימוש במחולל האוטומטי"_s, u"color: #E65100;"_s, host);
        warning->setObjectName(u"ScheduleGeneratorMissing"_s);
        m_generatorLayout->addWidget(warning);
        m_generatorLayout->addStretch();
        return;
    }
    m_generatorLayout->addWidget(scheduleText(u"יצירת סידור עבודה אוטומטי"_s,
                                              u"font-size: @fs(18); font-weight: bold; color: @heading;"_s, host));
    // Shows Sunday to Friday, the week start plus 5 days.
    auto *picker = new QPushButton(u"שבוע לחישוב\n"_s + m_weekStart.toString(u"dd/MM/yyyy"_s) + u" — "_s
                                       + m_weekStart.addDays(5).toString(u"dd/MM/yyyy"_s),
                                   host);
    picker->setObjectName(u"ScheduleWeekPicker"_s);
    picker->setProperty("buttonStyle", u"outlined"_s);
    // Any day within the allowed range can be picked; setWeekFromDate() moves it to its Sunday and
    // loads that week. Closing the picker without a date changes nothing.
    connect(picker, &QPushButton::clicked, this, [this] {
        [](QPointer<ScheduleScreen> self) -> QCoro::Task<> {
            const std::optional<QDate> day =
                co_await pickDate(self, self->m_weekStart, QDate(2024, 1, 1), QDate(2028, 1, 1));
            if (self && day)
                self->setWeekFromDate(*day);
        }(this);
    });
    m_generatorLayout->addWidget(picker);
    m_generatorLayout->addWidget(scheduleText(u"זמינות והיקף משרה — עובדים"_s, u"font-weight: 600;"_s, host,
                                              Qt::AlignRight | Qt::AlignAbsolute));
    m_generatorLayout->addWidget(scheduleText(
        u"ברירת המחדל נטענת מפרופיל העובדות (שעות, ימים, יום חופש, פתיחה/סגירה) — ניתן לשנות כאן לשבוע זה בלבד."_s,
        u"font-size: @fs(11); color: @secondaryText;"_s, host, Qt::AlignRight | Qt::AlignAbsolute));
    for (const Employee &employee : active) {
        // Covers an employee who joined the list after the last syncPrefs(). Entries that exist
        // are left alone, so values the user has changed survive the rebuild.
        if (!m_prefs.contains(employee.id))
            m_prefs.insert(employee.id, sw::empPrefFor(employee));
        // A reference into the map, used only while this card is being built. The handlers keep
        // the id instead and look the entry up again.
        const sw::EmpPref &pref = m_prefs[employee.id];
        const int scope = sw::scopePercent(pref.weeklyHours);
        // Orange marks a part-time scope below 100 percent, green a full one.
        const QString colour = scope < 100 ? u"#FB8C00"_s : u"#43A047"_s;
        QString title = employeeName(employee) + u" · "_s + QString::number(scope) + u"% משרה"_s;
        if (sw::isManagerEmployee(employee))
            title += u" · מנהל/ת"_s;
        auto *card = new ExpansionCard(title, host);
        card->setObjectName(u"ScheduleEmpPrefCard"_s);
        card->setProperty("employeeId", employee.id);
        card->setProperty("scope", scope);
        card->setSubtitle(sw::scheduleHint(employee));
        AppTheme::setStyle(card, u"ExpansionCard { border: 1px solid %1; border-radius: 10px; }"_s.arg(colour));
        const qint64 id = employee.id;
        auto *fields = new QHBoxLayout;
        // Whole hours are shown with one decimal and others with two: 42 gives 42.0 and 37.5 gives
        // 37.50.
        auto *hours = new QLineEdit(
            QString::number(pref.weeklyHours, 'f', pref.weeklyHours == int(pref.weeklyHours) ? 1 : 2), card);
        hours->setObjectName(u"SchedulePrefHours"_s);
        hours->setAccessibleName(u"שעות/שבוע"_s);
        // Text that is not a number sets the hours to 42. The form is rebuilt because the
        // percentage in the title and the border colour depend on the hours. This waits for the
        // event loop, since the rebuild deletes the field that is sending the signal.
        connect(hours, &QLineEdit::editingFinished, this, [this, id, hours] {
            bool ok = false;
            const double value = hours->text().toDouble(&ok);
            m_prefs[id].weeklyHours = ok ? value : 42;
            QTimer::singleShot(0, this, [this] { refreshGenerator(); });
        });
        fields->addWidget(new QLabel(u"שעות/שבוע"_s, card));
        fields->addWidget(hours);
        auto *daysBox = new QComboBox(card);
        for (int n = 1; n <= 6; ++n)
            daysBox->addItem(QString::number(n), n);
        // The list runs from 1 to 6, so the index is one less than the number of days: 4 days is
        // index 3. The handler below adds the one back.
        daysBox->setCurrentIndex(pref.daysPerWeek - 1);
        connect(daysBox, &QComboBox::currentIndexChanged, this,
                [this, id](int index) { m_prefs[id].daysPerWeek = index + 1; });
        fields->addWidget(new QLabel(u"ימים/שבוע"_s, card));
        fields->addWidget(daysBox);
        auto *offBox = new QComboBox(card);
        offBox->addItem(u"ללא/משתנה"_s, QString());
        for (const QString &day : visibleDays())
            offBox->addItem(sw::dayLabel(day), day);
        // Differs from the first row: that one stores an empty string for none or varying, while
        // this one stores "none" for an employee who has no day off.
        offBox->addItem(u"ללא יום חופשי"_s, u"none"_s);
        // An empty value leaves the box blank, and so does a day that is not among the visible
        // ones. The stored value stays as it is, because the handler is connected afterwards and
        // runs only on a change.
        offBox->setCurrentIndex(pref.dayOff.isEmpty() ? -1 : offBox->findData(pref.dayOff));
        connect(offBox, &QComboBox::currentIndexChanged, this, [this, id, offBox](int index) {
            m_prefs[id].dayOff = index < 0 ? QString() : offBox->itemData(index).toString();
        });
        fields->addWidget(new QLabel(u"יום חופש"_s, card));
        fields->addWidget(offBox);
        card->body()->addLayout(fields);
        // Ties a checkbox to one bool of the preferences through a member pointer. The inner
        // handler copies the id and the member pointer, because the outer lambda and what it
        // refers to are gone by the time the box is toggled.
        const auto check = [&](const QString &label, bool sw::EmpPref::*field) {
            auto *box = new QCheckBox(label, card);
            box->setChecked(pref.*field);
            connect(box, &QCheckBox::toggled, this, [this, id, field](bool on) { m_prefs[id].*field = on; });
            card->body()->addWidget(box);
        };
        check(u"יכול/ה לפתוח"_s, &sw::EmpPref::canOpen);
        check(u"יכול/ה לסגור"_s, &sw::EmpPref::canClose);
        check(u"העדפת בוקר (פתיחה)"_s, &sw::EmpPref::prefersMorning);
        check(u"העדפת אחה״צ (סגירה)"_s, &sw::EmpPref::prefersAfternoon);
        check(u"מתאימה כמחליפה (סדר שיבוץ במחולל)"_s, &sw::EmpPref::canSubstitute);
        m_generatorLayout->addWidget(card);
    }
    auto *summary = new QFrame(host);
    summary->setObjectName(u"ScheduleStaffingSummary"_s);
    summary->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(
        summary, u"#ScheduleStaffingSummary { background: white; border: 1px solid @border; border-radius: 10px; }"_s);
    auto *rows = new QVBoxLayout(summary);
    rows->addWidget(
        scheduleText(u"דרישות כוח אדם"_s, u"font-weight: 600;"_s, summary, Qt::AlignRight | Qt::AlignAbsolute));
    const auto line = [&](const QString &label, const QString &value) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(label, summary));
        row->addStretch();
        row->addWidget(new QLabel(value, summary));
        rows->addLayout(row);
    };
    // These lines are left out until the settings have been read; the end of readSettingsQuietly()
    // redraws the form with them.
    if (const std::optional<DaycareSettings> &settings = m_owner->settings()) {
        line(u"תקנת מעון (הגדרות):"_s, sw::staffingStandardLabel(settings->staffingStandard));
        line(u"אחראיות לפתיחה ביום (הגדרות):"_s, QString::number(settings->staffForOpening));
        line(u"אחראיות לסגירה ביום (הגדרות):"_s, QString::number(settings->staffForClosing));
        line(u"כיסוי חוצה־כיתות:"_s, settings->allowCrossClassCoverage ? u"מותר"_s : u"לא"_s);
        auto *divider = new QFrame(summary);
        divider->setFixedHeight(1);
        AppTheme::setStyle(divider, u"background: @divider;"_s);
        rows->addWidget(divider);
    }
    // A class without a licensed number counts as 0: classes with 3, nothing and 2 add up to 5.
    qint64 licensed = 0;
    for (const DaycareClass &cls : m_owner->classes())
        licensed += cls.licensedStaff.value_or(0);
    // Counts active employees only, the same ones that have a card above.
    line(u"סה\"כ עובדים זמינים:"_s, QString::number(active.size()));
    line(u"סה\"כ תקן כיתות (תקרת רישיון):"_s, QString::number(licensed) + u" עובדות"_s);
    line(u"כיתות:"_s, QString::number(m_owner->classes().size()));
    QLabel *engine = scheduleText(
        u"המנוע: מספר ילדים בכיתה ויחס ילדים/מטפלת מהכיתה; «מורחב» מיישם מקדם רחב יותר על היחס; «מינימום» ו־«מותאם»"
        u" — בלי מקדם. כיסוי חוצה-כיתות כבוי: שיבוץ לתפקידי כיתה מכבד כיתת בית. שמירה לשבוע: בלי «סנכרון מסמכים»"
        u" לענן — עד 25 שורות סידור; עם סנכרון — ללא מגבלה. פתיחה/סגירה: המספרים למעלה, עריכה ב־«הגדרות מעון»."_s,
        u"font-size: @fs(11); color: @secondaryText;"_s, summary, Qt::AlignRight | Qt::AlignAbsolute);
    engine->setObjectName(u"ScheduleEngineNote"_s);
    rows->addWidget(engine);
    m_generatorLayout->addWidget(summary);
    // The label and the disabled state follow m_isGenerating, so a rebuild in the middle of a run
    // still shows the button as busy.
    m_generate = new QPushButton(m_isGenerating ? u"מייצר סידור…"_s : u"צור סידור עבודה"_s, host);
    m_generate->setObjectName(u"ScheduleGenerate"_s);
    m_generate->setMinimumHeight(44);
    m_generate->setEnabled(!m_isGenerating);
    connect(m_generate, &QPushButton::clicked, this, [this] { generateSchedule(); });
    m_generatorLayout->addWidget(m_generate);
    m_generatorLayout->addWidget(scheduleText(u"המערכת תייצר סידור עבודה אופטימלי על פי ההעדפות והדרישות"_s,
                                              u"font-size: @fs(11); color: @secondaryText;"_s, host));
    m_generatorLayout->addStretch();
}

} // namespace nuvela
