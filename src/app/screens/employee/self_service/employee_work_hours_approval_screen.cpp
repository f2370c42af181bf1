/*
 * Shows one month's work hours report and lets the employee confirm and sign it. The chosen
 * period, the last reply, the tick and the busy flag are the shared state; render() rebuilds the
 * area under the month picker from them. loadApproval() and signHours() each take a new serial
 * number before their request, so that an answer overtaken by a later one can be told apart. A
 * successful signature leads back to loadApproval(), which fetches the report again instead of
 * changing the one held.
 */
#include "screens/employee/self_service/employee_work_hours_approval_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "services/staff/staff_hours_rules.h"
#include "services/work_hours/work_hours_record.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/attendance/work_hours_record_blocks.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/pickers/month_year_picker.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Gives nothing for a key that is missing or whose value does not convert: "7" becomes 7, while
// "abc" or an absent key becomes nullopt. That keeps a missing month apart from the number 0.
std::optional<int> wholeIntArgument(const QVariantMap &arguments, const QString &key)
{
    const QVariant value = arguments.value(key);
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!value.isValid() || !ok)
        return std::nullopt;
    return number;
}

} // namespace

EmployeeWorkHoursApprovalScreen::EmployeeWorkHoursApprovalScreen(std::optional<int> year, std::optional<int> month,
                                                                 AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_api(AppScope::apiFor(this))
{
    setObjectName(u"EmployeeWorkHoursApprovalScreen"_s);
    setDirection(this, Direction::rightToLeft);
    // A caller may leave out the provider, and the running scope's one is then used. It can still
    // be null when there is no scope, which token() allows for.
    if (!auth) {
        if (AppScope *scope = AppScope::current())
            auth = scope->auth();
    }
    m_auth = auth;
    // Today comes from the app's Clock and serves both the starting period and the year given to
    // the picker.
    const QDate today = Clock::instance().now().date();
    const work_hours::Period period = work_hours::initialPeriod(year, month, today);
    m_year = period.year;
    m_month = period.month;

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_bar = new NuvelaAppBar(u"דוח שעות לאישור"_s, this);
    m_refresh = m_bar->addRefreshAction(u"EmployeeHoursRefresh"_s, u"רענון"_s, [this] { loadApproval(); });
    page->addWidget(m_bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"EmployeeHoursScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    body->setObjectName(u"EmployeeHoursBody"_s);
    body->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(body, u"#EmployeeHoursBody { background: @page; }"_s);
    ScreenA11y::body(body, u"דוח שעות לאישור"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::m);

    m_period = new MonthYearPicker(today.year(), body);
    // Set before the signals are connected, so the starting period cannot start a load.
    m_period->setPeriod(m_year, m_month);
    connect(m_period, &MonthYearPicker::monthChosen, this, &EmployeeWorkHoursApprovalScreen::chooseMonth);
    connect(m_period, &MonthYearPicker::yearChosen, this, &EmployeeWorkHoursApprovalScreen::chooseYear);
    column->addWidget(m_period);

    // Holds what render() throws away and builds again. The picker stays outside it and survives
    // each rebuild.
    m_record = new QWidget(body);
    m_record->setObjectName(u"EmployeeHoursRecord"_s);
    auto *record = new QVBoxLayout(m_record);
    record->setContentsMargins(0, 0, 0, 0);
    record->setSpacing(AppTheme::Space::m);
    column->addWidget(m_record);
    column->addStretch(1);
    scroll->setWidget(body);
    page->addWidget(scroll, 1);
    // Has to come last, since render() uses the refresh button, the picker and the record area.
    render();
}

EmployeeWorkHoursApprovalScreen::~EmployeeWorkHoursApprovalScreen() = default;

// Arguments that are absent or not numbers arrive as nullopt and leave the choice of period to
// initialPeriod().
EmployeeWorkHoursApprovalScreen *EmployeeWorkHoursApprovalScreen::fromArguments(const QVariantMap &arguments)
{
    return new EmployeeWorkHoursApprovalScreen(wholeIntArgument(arguments, u"year"_s),
                                               wholeIntArgument(arguments, u"month"_s));
}

void EmployeeWorkHoursApprovalScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page can be shown many times, but the automatic load belongs to the first one.
    if (m_started)
        return;
    m_started = true;
    // The first load after the first frame.
    QTimer::singleShot(0, this, [this] { loadApproval(); });
}

// No provider and no session look the same to callers: nullopt, on which both requests return
// without doing anything.
std::optional<QString> EmployeeWorkHoursApprovalScreen::token() const
{
    return m_auth ? m_auth->token() : std::nullopt;
}

// The month is stored first because loadApproval() reads the period from the members. A choice
// made during a load is allowed: going from 3 to 4 quickly sends two requests, and the reply for 3
// is dropped.
void EmployeeWorkHoursApprovalScreen::chooseMonth(int month)
{
    m_month = month;
    loadApproval();
}

void EmployeeWorkHoursApprovalScreen::chooseYear(int year)
{
    m_year = year;
    loadApproval();
}

QCoro::Task<> EmployeeWorkHoursApprovalScreen::loadApproval()
{
    const std::optional<QString> tok = token();
    if (!tok)
        co_return;
    const QPointer<EmployeeWorkHoursApprovalScreen> self(this);
    // Each request keeps its own number, and any later load or signature raises m_serial past it.
    // Year and month are copied too, so that they can be compared after the wait.
    const quint64 serial = ++m_serial;
    const int year = m_year;
    const int month = m_month;
    m_busy = true;
    // The old report and its tick go before the request starts; otherwise a tick given for one
    // month could carry over to the next.
    m_reply.reset();
    m_confirmed = false;
    render();
    // A local share keeps the service alive during the wait even if the screen, and m_api with it,
    // is destroyed.
    const std::shared_ptr<ApiService> api = m_api;
    std::optional<QJsonObject> reply;
    // The failure is kept for later, so that one check after the try covers both outcomes.
    std::exception_ptr failure;
    try {
        reply = co_await api->employeeGetWorkHoursApproval(*tok, year, month);
    } catch (...) {
        failure = std::current_exception();
    }
    // A later load serves the month chosen now.
    if (!self || serial != m_serial || year != m_year || month != m_month)
        co_return;
    // Reached by success and failure alike. After a failure the reply is empty, so render() works
    // from an empty object and the snack below gives the reason.
    m_busy = false;
    m_reply = reply;
    render();
    if (failure)
        UiBridge::snack(u"שגיאה בטעינה: "_s + friendlyErrorMessage(failure), SnackKind::failure);
}

QCoro::Task<> EmployeeWorkHoursApprovalScreen::signHours()
{
    const std::optional<QString> tok = token();
    // Signing needs a session, no request under way, a tick and a loaded report. These are tested
    // here as well as through the button's state, and since m_busy is set before the wait, a
    // second tap stops here.
    if (!tok || m_busy || !m_confirmed || !m_reply)
        co_return;
    const QPointer<EmployeeWorkHoursApprovalScreen> self(this);
    // The report shown is the one signed: its own month, whatever the pickers say.
    const int year = m_year;
    const int month = m_month;
    // The pickers stay usable while the signature is sent. A load started from them raises
    // m_serial, and the busy flag and the area then belong to that load.
    const quint64 serial = ++m_serial;
    m_busy = true;
    render();
    const std::shared_ptr<ApiService> api = m_api;
    try {
        co_await api->employeeSignWorkHours(*tok, year, month);
    } catch (...) {
        const QString text = u"שגיאה בחתימה: "_s + friendlyErrorMessage(std::current_exception());
        if (!self || serial != m_serial)
            co_return;
        m_busy = false;
        render();
        UiBridge::snack(text, SnackKind::failure);
        co_return;
    }
    if (!self)
        co_return;
    // Told even when a later load has begun, because the signature did go through. The reload
    // follows only if nothing newer has started, as a newer load already fetches the chosen month.
    UiBridge::snack(u"חתמת על דוח השעות בהצלחה"_s, SnackKind::success);
    if (serial == m_serial)
        loadApproval();
}

void EmployeeWorkHoursApprovalScreen::render()
{
    m_refresh->setEnabled(!m_busy);
    {
        // Setting the period may emit the picker's signals, which would call chooseMonth() or
        // chooseYear() and start another load from inside render().
        const QSignalBlocker blocker(m_period);
        m_period->setPeriod(m_year, m_month);
    }
    // The cast rests on the constructor giving this widget a QVBoxLayout.
    auto *area = static_cast<QVBoxLayout *>(m_record->layout());
    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately.
    while (QLayoutItem *item = area->takeAt(0)) {
        // The tapped button may be among the old area's widgets.
        if (QWidget *widget = item->widget()) {
            // Hidden and detached at once, so the old widgets do not show beside the new ones, but
            // deleted later: render() can run from the sign button's own click, and deleting the
            // sender during its signal would crash.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    // Both pointed into the area just emptied. They are set again further down, when the report
    // waits for the employee.
    m_confirmBox = nullptr;
    m_sign = nullptr;
    if (m_busy) {
        area->addWidget(ScreenA11y::loading(new ProgressRing(32, 3, m_record), u"טוען דוח שעות"_s), 0,
                        Qt::AlignHCenter);
        return;
    }
    const QJsonObject reply = m_reply.value_or(QJsonObject());
    const std::optional<QJsonObject> approval = work_hours::approvalOf(reply);
    if (!approval) {
        // The server's own message is preferred. If it is missing or null the standard text is
        // used, and one that cannot be read as text gives an empty card.
        const QJsonValue message = reply.value(u"message"_s);
        const QString text = message.isUndefined() || message.isNull() ? u"אין דוח שעות לחתימה לחודש זה"_s
                                                                       : safeString(message).value_or(QString());
        area->addWidget(work_hours_ui::messageCard(text, u"EmployeeHoursNoReport"_s, m_record));
        return;
    }
    const QString status = work_hours::approvalStatus(approval);
    const QJsonValue employee = reply.value(u"employee"_s);
    work_hours_ui::StatusCardData card;
    card.employeeNumber = work_hours::employeeNumber(employee);
    card.chip = staff_hours::memberStatusChip(status);
    card.totalHours = work_hours::shownValue(approval->value(u"total_hours"_s));
    card.totalDays = work_hours::shownValue(approval->value(u"total_days"_s));
    area->addWidget(work_hours_ui::statusCard(card, m_record));
    // A null card means there is nothing to list, and no empty frame is added; the extras below
    // work the same way.
    if (QFrame *counters = work_hours_ui::counterCard(work_hours::counterChips(reply.value(u"aggregate"_s)), m_record))
        area->addWidget(counters);
    if (QFrame *extras = work_hours_ui::extrasCard(staff_hours::memberExtraLines(employee), m_record))
        area->addWidget(extras);
    const QList<work_hours::HoursRow> rows = staff_hours::memberHoursRows(approval->value(u"hours_json"_s));
    if (rows.isEmpty())
        area->addWidget(work_hours_ui::messageCard(u"אין רשומות נוכחות"_s, u"EmployeeHoursNoRows"_s, m_record));
    else
        area->addWidget(work_hours_ui::hoursTable(rows, false, m_record));

    // The status decides the end of the page: a report waiting for the employee gets the tick box
    // and button, a signed one gets the note with its date, and any other status gets neither.
    if (status == u"pending_employee") {
        m_confirmBox = new QCheckBox(u"אני מאשר/ת שדוח השעות נכון ומדויק"_s, m_record);
        m_confirmBox->setObjectName(u"EmployeeHoursConfirm"_s);
        m_confirmBox->setChecked(m_confirmed);
        area->addWidget(m_confirmBox);
        m_sign = new QPushButton(u"אישור"_s, m_record);
        m_sign->setObjectName(u"EmployeeHoursSign"_s);
        m_sign->setIcon(appIcon(u"check"_s, QColor(Qt::white)));
        m_sign->setMinimumHeight(AppTheme::scaledPx(44));
        m_sign->setEnabled(m_confirmed && !m_busy);
        // The box and the button are separate widgets removed one after the other, so the handler
        // holds the button through a guarded pointer in case it goes first.
        QPointer<QPushButton> sign = m_sign;
        connect(m_confirmBox, &QCheckBox::toggled, this, [this, sign](bool on) {
            // Stored in the member because signHours() reads the tick from there and not from the
            // box.
            m_confirmed = on;
            if (sign)
                sign->setEnabled(on && !m_busy);
        });
        connect(m_sign, &QPushButton::clicked, this, [this] { signHours(); });
        area->addWidget(m_sign);
    } else if (staff_hours::isSignedStatus(status)) {
        // Without a signing date the note shows its phrase alone.
        const QJsonValue at = approval->value(u"employee_signed_at"_s);
        auto *note = new QLabel(
            u"חתמת בתאריך "_s + ((at.isUndefined() || at.isNull()) ? QString() : safeString(at).value_or(QString())),
            m_record);
        note->setObjectName(u"EmployeeHoursSignedNote"_s);
        note->setWordWrap(true);
        AppTheme::setStyle(note, u"color: @statusGreen; font-weight: 600;"_s);
        area->addWidget(note);
    }
}

} // namespace nuvela
