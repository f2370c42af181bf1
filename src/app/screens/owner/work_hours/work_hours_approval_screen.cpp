/*
 * Drives one staff member's month of work hours from picking the person and period to the
 * accountant. A choice is stored, the month tools are reset, and loadApproval fetches the record
 * that renderRecord draws from scratch, with the buttons its status calls for. Each button's
 * request goes through runAction, which turns the busy flag on and leaves it on after a reply, so
 * the reload that follows must turn it off. The flag, the fetched record and a load counter are
 * the shared state; the counter lets a newer load silence an older one.
 */
#include "screens/owner/work_hours/work_hours_approval_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/work_hours/work_hours_month_tools.h"
#include "screens/owner/work_hours/work_hours_send_sheet.h"
#include "screens/owner/work_hours/work_hours_timesheet_card.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "services/work_hours/work_hours_actions.h"
#include "services/work_hours/work_hours_record.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/attendance/work_hours_record_blocks.h"
#include "widgets/base/expansion_card.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labelled_field.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/pickers/month_year_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using work_hours::ActionArea;

// Without a bridge instance the message is dropped silently, so callers must not rely on the snack
// for anything but telling the user.
void showApprovalSnack(const QString &text, SnackKind kind,
                       std::chrono::milliseconds duration = UiBridge::kSnackDuration)
{
    if (UiBridge *bridge = UiBridge::instance())
        bridge->showSnackBar(text, kind, duration);
}

// Serves the year and month as well as the staff id. A missing key gives an invalid variant and
// therefore no value; anything else goes through JSON so that safeInt alone decides what counts as
// a whole number.
std::optional<qint64> wholeIdArgument(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!value.isValid())
        return std::nullopt;
    return safeInt(QJsonValue::fromVariant(value));
}

// Every action button gets the same object name, because actionButton() finds them by that name
// and then tells them apart by text. The icon is tinted for its background: the main colour on an
// outlined button, white on a filled one. An empty icon name leaves the button with text only.
QPushButton *actionButtonOf(const QString &text, const QString &icon, bool outlined, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(u"WorkHoursAction"_s);
    if (outlined)
        button->setProperty("buttonStyle", u"outlined"_s);
    if (!icon.isEmpty())
        button->setIcon(appIcon(icon, outlined ? QColor::fromRgba(AppTheme::kMain) : QColor(Qt::white)));
    button->setMinimumHeight(AppTheme::scaledPx(44));
    return button;
}

// A tinted box with an icon and a line in the colour of `token`.
QFrame *noticeBox(const QString &text, const QString &icon, const QString &token, QWidget *parent)
{
    const QColor color = work_hours_ui::tokenColor(token);
    auto *box = new QFrame(parent);
    box->setObjectName(u"WorkHoursNotice"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    // The rule is bound to the object name so the tint and rounding stay on the box and do not
    // spread to the labels inside it. The text label below sets a transparent background for the
    // same reason: the 10% tint must show through.
    AppTheme::setStyle(
        box, u"#WorkHoursNotice { background: %1; border-radius: 10px; }"_s.arg(work_hours_ui::withAlpha(color, 0.10)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    auto *glyph = new QLabel(box);
    const int size = AppTheme::scaledPx(20);
    glyph->setPixmap(appIcon(icon, color).pixmap(size, size));
    row->addWidget(glyph);
    auto *label = new QLabel(text, box);
    label->setObjectName(u"WorkHoursNoticeText"_s);
    label->setWordWrap(true);
    AppTheme::setStyle(label, u"color: %1; font-weight: 600; background: transparent;"_s.arg(color.name()));
    row->addWidget(label, 1);
    return box;
}

} // namespace

WorkHoursApprovalScreen::Arguments WorkHoursApprovalScreen::argumentsFrom(const QVariant &arguments)
{
    const QVariantMap map = arguments.toMap();
    Arguments out;
    out.employeeId = wholeIdArgument(map, u"employee_id"_s);
    if (const std::optional<qint64> year = wholeIdArgument(map, u"year"_s))
        out.year = int(*year);
    if (const std::optional<qint64> month = wholeIdArgument(map, u"month"_s))
        out.month = int(*month);
    return out;
}

// Providers passed in win over those of the scope, one by one, so a caller may replace just one of
// them. The widgets are built top to bottom, and the first fillStaffBox and renderRecord come last
// because they use the staff box, the refresh button, the timesheet and the record area, which are
// null until then.
WorkHoursApprovalScreen::WorkHoursApprovalScreen(Arguments arguments, AuthProvider *auth, OwnerProvider *owner,
                                                 QWidget *parent)
    : QWidget(parent),
      m_api(AppScope::apiFor(this))
{
    setObjectName(u"WorkHoursApprovalScreen"_s);
    setDirection(this, Direction::rightToLeft);
    if (AppScope *scope = AppScope::of(this)) {
        auth = auth ? auth : scope->auth();
        owner = owner ? owner : scope->owner();
    }
    m_auth = auth;
    m_owner = owner;
    const QDate today = Clock::instance().now().date();
    const work_hours::Period period = work_hours::initialPeriod(arguments.year, arguments.month, today);
    m_year = period.year;
    m_month = period.month;
    m_selectedEmployeeId = arguments.employeeId;

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_bar = new NuvelaAppBar(u"אישור שעות חודשי"_s, this);
    m_bar->titleLabel()->setAccessibleDescription(u"כותרת"_s);
    m_refresh = m_bar->addRefreshAction(u"WorkHoursRefresh"_s, u"רענון נתוני אישור"_s, [this] { loadApproval(); });
    page->addWidget(m_bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"WorkHoursScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget;
    m_body->setObjectName(u"WorkHoursBody"_s);
    m_body->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(m_body, u"#WorkHoursBody { background: @page; }"_s);
    ScreenA11y::body(m_body, u"אישור שעות חודשי, עריכה וייצוא"_s);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::m);

    m_search = new QLineEdit;
    m_search->setObjectName(u"WorkHoursSearch"_s);
    m_search->setPlaceholderText(u"הקלד שם לסינון הרשימה"_s);
    m_search->setAccessibleName(u"חיפוש עובד ברשימה"_s);
    m_search->setClearButtonEnabled(true);
    // Filtering only rebuilds the list; the selected staff member stays as it was and nothing is
    // loaded.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_employeeSearch = text;
        fillStaffBox();
    });
    column->addWidget(labelledField(u"חיפוש עובד"_s, m_search, m_body));

    m_staff = new QComboBox;
    m_staff->setObjectName(u"WorkHoursStaff"_s);
    m_staff->setAccessibleName(u"עובד/ת"_s);
    // The activated signal comes from the user's own pick, not from setCurrentIndex, so refilling
    // the box in code never starts a load. The id travels as item data, which keeps it independent
    // of the filtered order.
    connect(m_staff, &QComboBox::activated, this,
            [this](int index) { chooseEmployee(m_staff->itemData(index).toLongLong()); });
    column->addWidget(labelledField(u"עובד/ת"_s, m_staff, m_body));
    // The staff list may arrive or change after the screen is built, so the box is refilled
    // whenever the provider reports a change.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, [this] { fillStaffBox(); });

    m_period = new MonthYearPicker(today.year(), m_body);
    m_period->setPeriod(m_year, m_month);
    connect(m_period, &MonthYearPicker::monthChosen, this, &WorkHoursApprovalScreen::chooseMonth);
    connect(m_period, &MonthYearPicker::yearChosen, this, &WorkHoursApprovalScreen::chooseYear);
    column->addWidget(m_period);

    m_board = new WorkHoursBoardCard(this, m_body);
    column->addWidget(m_board);
    m_variance = new WorkHoursVarianceCard(this, m_body);
    column->addWidget(m_variance);
    m_anomalies = new WorkHoursAnomaliesCard(this, m_body);
    column->addWidget(m_anomalies);
    m_timesheet = new WorkHoursTimesheetCard(m_auth, m_body);
    m_timesheet->setSelection(m_selectedEmployeeId, m_year, m_month);
    // Handing back the task lets the card wait for the record's reload after a save.
    m_timesheet->setAfterSave([this] { return loadApproval(); });
    // The counters in the record mix in the timesheet's summary, so a new summary redraws them.
    // The guard skips the redraw while the progress ring is showing or when there is no record to
    // draw.
    connect(m_timesheet, &WorkHoursTimesheetCard::summaryChanged, this, [this] {
        if (!m_loading && m_approvalData)
            renderRecord();
    });
    column->addWidget(m_timesheet);
    m_exports = new WorkHoursExportsCard(this, m_body);
    column->addWidget(m_exports);

    m_record = new QWidget(m_body);
    m_record->setObjectName(u"WorkHoursRecord"_s);
    auto *record = new QVBoxLayout(m_record);
    record->setContentsMargins(0, 0, 0, 0);
    record->setSpacing(AppTheme::Space::m);
    column->addWidget(m_record);
    column->addStretch(1);
    scroll->setWidget(m_body);
    page->addWidget(scroll, 1);

    fillStaffBox();
    renderRecord();
}

WorkHoursApprovalScreen::~WorkHoursApprovalScreen() = default;

// A widget can be shown many times, for example when the user comes back to it; m_started limits
// the automatic timesheet load to the first time. The zero timer has this screen as its context,
// so it does not fire if the screen is destroyed first.
void WorkHoursApprovalScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // Given a staff member, the month's timesheet loads after the first frame; the record waits for a refresh.
    if (m_selectedEmployeeId)
        QTimer::singleShot(0, this, [this] { m_timesheet->load(); });
}

// The provider is held by a QPointer, so a provider that has been destroyed reads the same as
// having no session.
std::optional<QString> WorkHoursApprovalScreen::token() const
{
    return m_auth ? m_auth->token() : std::nullopt;
}

// A snapshot of staff member, year and month. Requests carry this copy across their wait, so a
// pick made meanwhile cannot change what was asked for.
std::optional<WorkHoursApprovalScreen::Choice> WorkHoursApprovalScreen::choice() const
{
    if (!m_selectedEmployeeId)
        return std::nullopt;
    return Choice{*m_selectedEmployeeId, m_year, m_month};
}

void WorkHoursApprovalScreen::fillStaffBox()
{
    const QList<Employee> staff = m_owner ? m_owner->employees() : QList<Employee>();
    const QList<work_hours::StaffEntry> entries =
        work_hours::staffEntries(staff, m_employeeSearch, m_selectedEmployeeId);
    // Clearing and refilling moves the current index several times; blocking the box's signals
    // keeps those steps from reaching listeners.
    const QSignalBlocker blocker(m_staff);
    m_staff->clear();
    for (const work_hours::StaffEntry &entry : entries)
        m_staff->addItem(entry.name, entry.id);
    // An id that is not in the list makes findData return -1, which leaves the box with nothing
    // selected, just as when no one is chosen.
    m_staff->setCurrentIndex(m_selectedEmployeeId ? m_staff->findData(*m_selectedEmployeeId) : -1);
}

// The timesheet is emptied before it gets the new selection, so one person's days are not left
// under another's name. The board, variance and anomalies cards are not reset here, unlike on a
// change of period.
void WorkHoursApprovalScreen::chooseEmployee(qint64 employeeId)
{
    m_selectedEmployeeId = employeeId;
    m_timesheet->reset();
    m_timesheet->setSelection(m_selectedEmployeeId, m_year, m_month);
    fillStaffBox();
    renderRecord();
    loadApproval();
}

void WorkHoursApprovalScreen::chooseMonth(int month)
{
    m_month = month;
    resetPeriodTools();
    if (m_selectedEmployeeId)
        loadApproval();
}

void WorkHoursApprovalScreen::chooseYear(int year)
{
    m_year = year;
    resetPeriodTools();
    if (m_selectedEmployeeId)
        loadApproval();
}

// The common part of a month or year change; the new value must already be stored in m_month or
// m_year. It is written back to the picker too, since chooseMonth and chooseYear can also be
// called from code. Loading is left to the caller, which does it only with a staff member chosen.
void WorkHoursApprovalScreen::resetPeriodTools()
{
    m_period->setPeriod(m_year, m_month);
    m_board->reset();
    m_variance->reset();
    m_anomalies->reset();
    m_timesheet->reset();
    m_timesheet->setSelection(m_selectedEmployeeId, m_year, m_month);
    renderRecord();
}

// Fetches the record for the current choice and ends the busy state, including the one an action
// left on. It does not refuse to start while busy: changing the choice during a load must start a
// newer one. Without a session or a staff member it returns before touching any state.
QCoro::Task<> WorkHoursApprovalScreen::loadApproval()
{
    const std::optional<QString> tok = token();
    const std::optional<Choice> target = choice();
    if (!tok || !target)
        co_return;
    const QPointer<WorkHoursApprovalScreen> self(this);
    // Each load takes its own number. If March's load holds 1 and the user picks April, April's
    // load takes 2; when March's reply arrives, 1 no longer matches and it is dropped.
    const quint64 serial = ++m_approvalSerial;
    m_loading = true;
    m_approvalData.reset();
    // The manager's tick belongs to the record that was on screen, so it must be given again for
    // whatever this load brings.
    m_managerConfirmed = false;
    renderRecord();
    // The local copy keeps the client alive for the request even if the screen is destroyed during
    // the wait.
    const std::shared_ptr<ApiService> api = m_api;
    std::optional<QJsonObject> reply;
    std::exception_ptr failure;
    // The error is only stored here and reported after the checks below, so a failed load that has
    // been overtaken shows no message.
    try {
        reply = co_await api->ownerGetWorkHoursApproval(*tok, target->employeeId, target->year, target->month);
    } catch (...) {
        failure = std::current_exception();
    }
    // A later load serves the current choice.
    if (!self || serial != m_approvalSerial)
        co_return;
    // Reached only by the newest load. An overtaken one returns above without clearing the flag,
    // because by then the flag belongs to its successor.
    m_loading = false;
    if (failure) {
        renderRecord();
        showApprovalSnack(u"שגיאה בטעינה: "_s + friendlyErrorMessage(failure), SnackKind::failure);
        co_return;
    }
    // The counter alone does not cover a choice changed without a new load. If the session ends
    // during March's load and the user picks April, loadApproval returns before taking a number,
    // so March's reply still holds the latest one; comparing the choices keeps it from being shown
    // under April.
    if (choice() == target)
        m_approvalData = reply;
    renderRecord();
}

// On true the caller owns the busy flag and must see that it is cleared, through failAction or a
// finished loadApproval. A second tap is refused while the flag is on, so two actions of this
// screen do not overlap.
bool WorkHoursApprovalScreen::beginAction()
{
    if (!token() || !m_selectedEmployeeId || m_loading)
        return false;
    // An action's reload replaces any load still running.
    ++m_approvalSerial;
    m_loading = true;
    renderRecord();
    return true;
}

void WorkHoursApprovalScreen::failAction(const QString &prefix, const std::exception_ptr &error)
{
    m_loading = false;
    renderRecord();
    showApprovalSnack(prefix + friendlyErrorMessage(error), SnackKind::failure);
}

// Shared path of the record's actions. After a reply the busy flag is still on, so the ring stays
// up without a gap until the caller's loadApproval finishes; a new action built on this must
// reload too. The call is taken by reference, so the caller has to keep it in its own frame and
// await the result there.
QCoro::Task<std::optional<QJsonObject>> WorkHoursApprovalScreen::runAction(QString failurePrefix,
                                                                           const ActionCall &call)
{
    // Both are read before beginAction, which tests the same token and selection with no wait in
    // between; when it returns true, the dereferences further down have values.
    const std::optional<QString> tok = token();
    const std::optional<Choice> target = choice();
    if (!beginAction())
        co_return std::nullopt;
    const QPointer<WorkHoursApprovalScreen> self(this);
    const std::shared_ptr<ApiService> api = m_api;
    QJsonObject reply;
    std::exception_ptr failure;
    try {
        reply = co_await call(*api, *tok, *target);
    } catch (...) {
        failure = std::current_exception();
    }
    // This comes before the failure branch because failAction writes members and redraws, which
    // needs a living screen. Callers stop on an empty result, so they do not touch the screen
    // either.
    if (!self)
        co_return std::nullopt;
    if (failure) {
        failAction(failurePrefix, failure);
        co_return std::nullopt;
    }
    co_return reply;
}

// The rows are taken from the record on screen before the request and copied into the call, since
// a change of choice during the wait discards m_approvalData.
QCoro::Task<> WorkHoursApprovalScreen::saveDraft()
{
    if (!work_hours::canSaveDraft(work_hours::approvalOf(m_approvalData.value_or(QJsonObject()))))
        co_return;
    const QList<QJsonObject> rows = work_hours::draftRows(work_hours::approvalOf(*m_approvalData));
    const ActionCall call = [rows](ApiService &api, const QString &token, const Choice &to) {
        return api.ownerSaveWorkHoursDraft(token, to.employeeId, to.year, to.month, rows);
    };
    const std::optional<QJsonObject> reply = co_await runAction(u"שגיאה בשמירת טיוטה: "_s, call);
    if (!reply)
        co_return;
    showApprovalSnack(u"טיוטה נשמרה"_s, SnackKind::success);
    co_await loadApproval();
}

// The sheet stays open for as long as the user likes, so the screen is checked again after it
// closes. Sending happens only if the answer holds a choice.
QCoro::Task<> WorkHoursApprovalScreen::showChannelDialog()
{
    if (m_loading)
        co_return;
    const QPointer<WorkHoursApprovalScreen> self(this);
    // The loader stays empty without a session. Otherwise it holds its own copies of the client
    // and the token, so fetching the preferences does not depend on this screen.
    WorkHoursSendSheet::PreferencesLoader loader;
    if (const std::optional<QString> tok = token())
        loader = [api = m_api, token = *tok] { return api->ownerGetChannelPreferences(token); };
    const QVariant answer =
        co_await BottomSheet::open(this, new WorkHoursSendSheet(std::move(loader)), u"/work-hours-send"_s);
    if (!self)
        co_return;
    if (const std::optional<WorkHoursSendSheet::Choice> chosen = WorkHoursSendSheet::choiceOf(answer))
        co_await sendForApproval(chosen->channels, chosen->email, chosen->phone);
}

// The arguments are taken by value because the coroutine outlives the caller's statement. The call
// copies them rather than moving them, as the address and phone are needed again afterwards to
// word the outcome.
QCoro::Task<> WorkHoursApprovalScreen::sendForApproval(QStringList channels, QString email, QString phone)
{
    const ActionCall call = [channels, email, phone](ApiService &api, const QString &token, const Choice &to) {
        return api.ownerSendWorkHoursForApproval(token, to.employeeId, to.year, to.month, channels, email, phone);
    };
    const std::optional<QJsonObject> reply = co_await runAction(u"שגיאה בשליחה: "_s, call);
    if (!reply)
        co_return;
    const work_hours::SendOutcome outcome = work_hours::sendOutcome(*reply, email, phone);
    // A partly delivered send is shown as a warning, and the text stays for five seconds instead
    // of the default time.
    showApprovalSnack(outcome.text, outcome.partial ? SnackKind::warning : SnackKind::success, std::chrono::seconds(5));
    // The task is not awaited: a QCoro task starts running when called, and nothing here depends
    // on its end.
    loadApproval();
}

// The confirmation tick is checked by the button's handler in renderActions; this method sends the
// signature for the current choice.
QCoro::Task<> WorkHoursApprovalScreen::managerSign()
{
    const ActionCall call = [](ApiService &api, const QString &token, const Choice &to) {
        return api.ownerSignWorkHours(token, to.employeeId, to.year, to.month);
    };
    const std::optional<QJsonObject> reply = co_await runAction(u"שגיאה בחתימה: "_s, call);
    if (!reply)
        co_return;
    showApprovalSnack(u"המנהל חתם על דוח השעות בהצלחה"_s, SnackKind::success);
    loadApproval();
}

QCoro::Task<> WorkHoursApprovalScreen::sendToAccountant()
{
    const ActionCall call = [](ApiService &api, const QString &token, const Choice &to) {
        return api.ownerSendWorkHoursToAccountant(token, to.employeeId, to.year, to.month);
    };
    const std::optional<QJsonObject> reply = co_await runAction(u"שגיאה בשליחה: "_s, call);
    if (!reply)
        co_return;
    showApprovalSnack(work_hours::accountantOutcome(*reply), SnackKind::success);
    loadApproval();
}

// Lets the month tools borrow the record's busy state. While it is on, the refresh button is
// disabled and beginAction refuses, so whoever passes true must pass false when done. It takes no
// load number and starts no reload.
void WorkHoursApprovalScreen::setBusy(bool busy)
{
    m_loading = busy;
    renderRecord();
}

// Rebuilds the whole record area from the current state, so any change to the flag, the choice or
// the record must be followed by a call to it. The first matching case wins: progress ring, prompt
// to choose a staff member, empty area, full record.
void WorkHoursApprovalScreen::renderRecord()
{
    Q_EMIT stateChanged();
    m_refresh->setVisible(m_selectedEmployeeId.has_value());
    m_refresh->setEnabled(!m_loading);
    auto *area = static_cast<QVBoxLayout *>(m_record->layout());
    while (QLayoutItem *item = area->takeAt(0)) {
        // A button of the old area may be the one whose tap brought us here.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // Deletion waits for the event loop, but taking the widget out of the tree now means
            // actionButton() and confirmBox(), which search the area's children, no longer find
            // the old ones.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    if (m_loading) {
        area->addWidget(ScreenA11y::loading(new ProgressRing(32, 3, m_record)), 0, Qt::AlignHCenter);
        return;
    }
    if (!m_selectedEmployeeId) {
        area->addWidget(
            work_hours_ui::messageCard(u"בחר עובד/ת להצגת דוח שעות"_s, u"WorkHoursChooseStaff"_s, m_record));
        return;
    }
    // A staff member is chosen but nothing has been fetched yet, or the last load failed; the area
    // stays empty until a load succeeds.
    if (!m_approvalData)
        return;
    const QJsonObject &reply = *m_approvalData;
    const std::optional<QJsonObject> approval = work_hours::approvalOf(reply);
    const QJsonValue employee = reply.value(u"employee"_s);
    // A reply without a usable employee object gives an empty name, and the title then starts with
    // the dash.
    const QString name =
        employee.isObject() ? safeString(employee.toObject().value(u"name"_s)).value_or(QString()) : QString();
    work_hours_ui::StatusCardData status;
    status.title = name + u" — "_s + work_hours::monthName(m_month) + u' ' + QString::number(m_year);
    status.employeeNumber = work_hours::employeeNumber(employee);
    status.chip = work_hours::ownerStatusChip(work_hours::approvalStatus(approval));
    if (approval) {
        status.totalHours = work_hours::shownValue(approval->value(u"total_hours"_s));
        status.totalDays = work_hours::shownValue(approval->value(u"total_days"_s));
    }
    area->addWidget(work_hours_ui::statusCard(status, m_record));
    // The card is null when there is nothing to count, and then no gap is left for it; the extras
    // card below works the same way.
    if (QFrame *counters = work_hours_ui::counterCard(
            work_hours::counterChips(reply.value(u"aggregate"_s), m_timesheet->summary()), m_record))
        area->addWidget(counters);
    if (QFrame *extras = work_hours_ui::extrasCard(work_hours::extraLines(employee), m_record))
        area->addWidget(extras);
    area->addSpacing(AppTheme::Space::xs);
    // Two kinds of empty month are told apart: no approval record at all, where the text asks for
    // a send so the hours get calculated, and a record that exists but holds no hours.
    if (!approval) {
        area->addWidget(
            work_hours_ui::messageCard(u"אין נתוני שעות. שלח דוח לעובד כדי לחשב."_s, u"WorkHoursNoHours"_s, m_record));
    } else if (!work_hours::hasHoursToSave(approval)) {
        area->addWidget(work_hours_ui::messageCard(u"אין רשומות נוכחות לחודש זה"_s, u"WorkHoursNoHours"_s, m_record));
    } else {
        area->addWidget(
            work_hours_ui::hoursTable(work_hours::hoursRows(approval->value(u"hours_json"_s)), true, m_record));
    }
    if (approval) {
        area->addSpacing(AppTheme::Space::xs);
        area->addWidget(work_hours_ui::signaturesCard(work_hours::signatureLines(*approval), m_record));
    }
    area->addSpacing(AppTheme::Space::xs);
    renderActions(area);
}

// Dereferences m_approvalData without a check, so it may be called only where a record is present,
// as at the end of renderRecord. The status alone picks the branch, and the switch lists its areas
// without a default.
void WorkHoursApprovalScreen::renderActions(QVBoxLayout *area)
{
    const std::optional<QJsonObject> approval = work_hours::approvalOf(*m_approvalData);
    switch (work_hours::actionAreaFor(work_hours::approvalStatus(approval))) {
    case ActionArea::sendForSignature: {
        // The draft button needs both a session and a record that can be saved; the send button is
        // offered in this state regardless.
        if (token() && work_hours::canSaveDraft(approval)) {
            QPushButton *draft = actionButtonOf(u"שמור טיוטה"_s, u"save"_s, true, m_record);
            connect(draft, &QPushButton::clicked, this, [this] { saveDraft(); });
            area->addWidget(draft);
        }
        QPushButton *send = actionButtonOf(u"שלח לאישור עובד"_s, QString(), false, m_record);
        connect(send, &QPushButton::clicked, this, [this] { showChannelDialog(); });
        area->addWidget(send);
        break;
    }
    case ActionArea::waitingForEmployee: {
        area->addWidget(noticeBox(u"ממתין לחתימת עובד"_s, u"clock"_s, u"statusAmber"_s, m_record));
        QPushButton *again = actionButtonOf(u"שלח שוב"_s, u"refresh"_s, true, m_record);
        connect(again, &QPushButton::clicked, this, [this] { showChannelDialog(); });
        area->addWidget(again);
        break;
    }
    case ActionArea::managerSignature: {
        auto *confirm = new QCheckBox(u"אני מאשר/ת את דוח השעות"_s, m_record);
        confirm->setObjectName(u"WorkHoursConfirm"_s);
        // The tick lives in the screen, not in the box, so a redraw caused by a new timesheet
        // summary does not lose it.
        confirm->setChecked(m_managerConfirmed);
        area->addWidget(confirm);
        QPushButton *sign = actionButtonOf(u"חתימת מנהל"_s, QString(), false, m_record);
        sign->setEnabled(m_managerConfirmed);
        // The captured button stands in the same area as the checkbox, and both are removed in the
        // same rebuild, so the pointer is not kept past a redraw.
        connect(confirm, &QCheckBox::toggled, this, [this, sign](bool on) {
            m_managerConfirmed = on;
            sign->setEnabled(on);
        });
        connect(sign, &QPushButton::clicked, this, [this] {
            if (m_managerConfirmed)
                managerSign();
        });
        area->addWidget(sign);
        break;
    }
    case ActionArea::sendToAccountant: {
        QPushButton *accountant = actionButtonOf(u"שלח לרואה חשבון"_s, QString(), false, m_record);
        connect(accountant, &QPushButton::clicked, this, [this] { sendToAccountant(); });
        area->addWidget(accountant);
        break;
    }
    case ActionArea::sentToAccountant:
        area->addWidget(noticeBox(u"הדוח נשלח לרואה חשבון"_s, u"tick_circle"_s, u"statusGreen"_s, m_record));
        break;
    case ActionArea::nothing:
        break;
    }
}

// The text must match exactly. While the screen is busy the area holds only the ring, so the
// result is null then.
QPushButton *WorkHoursApprovalScreen::actionButton(const QString &text) const
{
    for (QPushButton *button : m_record->findChildren<QPushButton *>(u"WorkHoursAction"_s)) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Null except while the record waits for the manager's signature, the one state that draws the
// checkbox.
QCheckBox *WorkHoursApprovalScreen::confirmBox() const
{
    return m_record->findChild<QCheckBox *>(u"WorkHoursConfirm"_s);
}

} // namespace nuvela

#include "moc_work_hours_approval_screen.cpp"
