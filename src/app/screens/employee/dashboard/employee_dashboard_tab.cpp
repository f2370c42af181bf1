/*
 * Builds the staff member's home page and keeps it current while loads and clock actions run. A
 * load is a coroutine that stores its answer in a member and calls the render method of its
 * section; sections placed late are skipped by their render method until they exist and are filled
 * when they are placed. Clock data takes another path: it goes into EmployeeClockState, whose
 * changed signal redraws the clock card, banner, hours line and week strip. Loads start in the
 * constructor when the window is already visible, otherwise at the first show, and are counted so
 * that startLoadsEnded is emitted once. The page can be destroyed during a wait, so coroutines
 * check a QPointer before touching it again.
 */
#include "screens/employee/dashboard/employee_dashboard_tab.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/common/pending_invitations_screen.h"
#include "screens/common/schedule/today_schedule_card.h"
#include "screens/employee/attendance/mark_attendance_sheet.h"
#include "screens/employee/children/daily_report_sheet.h"
#include "screens/employee/children/incident_report_sheet.h"
#include "screens/employee/dashboard/employee_clock_card.h"
#include "screens/employee/dashboard/employee_clock_dialogs.h"
#include "screens/employee/dashboard/employee_week_strip.h"
#include "screens/employee/home/staff_home_actions.h"
#include "screens/employee/home/staff_home_tiles.h"
#include "screens/linked_role_components.h"
#include "services/api_service.h"
#include "services/attendance/attendance_marked_tick.h"
#include "services/attendance/employee_clock_state.h"
#include "services/attendance/employee_schedule_clock_in.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/attendance/gps_failure_recovery_sheet.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/labels/wrapped_label.h"
#include "widgets/base/progress_ring.h"
#include "widgets/frame/first_screenful.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/page/list_parts.h"
#include "widgets/shell/floating_button_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kWhiteCard = u"background: white; border: 1px solid @border; border-radius: 16px;"_s;

// The style is bound to the object name, so the border and background stay on the frame and are
// not inherited by the labels inside it. The name must therefore be usable as a style sheet
// selector.
QFrame *dashboardCard(QWidget *parent, const QString &objectName)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    AppTheme::setStyle(frame, u"#"_s + objectName + u" { "_s + kWhiteCard + u" }"_s);
    return frame;
}

QLabel *dashboardSectionTitle(const QString &text, QWidget *parent)
{
    auto *label = new LineLabel(text, parent);
    label->setProperty("textStyle", u"titleMedium"_s);
    AppTheme::setStyle(label, u"font-weight: bold;"_s);
    return label;
}

// A light tint of a colour for icon backgrounds.
QString tint(quint32 argb, int alpha = 40)
{
    // The alpha inside `argb` is dropped in favour of the parameter, which runs from 0 to 255. For
    // example, 0xFF102030 with alpha 70 gives "rgba(16,32,48,70)", about 27 percent opaque.
    const QColor c = QColor::fromRgba(argb);
    return u"rgba(%1,%2,%3,%4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// The staff member's first and last name from the signed-in user's
// `employee` map, for the verified route.
QString verifiedRouteName(const AuthProvider *auth)
{
    // `auth` must not be null. Without an employee map a general word stands in for the name.
    const std::optional<QJsonObject> &user = auth->user();
    if (!user || !user->value(u"employee"_s).isObject())
        return u"עובד/ת"_s;
    const QJsonObject employee = user->value(u"employee"_s).toObject();
    // A missing part becomes an empty string, and trimming removes the joining space it leaves: no
    // first name and "Levi" give "Levi", not " Levi".
    return QString(safeString(employee.value(u"first_name"_s)).value_or(QString()) + u" "_s
                   + safeString(employee.value(u"last_name"_s)).value_or(QString()))
        .trimmed();
}

// Whose clock this is: the session's user id, else the staff record's id of
// the signed-in user (a sign-in by code leaves the user id unset), so two
// staff members on one device never share a stored clock state.
std::optional<qint64> clockUserId(const AuthProvider *auth)
{
    if (auth->userId())
        return auth->userId();
    return auth->employeeRecordId();
}

QString daycareNameOf(const AuthProvider *auth)
{
    // A missing and an empty name are treated alike, so the caller gets a text it can show.
    const QString name = auth->daycareName().value_or(QString());
    return name.isEmpty() ? u"מעון"_s : name;
}

// The task's value, or nothing when it failed: the loads whose failures
// the dashboard keeps to itself.
template <typename T>
QCoro::Task<std::optional<T>> orNothing(QCoro::Task<T> task)
{
    // The exception ends here, so awaiting the returned task gives an empty optional instead of
    // throwing. That also lets a caller abandon the task without an unhandled failure.
    std::optional<T> out;
    try {
        out = co_await std::move(task);
    } catch (...) {
    }
    co_return out;
}

} // namespace

// Without a given session, auth() finds it through the AppScope.
EmployeeDashboardTab::EmployeeDashboardTab(QWidget *parent) : EmployeeDashboardTab(nullptr, parent) { }

EmployeeDashboardTab::EmployeeDashboardTab(AuthProvider *auth, QWidget *parent, int frameHeight)
    : QWidget(parent),
      m_auth(auth),
      m_frameHeight(frameHeight),
      m_clock(new EmployeeClockState(this))
{
    setObjectName(u"EmployeeDashboardTab"_s);
    setAccessibleName(u"מסך ראשי עובד — בית"_s);
    // Made in a window on screen, the page is shown at once: its loads go
    // out before it is made, and their answers are on their way meanwhile.
    if (parentWidget() && window()->isVisible())
        startLoads();
    // Runs before the changed signal is connected below. Clock fields that startLoads() took from
    // the cache still appear, because build() calls renderClock() itself.
    build();
    connect(m_clock, &EmployeeClockState::changed, this, &EmployeeDashboardTab::renderClock);
    if (AuthProvider *a = this->auth()) {
        // A session change redraws the name, workplace and chips but starts no load.
        connect(a, &AuthProvider::changed, this, [this] {
            renderHeader();
            renderChips();
        });
    }
    auto *refreshKey = new QShortcut(QKeySequence::Refresh, this);
    // The returned task is not kept; the coroutine runs on by itself and guards against the page's
    // destruction.
    connect(refreshKey, &QShortcut::activated, this, [this] { refresh(); });
}

EmployeeDashboardTab::~EmployeeDashboardTab() = default;

AuthProvider *EmployeeDashboardTab::auth() const
{
    // A session given to the constructor wins over the one in the scope. The result can be null,
    // for instance when the page is not inside an AppScope.
    if (m_auth)
        return m_auth;
    AppScope *scope = AppScope::of(this);
    return scope ? scope->auth() : nullptr;
}

std::optional<QString> EmployeeDashboardTab::token() const
{
    const AuthProvider *a = auth();
    // An empty token counts as signed out. A returned token also proves that auth() is not null,
    // which the loads and clock handlers rely on when they use the session without a check.
    if (!a || !a->token() || a->token()->isEmpty())
        return std::nullopt;
    return a->token();
}

// Creates the upper rows at once and hands the lower ones to FirstScreenful as functions, which
// may run later. Members set inside those functions stay null until then.
void EmployeeDashboardTab::build()
{
    setDirection(this, Direction::rightToLeft);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"EmployeeDashboardScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *page = new QWidget(scroll);
    page->setObjectName(u"EmployeeDashboardPage"_s);
    AppTheme::setStyle(page, u"#EmployeeDashboardPage { background: @page; }"_s);
    auto *column = new QVBoxLayout(page);
    // The last card scrolls clear of the floating buttons in the lower corners.
    column->setContentsMargins(20, 20, 20, FloatingButtonArea::kListRoom);
    column->setSpacing(16);
    scroll->setWidget(page);

    // 1. Header.
    auto *header = new QHBoxLayout;
    auto *headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(2);
    m_greeting = new WrappedLabel(page);
    m_greeting->setObjectName(u"DashboardGreeting"_s);
    m_greeting->setProperty("textStyle", u"headlineMedium"_s);
    AppTheme::setStyle(m_greeting, u"font-weight: bold;"_s);
    m_daycareName = new LineLabel(page);
    m_daycareName->setObjectName(u"DashboardDaycareName"_s);
    m_daycareName->setProperty("textStyle", u"titleMedium"_s);
    auto *caption = new LineLabel(u"מקום עבודה נוכחי"_s, page);
    caption->setProperty("textStyle", u"bodySmall"_s);
    AppTheme::setStyle(caption, u"color: @secondaryText;"_s);
    headerTexts->addWidget(m_greeting);
    headerTexts->addWidget(m_daycareName);
    headerTexts->addWidget(caption);
    header->addLayout(headerTexts, 1);
    auto *bell = new QToolButton(page);
    bell->setObjectName(u"DashboardBell"_s);
    bell->setAccessibleName(u"התראות"_s);
    bell->setIcon(appIcon(u"notification"_s));
    bell->setIconSize(QSize(26, 26));
    bell->setAutoRaise(true);
    header->addWidget(bell, 0, Qt::AlignTop);
    column->addLayout(header);

    // Invitations waiting for this staff member (hidden while there are none).
    m_invitations = new PendingInvitationsBanner(m_auth, page);
    column->addWidget(m_invitations);
    // True here only if the constructor already sent the page's loads. The banner's request then
    // goes out early too, and start() counts it if it is still running.
    if (m_loadsStarted)
        m_invitations->load();

    // 2. Linked roles.
    column->addWidget(new LinkedRolesDashboardCard(page));

    // 3. Clock card and the auto clock-out banner.
    m_clockCard = new EmployeeClockCard(m_clock, page);
    // The handlers are coroutines whose tasks are dropped here, so they must deal with their own
    // failures and with the page going away.
    connect(m_clockCard, &EmployeeClockCard::clockInPressed, this, [this] { handleClockIn(); });
    connect(m_clockCard, &EmployeeClockCard::clockOutPressed, this, [this] { handleClockOut(); });
    column->addWidget(m_clockCard);
    // The auto clock-out banner below it is made the first time the
    // person is at work (see renderClock).

    // 4. Work-hours frame and week strip.
    QFrame *frameCard = dashboardCard(page, u"WorkHoursFrameCard"_s);
    {
        auto *frameColumn = new QVBoxLayout(frameCard);
        frameColumn->setContentsMargins(16, 14, 16, 14);
        auto *titleRow = new QHBoxLayout;
        auto *icon = new QLabel(frameCard);
        icon->setPixmap(appIcon(u"clock"_s, QColor(AppTheme::kMain)).pixmap(22, 22));
        titleRow->addWidget(icon);
        titleRow->addWidget(dashboardSectionTitle(u"מסגרת שעות עבודה"_s, frameCard), 1);
        frameColumn->addLayout(titleRow);
        // Left empty here; renderClock() writes the start and end times.
        m_frameLine = new LineLabel(frameCard);
        m_frameLine->setObjectName(u"WorkHoursFrameLine"_s);
        frameColumn->addWidget(m_frameLine);
        auto *note = new WrappedLabel(u"שעות מוגדרות ע״י המנהלת. דיווח מחוץ לשעות אלו לא ייספר."_s, frameCard);
        note->setProperty("textStyle", u"bodySmall"_s);
        AppTheme::setStyle(note, u"color: @secondaryText;"_s);
        frameColumn->addWidget(note);
    }
    column->addWidget(frameCard);
    m_weekStrip = new EmployeeWeekStrip(m_clock, page);
    column->addWidget(m_weekStrip);

    // The rows above are measured with what they show (texts, the banner
    // shown only at work), not measured again once filled.
    renderHeader();
    renderClock();

    // Made in a window on screen, the sections below the first screenful
    // come once the page has been painted with the first data.
    m_rows = new FirstScreenful(column, page);
    const bool defer = parentWidget() && window()->isVisible();
    // Counted after renderClock(), because that call may have inserted the banner: the column
    // holds six rows by now, or seven when the person is at work.
    m_rows->begin(defer, defer ? m_frameHeight + FirstScreenful::heightOfRows(column, column->count()) : 0);

    // 5. Today's figures.
    m_rows->place([this, page] { return buildFigures(page); }, [this](QWidget *) { renderCounts(); });

    // 6. Quick actions.
    m_rows->place([page] { return dashboardSectionTitle(u"פעולות מהירות"_s, page); });
    m_rows->place(
        [this, page] {
            auto *chipsHost = new QWidget(page);
            chipsHost->setObjectName(u"QuickActions"_s);
            // Set when the row is made; until then renderChips() returns without doing anything.
            m_chips = new FlowLayout(chipsHost, 8);
            return chipsHost;
        },
        [this](QWidget *) { renderChips(); });

    // 7. Today's date.
    m_rows->place(
        [this, page] {
            QFrame *dateCard = dashboardCard(page, u"TodayDateCard"_s);
            auto *row = new QHBoxLayout(dateCard);
            row->setContentsMargins(16, 12, 16, 12);
            auto *icon = new QLabel(dateCard);
            icon->setPixmap(appIcon(u"calendar"_s, QColor(AppTheme::kMain)).pixmap(26, 26));
            row->addWidget(icon);
            auto *texts = new QVBoxLayout;
            // Created together with m_date, so renderHeader() needs to test only one of them.
            m_weekday = new LineLabel(dateCard);
            m_weekday->setObjectName(u"TodayWeekday"_s);
            AppTheme::setStyle(m_weekday, u"font-weight: bold;"_s);
            m_date = new LineLabel(dateCard);
            m_date->setObjectName(u"TodayDate"_s);
            texts->addWidget(m_weekday);
            texts->addWidget(m_date);
            row->addLayout(texts, 1);
            return dateCard;
        },
        [this](QWidget *) { renderHeader(); });

    // 8. Today's schedule.
    m_rows->place([this, page] {
        // Stays null while its row is waiting, which start() has to allow for.
        m_schedule = new TodayScheduleCard(false, m_auth, nullptr, page);
        return m_schedule;
    });

    // 9. Recent activity.
    m_rows->place([page] { return dashboardSectionTitle(u"פעילות אחרונה"_s, page); });
    m_rows->place(
        [this, page] {
            QFrame *activityCard = dashboardCard(page, u"RecentActivityCard"_s);
            m_activityBox = new QVBoxLayout(activityCard);
            m_activityBox->setContentsMargins(16, 12, 16, 12);
            return activityCard;
        },
        [this](QWidget *) { renderActivity(); });

    // 10. Leave balance.
    m_rows->place([this, page] { return buildLeaveTitle(page); });
    m_rows->place([this, page] { return buildLeave(page); }, [this](QWidget *) { renderLeave(); });
    m_rows->end();
    // The strip of the page painted once the first data are in reaches
    // the sections' turn.
    connect(this, &EmployeeDashboardTab::startLoadsEnded, this, [this, page] {
        // Held rows wait for releaseRows(). With no rows waiting there is nothing to trigger, and
        // the extra repaint is spared.
        if (m_rowsHeld || !m_rows->hasWaitingRows())
            return;
        m_rows->finishWhenReachedAfterPaintOf(page);
        page->update(0, 0, page->width(), 1);
    });

    // These fill the sections that already exist. For a row still waiting the call returns at
    // once, and the row's own fill function does the work later.
    renderChips();
    renderCounts();
    renderActivity();
    renderLeave();
}

void EmployeeDashboardTab::releaseRows()
{
    // The hold is cleared before the rows are placed, so a later end of the start loads no longer
    // sees it.
    m_rowsHeld = false;
    m_rows->finish();
}

QWidget *EmployeeDashboardTab::buildFigures(QWidget *page)
{
    auto *host = new QWidget(page);
    auto *figures = new QHBoxLayout(host);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(10);
    // One figure button: its caption, icon name and base colour.
    struct Figure {
        const char16_t *label;
        const char16_t *icon;
        quint32 color;
    };
    // The order is tied to renderCounts(), which writes arrived, absent and waiting to indexes 0,
    // 1 and 2. Reordering one without the other puts numbers under the wrong caption.
    const Figure kFigures[3] = {{u"הגיעו", u"tick_circle", AppTheme::kSuccess},
                                {u"נעדרים", u"close", AppTheme::kError},
                                {u"ממתינים", u"timer_1", AppTheme::kWarning}};
    for (int i = 0; i < 3; ++i) {
        auto *stat = new QPushButton(host);
        stat->setObjectName(u"StatCard"_s);
        stat->setCursor(Qt::PointingHandCursor);
        stat->setMinimumHeight(104);
        stat->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        AppTheme::setStyle(stat,
                           u"QPushButton#StatCard { background: "_s + tint(kFigures[i].color, 70)
                               + u"; border: none; border-radius: 16px; }"_s);
        auto *statColumn = new QVBoxLayout(stat);
        statColumn->setSpacing(2);
        auto *icon = new QLabel(stat);
        icon->setPixmap(appIcon(QString::fromUtf16(kFigures[i].icon), QColor(AppTheme::kText)).pixmap(24, 24));
        icon->setAlignment(Qt::AlignCenter);
        // Shows 0 until the first figures arrive; renderCounts() then replaces the text through
        // this pointer.
        m_countLabels[i] = new LineLabel(u"0"_s, stat);
        m_countLabels[i]->setObjectName(u"StatCount"_s);
        m_countLabels[i]->setAlignment(Qt::AlignCenter);
        m_countLabels[i]->setProperty("textStyle", u"headlineSmall"_s);
        AppTheme::setStyle(m_countLabels[i], u"font-weight: bold;"_s);
        QLabel *label = new LineLabel(QString::fromUtf16(kFigures[i].label), stat);
        label->setAlignment(Qt::AlignCenter);
        // The button has no text of its own, only labels laid over it, so a screen reader needs
        // the caption as its name.
        stat->setAccessibleName(label->text());
        for (QLabel *l : {icon, m_countLabels[i], label}) {
            // The labels cover the button. Letting the mouse through keeps press, hover and
            // pointer shape with the button.
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            statColumn->addWidget(l);
        }
        // All three figures lead to the same tab, index 1.
        connect(stat, &QPushButton::clicked, this, [this] { Q_EMIT openTabRequested(1); });
        figures->addWidget(stat, 1);
    }
    return host;
}

QWidget *EmployeeDashboardTab::buildLeaveTitle(QWidget *page)
{
    auto *host = new QWidget(page);
    auto *leaveTitle = new QHBoxLayout(host);
    leaveTitle->setContentsMargins(0, 0, 0, 0);
    leaveTitle->addWidget(dashboardSectionTitle(u"יתרת חופשות"_s, host));
    auto *info = new QToolButton(host);
    info->setObjectName(u"LeaveSourceInfo"_s);
    info->setToolTip(u"מקור הנתונים"_s);
    info->setAccessibleName(u"מקור הנתונים"_s);
    info->setIcon(appIcon(u"info_circle"_s));
    info->setAutoRaise(true);
    connect(info, &QToolButton::clicked, this, &EmployeeDashboardTab::showLeaveSourceInfo);
    leaveTitle->addWidget(info);
    leaveTitle->addStretch();
    return host;
}

QWidget *EmployeeDashboardTab::buildLeave(QWidget *page)
{
    // The page order matters: 0 is loading, 1 the error and 2 the values. renderLeave() selects
    // the values by that number.
    m_leaveStack = new QStackedWidget(page);
    m_leaveStack->setObjectName(u"LeaveBalance"_s);
    m_leaveStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    {
        QFrame *loading = dashboardCard(m_leaveStack, u"LeaveLoading"_s);
        auto *l = new QVBoxLayout(loading);
        l->addWidget(new ProgressRing(28, 2.5, loading), 0, Qt::AlignCenter);
        m_leaveStack->addWidget(loading);

        QFrame *error = dashboardCard(m_leaveStack, u"LeaveErrorCard"_s);
        auto *e = new QVBoxLayout(error);
        m_leaveErrorLabel = new QLabel(error);
        m_leaveErrorLabel->setObjectName(u"LeaveError"_s);
        m_leaveErrorLabel->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(m_leaveErrorLabel, u"color: @error; font-weight: 600;"_s);
        auto *retry = new QPushButton(appIcon(u"refresh"_s), u"נסה שוב"_s, error);
        retry->setObjectName(u"LeaveRetry"_s);
        retry->setProperty("buttonStyle", u"text"_s);
        // A retry goes through the normal load, which clears the error and draws the loading state
        // before it asks again.
        connect(retry, &QPushButton::clicked, this, [this] { loadLeaveBalance(); });
        e->addWidget(m_leaveErrorLabel);
        e->addWidget(retry, 0, Qt::AlignCenter);
        m_leaveStack->addWidget(error);

        QFrame *values = dashboardCard(m_leaveStack, u"LeaveValues"_s);
        // Stays empty until renderLeave() fills it with one card per kind of leave.
        m_leaveRow = new QHBoxLayout(values);
        m_leaveRow->setContentsMargins(12, 12, 12, 12);
        m_leaveRow->setSpacing(8);
        m_leaveStack->addWidget(values);
    }
    return m_leaveStack;
}

void EmployeeDashboardTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the page returns to view; the flag keeps the start to the
    // first one, so coming back does not reload.
    if (!m_started) {
        m_started = true;
        start();
    }
}

// Fills the clock from the cache first, then sends the three loads. It may run before build(), so
// nothing on its path may assume that a widget exists.
void EmployeeDashboardTab::startLoads()
{
    // Tells start() not to send the loads a second time, and build() to start the banner's load
    // early.
    m_loadsStarted = true;
    if (AuthProvider *a = auth())
        m_clock->hydrateFromCache(clockUserId(a));
    // Every load of the start is counted before any of them can end; one
    // count more holds the end until start() has counted the cards' own.
    m_startLoads += 4;
    // All at once; each shows its answer as it comes.
    const auto counted = [](QPointer<EmployeeDashboardTab> self, QCoro::Task<> load) -> QCoro::Task<> {
        // The lambda captures nothing; its arguments live in the coroutine frame, so it may
        // outlast this function. The load is already running when it is passed in, and this wait
        // merely notices its end.
        co_await std::move(load);
        if (self)
            self->endStartLoad();
    };
    // The count of four is these three loads plus one hold. Signed out, the loads can end
    // immediately: the count falls from 4 to 1, and the end is still announced only after start()
    // has given up the hold.
    counted(this, loadDashboardData());
    counted(this, loadLeaveBalance());
    counted(this, loadWorkHourFrame());
}

// Runs once, at the first show. It adds the cards' own loads to the count and then releases the
// hold taken in startLoads().
void EmployeeDashboardTab::start()
{
    if (!m_loadsStarted)
        startLoads();
    const auto countUntil = [this](auto *card, auto signal) {
        // A card that is not loading might send no end signal, and counting it could keep the
        // start from ever ending.
        if (!card->isLoading())
            return;
        ++m_startLoads;
        // Single shot, so a later reload of the same card does not lower the count again.
        connect(card, signal, this, &EmployeeDashboardTab::endStartLoad, Qt::SingleShotConnection);
    };
    countUntil(m_invitations, &PendingInvitationsBanner::loadEnded);
    // The card does not exist while its row is waiting; the start then ends without it.
    if (m_schedule)
        countUntil(m_schedule, &TodayScheduleCard::loadEnded);
    // Gives up the hold. If nothing else is running, startLoadsEnded is emitted right here.
    endStartLoad();
    // Attendance marked elsewhere in the app reloads the figures. Connected here, not in
    // showEvent() itself, so repeated shows do not add connections.
    connect(&AttendanceMarkedTick::instance(), &AttendanceMarkedTick::changed, this, [this] { loadDashboardData(); });
}

void EmployeeDashboardTab::endStartLoad()
{
    // Once the count is at zero, further calls do nothing, which keeps the signal to a single
    // emission. The done flag is set first, so receivers of the signal already see it.
    if (m_startLoads > 0 && --m_startLoads == 0) {
        m_startLoadsDone = true;
        Q_EMIT startLoadsEnded();
    }
}

void EmployeeDashboardTab::renderHeader()
{
    // Works without a session too: the greeting then gets no name and the workplace a general
    // word.
    const AuthProvider *a = auth();
    m_greeting->setText(dashboard::greetingWithName(Clock::instance().now().time(), a ? a->userName() : std::nullopt));
    m_daycareName->setText(a ? daycareNameOf(a) : u"מעון"_s);
    const QDate today = Clock::instance().now().date();
    const QLocale hebrew(QLocale::Hebrew, QLocale::Israel);
    // The date card may not have been placed yet; its fill function calls this method again once
    // it is.
    if (m_weekday) {
        m_weekday->setText(hebrew.toString(today, u"dddd"_s));
        // The Hebrew prefix is not a format letter, so it is copied as it stands directly before
        // the month name.
        m_date->setText(hebrew.toString(today, u"d בMMMM yyyy"_s));
    }
}

QList<QAbstractButton *> EmployeeDashboardTab::actionChips() const
{
    // Places any waiting rows first; otherwise m_chips could still be null here.
    m_rows->finish();
    QList<QAbstractButton *> chips;
    for (int i = 0; i < m_chips->count(); ++i) {
        if (auto *chip = qobject_cast<QAbstractButton *>(m_chips->itemAt(i)->widget()))
            chips.append(chip);
    }
    return chips;
}

void EmployeeDashboardTab::renderChips()
{
    if (!m_chips)
        return;
    const AuthProvider *a = auth();
    // Without a session the message chip is shown; only a session lacking the permission hides it.
    const bool withMessage = !a || a->employeeHasFeature(u"can_send_messages"_s);
    // The session notifies for much that leaves the chips as they are.
    if (m_chipsWithMessage == withMessage)
        return;
    m_chipsWithMessage = withMessage;
    // takeAt() hands over the layout item but leaves its widget alive, so both have to be deleted
    // or the old chips would remain on the page.
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // What one chip needs: its caption, icon name and the function to run.
    struct Chip {
        QString label;
        QString icon;
        std::function<void()> action;
    };
    // The list order is the order on screen: seven chips with the message permission, six without
    // it.
    QList<Chip> chips;
    chips.append({u"סימון נוכחות"_s, u"tick_circle"_s, [this] { MarkAttendanceSheet::show(this, auth()); }});
    if (withMessage)
        chips.append({u"שליחת הודעה"_s, u"message_text"_s, [this] { showSendMessage(); }});
    chips.append({u"דוח יומי"_s, u"document_text"_s, [this] { DailyReportSheet::show(this, auth()); }});
    chips.append({u"אירוע חריג"_s, u"warning_2"_s, [this] { IncidentReportSheet::show(this, auth()); }});
    chips.append({u"בקשת חופשה"_s, u"calendar_tick"_s,
                  [this] { staff_home_actions::openScreen(this, u"LeaveRequestSheet"_s); }});
    chips.append({u"יומן עבודה"_s, u"book_1"_s,
                  [this] { staff_home_actions::openScreen(this, u"EmployeeWorkJournalScreen"_s); }});
    chips.append({u"יומן ילד"_s, u"book_1"_s, [this] { staff_home_actions::openScreen(this, u"JournalScreen"_s); }});
    for (const Chip &chip : std::as_const(chips)) {
        auto *tile = new ActionChip(appIcon(chip.icon, QColor(AppTheme::kMain)), chip.label, chip.action);
        tile->setObjectName(u"ActionChip"_s);
        m_chips->addWidget(tile);
    }
}

void EmployeeDashboardTab::showSendMessage()
{
    const AuthProvider *a = auth();
    // The permission is checked again at the press, because the chip may have been drawn under
    // different session data. A missing session passes, as it does in renderChips().
    if (a && !a->employeeHasFeature(u"can_send_messages"_s)) {
        UiBridge::snack(u"אין לך הרשאה לשלוח הודעות."_s, SnackKind::failure);
        return;
    }
    staff_home_actions::openScreen(this, u"EmployeeMessagesScreen"_s);
}

void EmployeeDashboardTab::showLeaveSourceInfo()
{
    // Without a navigator the dialog could not be shown, so it is not even created.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    auto *dialog = new ModalCard(u"מקור הנתונים"_s, QString());
    dialog->setObjectName(u"LeaveSourceDialog"_s);
    setDirection(dialog, Direction::rightToLeft);
    auto *text = new QLabel(
        u"הזכאות השנתית נלקחת מהגדרות המעון (vacation_days_per_year, sick_days_per_year). אם אין הגדרה — חישוב לפי חוק "
        u"העבודה לפי שנות וותק.\n\n"
        u"נוצל = ימי חופשה במצב \"מאושר\".\n"
        u"בהמתנה = ימי חופשה במצב \"ממתין\".\n"
        u"נשאר = זכאות פחות נוצל פחות בהמתנה.\n\n"
        u"מנהל יכול להוסיף ידנית רישום חופשה רטרואקטיבי דרך POST /owner/leave-requests (זמין מ-2026-05-03)."_s,
        dialog->box());
    text->setWordWrap(true);
    dialog->body()->addWidget(text);
    auto *close = new QPushButton(u"סגור"_s, dialog->box());
    close->setProperty("buttonStyle", u"text"_s);
    dialog->actions()->addWidget(close);
    // The navigator can be destroyed while the dialog is open, so the click handler holds a
    // guarded pointer to it.
    QPointer<Navigator> nav(navigator);
    connect(close, &QPushButton::clicked, dialog, [nav, dialog] {
        if (nav)
            nav->popPage(dialog);
    });
    navigator->push(dialog, RouteSettings::popup(u"/leave-source-info"_s));
}

// Called by renderClock() the first time the person is at work; after that the banner is only
// shown or hidden. It needs the clock card to stand in the page's vertical layout, as build()
// arranges.
void EmployeeDashboardTab::makeAutoClockOutBanner()
{
    QWidget *page = m_clockCard->parentWidget();
    auto *column = static_cast<QVBoxLayout *>(page->layout());
    m_autoClockOutBanner = new QFrame(page);
    m_autoClockOutBanner->setObjectName(u"AutoClockOutBanner"_s);
    AppTheme::setStyle(m_autoClockOutBanner, u"#AutoClockOutBanner { background: @warning; border-radius: 12px; }"_s);
    auto *row = new QHBoxLayout(m_autoClockOutBanner);
    row->setContentsMargins(12, 10, 12, 10);
    auto *icon = new QLabel(m_autoClockOutBanner);
    icon->setPixmap(appIcon(u"warning_2"_s, QColor(AppTheme::kWarningInk)).pixmap(22, 22));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *line =
        new WrappedLabel(u"שים לב: אם לא תדפיס כרטיס יציאה, המערכת תסמן יציאה אוטומטית"_s, m_autoClockOutBanner);
    m_plannedEndLine = new LineLabel(m_autoClockOutBanner);
    m_plannedEndLine->setObjectName(u"PlannedEndLine"_s);
    AppTheme::setStyle(m_plannedEndLine, u"font-weight: 600;"_s);
    texts->addWidget(line);
    texts->addWidget(m_plannedEndLine);
    row->addLayout(texts, 1);
    // Right below the clock card, and read there too: the page's widgets
    // stand in the column's order.
    const int at = column->indexOf(m_clockCard) + 1;
    // During build() the clock card is at index 3, so the banner goes in at 4 and pushes the hours
    // frame to 5.
    column->insertWidget(at, m_autoClockOutBanner);
    // The next item may be missing or hold no widget; the stacking order then stays as it is.
    if (QLayoutItem *next = column->itemAt(at + 1); next && next->widget())
        m_autoClockOutBanner->stackUnder(next->widget());
}

// Redraws everything that shows clock state. build() calls it once directly, and after that the
// clock's changed signal does.
void EmployeeDashboardTab::renderClock()
{
    m_clockCard->refresh();
    // Someone who is not at work never needs the banner, so its widgets are not made in advance.
    if (m_clock->atWork() && !m_autoClockOutBanner)
        makeAutoClockOutBanner();
    if (m_autoClockOutBanner) {
        m_autoClockOutBanner->setVisible(m_clock->atWork());
        m_plannedEndLine->setText(u"שעת סיום מתוכננת: "_s + m_clock->plannedEnd());
        // With no planned end the line would be a caption without a time, so it is hidden.
        m_plannedEndLine->setVisible(!m_clock->plannedEnd().isEmpty());
    }
    m_frameLine->setText(u"התחלה: "_s + m_clock->frameStart() + u"  ·  סיום: "_s + m_clock->frameEnd());
    m_weekStrip->refresh();
}

void EmployeeDashboardTab::renderCounts()
{
    // The three labels are made together in buildFigures(), so testing the first is enough.
    if (!m_countLabels[0])
        return;
    m_countLabels[0]->setText(QString::number(m_counts.arrived));
    m_countLabels[1]->setText(QString::number(m_counts.absent));
    m_countLabels[2]->setText(QString::number(m_counts.waiting));
}

void EmployeeDashboardTab::renderActivity()
{
    if (!m_activityBox)
        return;
    // Old rows, dividers and the empty notice are removed together. The widgets must be deleted as
    // well as the items, since the card still owns them.
    while (QLayoutItem *item = m_activityBox->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget *host = m_activityBox->parentWidget();
    // An empty list shows a notice, so the card does not collapse to a bare frame.
    if (m_activity.isEmpty()) {
        auto *empty = new QLabel(u"אין פעילות אחרונה"_s, host);
        empty->setObjectName(u"NoRecentActivity"_s);
        empty->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(empty, u"color: @disabledText;"_s);
        m_activityBox->addWidget(empty);
        return;
    }
    for (qsizetype i = 0; i < m_activity.size(); ++i) {
        const QJsonObject &item = m_activity.at(i);
        // Dividers go between rows, not before the first: three activities get two dividers.
        if (i > 0) {
            auto *divider = new QFrame(host);
            divider->setFixedHeight(1);
            AppTheme::setStyle(divider, u"background: @divider;"_s);
            m_activityBox->addWidget(divider);
        }
        // Absent or unusable fields become empty strings, so an incomplete entry still gets a row
        // instead of being skipped.
        const QColor color =
            QColor::fromRgba(dashboard::activityColor(safeString(item.value(u"color"_s)).value_or(QString())));
        auto *row = new ActivityItem(
            appIcon(dashboard::activityIconName(safeString(item.value(u"icon"_s)).value_or(QString())), color), color,
            safeString(item.value(u"title"_s)).value_or(QString()),
            safeString(item.value(u"time"_s)).value_or(QString()), host);
        row->setObjectName(u"ActivityItem"_s);
        m_activityBox->addWidget(row);
    }
}

// Chooses between loading, error and values. The cards are rebuilt only when neither of the first
// two applies.
void EmployeeDashboardTab::renderLeave()
{
    if (!m_leaveStack)
        return;
    // A true result means that the stack already shows the loading or error page, so the value
    // cards must stay untouched.
    if (list_parts::showLoadOrError(m_leaveStack, m_leaveLoading, m_leaveError, m_leaveErrorLabel))
        return;
    while (QLayoutItem *item = m_leaveRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // One kind of leave: its caption, the two keys of the balance it reads and its colour.
    struct Kind {
        const char16_t *label;
        const char16_t *used;
        const char16_t *total;
        QRgb color;
    };
    static const Kind kKinds[3] = {{u"חופשה", u"vacation_days_used", u"vacation_days_total", AppTheme::kSuccess},
                                   {u"מחלה", u"sick_days_used", u"sick_days_total", AppTheme::kWarning},
                                   {u"אישי", u"personal_days_used", u"personal_days_total", AppTheme::kInfo}};
    for (const Kind &kind : kKinds) {
        // Both numbers come from the one stored balance, looked up by key; for the first card
        // these are vacation_days_used and vacation_days_total.
        const qint64 used = dashboard::leaveInt(m_leaveBalance, QString::fromUtf16(kind.used));
        const qint64 total = dashboard::leaveInt(m_leaveBalance, QString::fromUtf16(kind.total));
        m_leaveRow->addWidget(new LeaveTypeMiniCard(QString::fromUtf16(kind.label), int(used), int(total),
                                                    QColor::fromRgba(kind.color), m_leaveRow->parentWidget()),
                              1);
    }
    // Shown after the cards are in place, so the switch never reveals an empty row.
    m_leaveStack->setCurrentIndex(2);
}

// Runs the loads one after another, unlike startLoads(). They keep request failures to themselves,
// so a failed one does not stop the next. The page is checked in between because the next load is
// a member call.
QCoro::Task<> EmployeeDashboardTab::refresh()
{
    QPointer<EmployeeDashboardTab> self(this);
    co_await loadDashboardData();
    if (!self)
        co_return;
    co_await loadLeaveBalance();
    if (!self)
        co_return;
    co_await loadWorkHourFrame();
}

QCoro::Task<> EmployeeDashboardTab::loadDashboardData()
{
    QPointer<EmployeeDashboardTab> self(this);
    // Signed out, the page keeps what it shows and no request goes out.
    const std::optional<QString> tok = token();
    if (!tok)
        co_return;
    // Read before the first wait, so the history is stored under the user it was requested for
    // even if the session changes meanwhile.
    const std::optional<qint64> userId = clockUserId(auth());
    const QDate today = Clock::instance().now().date();
    // The shared pointer lives in the coroutine frame and keeps the client alive through the
    // waits, even if the page is destroyed.
    const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
    ApiService &api = *client;

    // The three are asked at once and shown in their order: the month's
    // history brings the clock card into line with the backend (a failure
    // is swallowed and the load goes on), then today's figures, then the
    // recent activity, which is dropped when the figures failed.
    const quint64 serial = m_clock->clockActionSerial();
    // A QCoro task starts running when it is created, so the three requests overlap. If they take
    // 200 ms each, the whole wait is near 200 ms, not 600.
    QCoro::Task<std::optional<QJsonObject>> historyAsk =
        orNothing(api.getAttendanceHistory(*tok, today.month(), today.year()));
    QCoro::Task<std::optional<QJsonObject>> attendanceAsk =
        orNothing(api.getAttendance(*tok, today.toString(u"yyyy-MM-dd"_s), std::nullopt, u"child"_s));
    QCoro::Task<std::optional<QList<QJsonObject>>> activityAsk = orNothing(api.getRecentActivity(*tok));

    const std::optional<QJsonObject> history = co_await std::move(historyAsk);
    if (!self)
        co_return;
    // The serial was read before the request went out, so it tells the state which clock action
    // the answer may predate. Storing happens only if applyHistory() reports true.
    if (history && m_clock->applyHistory(*history, today, serial))
        m_clock->persist(userId);

    const std::optional<QJsonObject> attendance = co_await std::move(attendanceAsk);
    // On failure the old figures stay on screen. The activity request may still be running, but
    // its result is no longer awaited.
    if (!self || !attendance)
        co_return;
    m_counts = dashboard::countChildren(AttendanceEndpoints::parseAttendanceRows(*attendance));
    renderCounts();

    const std::optional<QList<QJsonObject>> activity = co_await std::move(activityAsk);
    // A failed request keeps the previous list; an empty answer replaces it and brings up the
    // notice.
    if (!self || !activity)
        co_return;
    m_activity = *activity;
    renderActivity();
}

QCoro::Task<> EmployeeDashboardTab::loadLeaveBalance()
{
    QPointer<EmployeeDashboardTab> self(this);
    const std::optional<QString> tok = token();
    // No request is possible, so the error is drawn at once. Clearing the loading flag matters, or
    // the spinner could stay.
    if (!tok) {
        m_leaveLoading = false;
        m_leaveError = u"לא מחובר למערכת"_s;
        renderLeave();
        co_return;
    }
    // Both fields are reset before drawing, so a retry replaces the earlier error with the
    // spinner.
    m_leaveLoading = true;
    m_leaveError.reset();
    renderLeave();
    const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
    ApiService &api = *client;
    const std::optional<QJsonObject> balance = co_await orNothing(api.getLeaveBalance(*tok));
    if (!self)
        co_return;
    m_leaveLoading = false;
    // A failed reload keeps the earlier balance in memory, but the error set here decides what is
    // shown.
    if (balance)
        m_leaveBalance = balance;
    else
        m_leaveError = u"לא ניתן לטעון את יתרת החופשות"_s;
    renderLeave();
}

QCoro::Task<> EmployeeDashboardTab::loadWorkHourFrame()
{
    QPointer<EmployeeDashboardTab> self(this);
    const std::optional<QString> tok = token();
    if (!tok)
        co_return;
    const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
    ApiService &api = *client;
    const std::optional<QJsonObject> frame = co_await orNothing(api.getEmployeeWorkHoursFrame(*tok));
    if (!self)
        co_return;
    // The state hears about a failure as well as an answer. The result reaches the page through
    // the clock state, not through a render call here.
    if (frame)
        m_clock->applyFrame(*frame);
    else
        m_clock->applyFrameFailure();
}

// Clocks in through the schedule conversation and, if that throws, offers the recovery sheet. Both
// ways of success go through recordArrival(), so the state and its stored copy change together.
QCoro::Task<> EmployeeDashboardTab::handleClockIn()
{
    QPointer<EmployeeDashboardTab> self(this);
    const std::optional<QString> tok = token();
    // Ignores a press while signed out, already at work or during a running action. There is no
    // wait between this test and beginClockIn(), so a quick second press cannot slip in between.
    if (!tok || m_clock->atWork() || m_clock->clockActionRunning())
        co_return;
    AuthProvider *a = auth();
    // Taken before the waits, so the arrival is stored for the person who pressed the button.
    const std::optional<qint64> userId = clockUserId(a);
    const QString personName = a->userName().value_or(QString()).trimmed();
    const QString daycareName = daycareNameOf(a);
    m_clock->beginClockIn();

    const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
    ApiService &api = *client;
    // Lives in this coroutine's frame and so stays valid while the clock-in holds a reference to
    // it.
    ScreenClockConversation conversation(this, verifiedRouteName(a), daycareName);
    EmployeeScheduleClockInResult result;
    std::exception_ptr failure;
    try {
        result = co_await employeeClockInRespectingSchedule(conversation, api, *tok);
    } catch (...) {
        // The exception is kept for later because C++ does not allow co_await inside a catch
        // handler, and the recovery sheet has to be awaited.
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    // Takes the device's time at the moment of recording and returns it, so the message names the
    // same time as the card. The state is updated before persist(), which then stores the new
    // values.
    auto recordArrival = [&] {
        const QString time = Clock::instance().now().toString(u"HH:mm"_s);
        m_clock->setClockedIn(time);
        m_clock->persist(userId);
        return time;
    };
    if (!failure) {
        // Neither a failure nor an entry means that the clock-in ended without a record; no
        // message is shown and the button is simply freed below.
        if (result.clockedIn) {
            const QString time = recordArrival();
            if (result.pendingScheduleApproval) {
                // The arrival is already recorded at this point, so closing the app with the
                // dialog open does not lose it.
                co_await showPendingScheduleApprovalDialog(this);
                if (!self)
                    co_return;
            } else {
                UiBridge::snack(u"כניסה נרשמה בהצלחה - "_s + time, SnackKind::success);
            }
        }
    } else {
        const QString failureText = errorText(failure);
        GpsRecoveryRequest request;
        request.action = u"check_in"_s;
        request.personName = personName.isEmpty() ? u"עובד/ת"_s : personName;
        request.daycareName = daycareName;
        request.message = failureText;
        request.code = u"clock_in_failed"_s;
        request.personType = u"employee"_s;
        // An unknown user id is sent as 0.
        request.personId = userId.value_or(0);
        const bool recorded = co_await showGpsFailureRecoverySheet(this, request);
        if (!self)
            co_return;
        // The sheet can still get the entry recorded, and then the original error is not shown.
        // Only without a record does the person see it.
        if (recorded) {
            const QString time = recordArrival();
            UiBridge::snack(u"כניסה נרשמה בהצלחה - "_s + time, SnackKind::success);
        } else {
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(failureText), SnackKind::failure);
        }
    }
    // Reached on all paths where the page still exists; the earlier returns after beginClockIn()
    // are for a destroyed page, whose clock state, its child, is gone too. Skipping this call
    // would leave the action open.
    m_clock->endClockAction();
    // The week strip and the recent activity follow the new mark.
    if (m_clock->atWork())
        loadDashboardData();
}

// Clocks out, in two presses if the exit would leave too few staff. A failure is reported
// directly, without the recovery sheet that clock-in offers.
QCoro::Task<> EmployeeDashboardTab::handleClockOut()
{
    QPointer<EmployeeDashboardTab> self(this);
    const std::optional<QString> tok = token();
    // The counterpart of the test in handleClockIn(): here the person must be at work.
    if (!tok || !m_clock->atWork() || m_clock->clockActionRunning())
        co_return;
    AuthProvider *a = auth();
    const std::optional<qint64> userId = clockUserId(a);
    m_clock->beginClockOut();
    // False on a first press. If that press ends without a record, the understaffing is
    // acknowledged below, and the next press sends true.
    const bool confirm = m_clock->understaffingAcknowledged();

    const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
    ApiService &api = *client;
    ScreenClockConversation conversation(this, verifiedRouteName(a), daycareNameOf(a));
    bool recorded = false;
    std::exception_ptr failure;
    try {
        recorded = co_await employeeClockOutRespectingGps(conversation, api, *tok, confirm);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A failure does not acknowledge the understaffing, so an error alone cannot turn the next
    // press into a confirmed exit.
    if (failure) {
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(failure), SnackKind::failure);
    } else if (recorded) {
        // Updated before persist(), so the stored copy already holds the exit time.
        m_clock->setClockedOut(Clock::instance().now().toString(u"HH:mm"_s));
        m_clock->persist(userId);
        // A confirmed exit gets its own message, which says that the manager was notified.
        UiBridge::snack(confirm ? u"יציאה נרשמה. נשלחה הודעה למנהל/ת."_s : u"יציאה נרשמה בהצלחה"_s, SnackKind::success);
    } else {
        // No exception and no record is taken as the understaffing warning. Remembering it makes
        // the next press go through as confirmed.
        m_clock->acknowledgeUnderstaffing();
    }
    // Frees the clock for the next action, including the second press after a warning, before the
    // reload starts.
    m_clock->endClockAction();
    // The week strip and the recent activity follow the new mark.
    if (recorded)
        loadDashboardData();
}

} // namespace nuvela

#include "moc_employee_dashboard_tab.cpp"
