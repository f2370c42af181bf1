/*
 * Shows one month's attendance report in a bottom sheet and lets the staff member answer it. The
 * constructor builds the lasting parts (month row, scroll body, two answer buttons), then calls
 * render() and load(). The arrows go through stepTo(), which changes m_period, drops m_held and
 * loads again. load() puts the reply in m_held, and render() redraws the body from m_held,
 * m_period, m_loading and m_submitting, so a change to one of these shows after the next render().
 * approve() and dispute() share the same guard and m_submitting; an approval reloads the month,
 * while a sent dispute ends in finish().
 */
#include "screens/employee/self_service/monthly_reports_sheet.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/employee/self_service/staff_hours_views.h"
#include "screens/employee/self_service/staff_message_dialogs.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "widgets/attendance/work_hours_record_blocks.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Qt::PlainText keeps a report value that looks like HTML from being drawn as markup, which a
// QLabel would otherwise detect by itself. The background rule is appended to `style`, so callers
// must end their last declaration with a semicolon.
QLabel *plain(const QString &text, const QString &name, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    AppTheme::setStyle(label, style + u" background: transparent;"_s);
    return label;
}

QFrame *statusBanner(const QString &status, QWidget *parent)
{
    const staff_hours::StatusLook look = staff_hours::reportStatusLook(status);
    const QColor color = work_hours_ui::tokenColor(look.color);
    auto *banner = new QFrame(parent);
    banner->setObjectName(u"ReportStatusBanner"_s);
    banner->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(
        banner,
        u"#ReportStatusBanner { background: %1; border-radius: 12px; }"_s.arg(work_hours_ui::withAlpha(color, 0.10)));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    auto *icon = new QLabel(banner);
    // The comparison is exact: any other status, an unknown one included, gets the clock.
    const QString glyph = status == u"approved" ? u"tick_circle"_s
        : status == u"disputed"                 ? u"warning_2"_s
                                                : u"clock"_s;
    // darker(140) divides the colour's HSV value by 1.4, so 210 becomes 150; icon and text then
    // stand out from the 10 % tint of the same colour.
    icon->setPixmap(appIcon(glyph, color.darker(140)).pixmap(20, 20));
    row->addWidget(icon);
    row->addWidget(plain(look.label, u"ReportStatusText"_s,
                         u"color: %1; font-weight: 700;"_s.arg(color.darker(140).name()), banner),
                   1);
    return banner;
}

// render() skips this box for an empty list, so the heading has at least one issue below it.
QFrame *issuesBox(const QStringList &issues, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(u"ReportIssues"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    const QColor red = QColor::fromRgba(AppTheme::kError);
    // The id selector keeps the border on the box. A QLabel is a QFrame too, so a bare border rule
    // would also be drawn round the title and the issue lines.
    AppTheme::setStyle(box,
                       u"#ReportIssues { background: %1; border: 1px solid @error; border-radius: 12px; }"_s.arg(
                           work_hours_ui::withAlpha(red, 0.10)));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    column->addWidget(
        plain(u"ליקויים בדיווח:"_s, u"ReportIssuesTitle"_s, u"color: @statusRed; font-weight: 700;"_s, box));
    for (const QString &issue : issues)
        column->addWidget(plain(u"• "_s + issue, u"ReportIssue"_s, u"color: @statusRed;"_s, box));
    return box;
}

QWidget *dayRow(const staff_hours::ReportRow &day, QWidget *parent)
{
    auto *row = new QFrame(parent);
    row->setObjectName(u"ReportDay"_s);
    row->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(row, u"#ReportDay { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    line->addWidget(plain(day.date, u"ReportDayDate"_s, u"color: @text; font-weight: 600;"_s, row));
    line->addStretch(1);
    line->addWidget(plain(day.in + u" → "_s + day.out, u"ReportDayTimes"_s, u"color: @text;"_s, row));
    line->addStretch(1);
    line->addWidget(plain(day.hours, u"ReportDayHours"_s, u"color: @text;"_s, row));
    return row;
}

} // namespace

MonthlyReportsSheet::MonthlyReportsSheet(AuthProvider *auth, std::optional<QDate> today, QWidget *parent)
    : BottomSheet(0.9, parent),
      m_auth(auth)
{
    setObjectName(u"MonthlyReportsSheet"_s);
    setContentFills(true);
    setDirection(this, Direction::rightToLeft);
    ScreenA11y::body(panel(), u"דוח חודשי"_s);
    page_parts::addSheetTitle(this, u"דוח חודשי"_s, QString(), u"ReportClose"_s);
    // Just the year and month are kept: the 1st and the 31st of March open the same period.
    // Without `today` the app's Clock decides.
    const QDate day = today.value_or(Clock::instance().now().date());
    m_period = {day.year(), day.month()};

    const staff_hours_views::MonthRow months = staff_hours_views::monthRow(
        panel(), [this] { previousMonth(); }, [this] { nextMonth(); });
    m_title = months.title;
    content()->addWidget(months.row);

    m_body = staff_hours_views::addScrollBody(this, u"ReportScroll"_s, u"ReportBody"_s);

    // The buttons are made once and sit outside m_body, so clearLayout() in render() leaves them
    // alone; render() shows or hides the whole row instead.
    m_actions = new QWidget(panel());
    m_actions->setObjectName(u"ReportActions"_s);
    auto *actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(AppTheme::Space::m);
    m_approve = new CustomButton(u"אשר דוח"_s, m_actions);
    m_approve->setObjectName(u"ReportApprove"_s);
    m_approve->setColor(QColor::fromRgba(AppTheme::kSuccess));
    m_dispute = new CustomButton(u"ערער"_s, m_actions);
    m_dispute->setObjectName(u"ReportDispute"_s);
    m_dispute->setOutlined(true);
    m_dispute->setColor(QColor::fromRgba(AppTheme::kError));
    actions->addWidget(m_approve, 1);
    actions->addWidget(m_dispute, 1);
    connect(m_approve, &QPushButton::clicked, this, [this] { approve(); });
    connect(m_dispute, &QPushButton::clicked, this, [this] { showDisputeDialog(); });
    content()->addWidget(m_actions);
    // render() uses the title, body, action row and both buttons without a null check, so it has
    // to come after all of them are built.
    render();
    // A QCoro task starts running when called, so the request goes out without an await here, and
    // load() draws its own result.
    load();
}

QCoro::Task<> MonthlyReportsSheet::show(QWidget *context, AuthProvider *auth)
{
    co_await BottomSheet::open(context, new MonthlyReportsSheet(auth), u"/employee/monthly-reports"_s);
}

void MonthlyReportsSheet::previousMonth()
{
    stepTo(staff_hours::previousMonth(m_period));
}

void MonthlyReportsSheet::nextMonth()
{
    stepTo(staff_hours::nextMonth(m_period));
}

// m_period must change before load(), which copies it for the request. A reply still on its way
// for the month just left is dropped there by its serial.
void MonthlyReportsSheet::stepTo(const staff_hours::Period &period)
{
    m_period = period;
    // The report of the month before is not this month's.
    m_held.reset();
    load();
}

QCoro::Task<> MonthlyReportsSheet::load()
{
    QPointer<MonthlyReportsSheet> self(this);
    // Numbers this call so that a later one overrides it. If call 4 is waiting when an arrow
    // starts call 5, the reply to 4 finds m_serial at 5 and is ignored.
    const quint64 serial = ++m_serial;
    m_loading = true;
    render();
    if (!m_auth || !m_auth->token())
        co_return; // the spinner stays
    const staff_hours::Period period = m_period;
    std::optional<QJsonObject> reply;
    // A failed request leaves `reply` empty and m_held as it was: after stepTo() that means no
    // report and the empty line, after an approval the report already held stays.
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        reply = co_await api->getMonthlyReport(*m_auth->token(), period.year, period.month);
    } catch (...) {
    }
    // `self` is tested first because m_serial belongs to a sheet that may be gone after the wait.
    // An overtaken call also leaves m_loading set, since the newer call clears it.
    if (!self || serial != m_serial)
        co_return;
    // The period is stored beside the reply, so offersAnswer() can be given both the month held
    // and the month on show.
    if (reply && period == m_period)
        m_held = staff_hours::HeldReport{*reply, period};
    m_loading = false;
    render();
}

QCoro::Task<> MonthlyReportsSheet::approve()
{
    QPointer<MonthlyReportsSheet> self(this);
    // m_submitting is set below before the first wait, so a second click during the request ends
    // here. m_auth is a QPointer and is tested before its token is read.
    if (m_submitting || !staff_hours::offersAnswer(m_held, m_period, m_loading) || !m_auth || !m_auth->token())
        co_return;
    const staff_hours::Period period = m_period;
    m_submitting = true;
    render();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->approveMonthlyReport(*m_auth->token(), period.year, period.month);
    } catch (...) {
        // The text is made inside the handler because std::current_exception() is null once the
        // handler is left.
        const QString text = u"שגיאה: "_s + friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return;
        m_submitting = false;
        render();
        UiBridge::snack(text, SnackKind::failure);
        co_return;
    }
    if (!self)
        co_return;
    UiBridge::snack(u"הדוח אושר בהצלחה"_s, SnackKind::success);
    // Cleared before load(), whose first render() already reads it for the button label and
    // disabled flags. The reload fetches the month on show, which the arrows may have changed
    // meanwhile.
    m_submitting = false;
    load();
}

QCoro::Task<> MonthlyReportsSheet::showDisputeDialog()
{
    QPointer<MonthlyReportsSheet> self(this);
    if (m_submitting || !staff_hours::offersAnswer(m_held, m_period, m_loading))
        co_return;
    QList<staff_dialogs::TextField> fields;
    fields.append(staff_dialogs::TextField{u"פרט את סיבת הערעור..."_s, QString(), 3});
    const std::optional<QStringList> texts =
        co_await staff_dialogs::askTexts(this, u"ReportDisputeDialog"_s, u"ערעור על דוח"_s, fields, u"שלח ערעור"_s);
    // No texts means the dialog was cancelled. A confirmed but blank field does give a list, and
    // dispute() turns it down.
    if (!self || !texts)
        co_return;
    co_await dispute(texts->value(0));
}

// `reason` is taken by value so that the coroutine owns it across the wait.
QCoro::Task<> MonthlyReportsSheet::dispute(QString reason)
{
    QPointer<MonthlyReportsSheet> self(this);
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty()) {
        UiBridge::snack(u"יש לכתוב סיבת ערעור"_s, SnackKind::failure);
        co_return;
    }
    // Checked again although showDisputeDialog() did so: the month, the held report or the loading
    // state may have changed while the dialog was open, and dispute() can be called directly.
    if (m_submitting || !staff_hours::offersAnswer(m_held, m_period, m_loading) || !m_auth || !m_auth->token())
        co_return;
    const staff_hours::Period period = m_period;
    m_submitting = true;
    render();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->disputeMonthlyReport(*m_auth->token(), period.year, period.month, trimmed);
    } catch (...) {
        const QString text = u"שגיאה: "_s + friendlyErrorMessage(std::current_exception());
        // Unlike approve(), a failure is reported even when the sheet has gone; just the state and
        // redraw depend on `self`.
        if (self) {
            m_submitting = false;
            render();
        }
        UiBridge::snack(text, SnackKind::failure);
        co_return;
    }
    if (self)
        finish();
    UiBridge::snack(u"ערעור נשלח"_s, SnackKind::warning);
}

// Rebuilds the body from nothing each time, so no row widget may be kept by pointer between calls.
// New widgets take the body widget as parent.
void MonthlyReportsSheet::render()
{
    m_title->setText(staff_hours::monthTitle(m_period));
    page_parts::clearLayout(m_body);
    QWidget *host = m_body->parentWidget();
    const std::optional<QJsonObject> report = m_held ? std::optional<QJsonObject>(m_held->report) : std::nullopt;
    // During a reload with a report still held, as after an approval, banner and issues are left
    // out while the figures stay above the spinner.
    if (!m_loading && report) {
        m_body->addWidget(statusBanner(staff_hours::reportStatus(report), host));
        if (const QStringList issues = staff_hours::reportIssues(*report); !issues.isEmpty())
            m_body->addWidget(issuesBox(issues, host));
    }
    if (report) {
        if (const std::optional<QList<staff_hours::Figure>> figures = staff_hours::reportFigures(*report))
            m_body->addWidget(staff_hours_views::figureRow(*figures, false, host));
    }
    if (m_loading) {
        m_body->addWidget(page_parts::loadingView(u"טוען דוח חודשי"_s), 1);
    } else {
        // No report and a report without day rows end in the same empty line.
        const QList<staff_hours::ReportRow> days =
            report ? staff_hours::reportRows(*report) : QList<staff_hours::ReportRow>();
        if (days.isEmpty()) {
            m_body->addWidget(staff_hours_views::emptyLine(u"אין נתונים לחודש זה"_s, host), 1);
        } else {
            for (const staff_hours::ReportRow &day : days)
                m_body->addWidget(dayRow(day, host));
            // Takes up the height left over, so a few days stay at the top instead of spreading
            // out.
            m_body->addStretch(1);
        }
    }
    // The row's visibility follows offersAnswer(), while m_submitting just disables the buttons,
    // so they stay in view with the busy label during a request.
    const bool offered = staff_hours::offersAnswer(m_held, m_period, m_loading);
    m_actions->setVisible(offered);
    m_approve->setDisabledFlag(m_submitting);
    m_approve->setLabel(m_submitting ? u"מעבד..."_s : u"אשר דוח"_s);
    m_dispute->setDisabledFlag(m_submitting);
}

} // namespace nuvela
