/*
 * Shows one month of a staff member's attendance in a bottom sheet and lets the user step through
 * the months. A step changes m_period and calls load, which draws the spinner, asks the server and
 * draws again with the reply. render builds the whole body afresh from m_period, m_history and
 * m_loading, so state is changed first and drawn afterwards. m_serial numbers the loads, and only
 * the newest may store its reply.
 */
#include "screens/employee/attendance/attendance_history_sheet.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/employee/self_service/staff_hours_views.h"
#include "services/api_service.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/attendance/work_hours_record_blocks.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Builds one record as date, times and hours, with a stretch on both sides of the times to hold
// them apart. A late record differs in its yellow tint and border and in the mark at the end.
QWidget *historyRow(const staff_hours::HistoryRow &record, QWidget *parent)
{
    auto *row = new QFrame(parent);
    row->setObjectName(u"HistoryRow"_s);
    row->setProperty("late", record.late);
    row->setAttribute(Qt::WA_StyledBackground);
    const QColor yellow = QColor::fromRgba(AppTheme::kStaffHoursYellow);
    if (record.late)
        AppTheme::setStyle(row,
                           u"#HistoryRow { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
                               work_hours_ui::withAlpha(yellow, 0.08), yellow.name()));
    else
        AppTheme::setStyle(row,
                           u"#HistoryRow { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    // The transparent background lets the tint of a late row show through the labels.
    const auto cell = [row](const QString &text, const QString &name, const QString &style) {
        auto *label = new QLabel(text, row);
        label->setObjectName(name);
        AppTheme::setStyle(label, style + u" background: transparent;"_s);
        return label;
    };
    line->addWidget(cell(record.date, u"HistoryDate"_s, u"color: @text; font-weight: 600;"_s));
    line->addStretch(1);
    // The two times read left to right, as a time range is written, so the
    // arrow points from the entry to the exit.
    auto *times = new QWidget(row);
    setDirection(times, Direction::digits);
    auto *timesLine = new QHBoxLayout(times);
    timesLine->setContentsMargins(0, 0, 0, 0);
    timesLine->addWidget(cell(record.in, u"HistoryIn"_s, u"color: @successText; font-weight: 600;"_s));
    timesLine->addWidget(cell(u" → "_s, u"HistoryArrow"_s, u"color: @secondaryText;"_s));
    timesLine->addWidget(cell(record.out, u"HistoryOut"_s, u"color: @statusBlue; font-weight: 600;"_s));
    line->addWidget(times);
    line->addStretch(1);
    line->addWidget(cell(record.hours, u"HistoryHours"_s, u"color: @text;"_s));
    if (record.late) {
        auto *mark = new QLabel(row);
        mark->setObjectName(u"HistoryLateMark"_s);
        // darker(130) divides the colour's brightness by 1.3, to about 77 percent, so the icon
        // stands out from the pale yellow behind it.
        mark->setPixmap(appIcon(u"warning_2"_s, yellow.darker(130)).pixmap(16, 16));
        // The icon carries no text, so this name is how a screen reader learns that the record is
        // late.
        mark->setAccessibleName(u"איחור"_s);
        line->addWidget(mark);
    }
    return row;
}

} // namespace

AttendanceHistorySheet::AttendanceHistorySheet(AuthProvider *auth, std::optional<QDate> today, QWidget *parent)
    : BottomSheet(0.85, parent),
      m_auth(auth)
{
    setObjectName(u"AttendanceHistorySheet"_s);
    setContentFills(true);
    setDirection(this, Direction::rightToLeft);
    ScreenA11y::body(panel(), u"היסטוריית נוכחות"_s);
    page_parts::addSheetTitle(this, u"היסטוריית נוכחות"_s, QString(), u"HistoryClose"_s);
    // Any day of the wanted month will do, as just its year and month are kept. The default comes
    // from Clock and not from the system directly, so a replaced clock also moves the first month.
    const QDate day = today.value_or(Clock::instance().now().date());
    m_period = {day.year(), day.month()};

    const staff_hours_views::MonthRow months = staff_hours_views::monthRow(
        panel(), [this] { previousMonth(); }, [this] { nextMonth(); });
    m_title = months.title;
    content()->addWidget(months.row);

    m_body = staff_hours_views::addScrollBody(this, u"HistoryScroll"_s, u"HistoryBody"_s);
    // render() uses m_title and m_body without a check, so both have to exist before this call and
    // before load(), which draws too.
    render();
    load();
}

QCoro::Task<> AttendanceHistorySheet::show(QWidget *context, AuthProvider *auth)
{
    co_await BottomSheet::open(context, new AttendanceHistorySheet(auth), u"/employee/attendance-history"_s);
}

// The period changes before load() runs, because load() reads it for both the title and the
// request. A step is allowed while an earlier load is still running.
void AttendanceHistorySheet::previousMonth()
{
    m_period = staff_hours::previousMonth(m_period);
    load();
}

void AttendanceHistorySheet::nextMonth()
{
    m_period = staff_hours::nextMonth(m_period);
    load();
}

QCoro::Task<> AttendanceHistorySheet::load()
{
    QPointer<AttendanceHistorySheet> self(this);
    // The constructor's load is number 1. If two quick steps start loads 2 and 3 and the reply to
    // 2 comes last, it finds m_serial at 3 and leaves without touching the data or the spinner.
    const quint64 serial = ++m_serial;
    m_loading = true;
    render();
    if (!m_auth || !m_auth->token())
        co_return; // the spinner stays
    const staff_hours::Period period = m_period;
    // Stays empty when the request throws. The newest load ends the spinner in either case, so a
    // failure can't leave the sheet waiting.
    std::optional<QJsonObject> reply;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        // The month goes before the year in this call, the reverse of the order in which the
        // period is filled above.
        reply = co_await api->getAttendanceHistory(*m_auth->token(), period.month, period.year);
    } catch (...) {
    }
    // A later step of the month started its own load.
    if (!self || serial != m_serial)
        co_return;
    if (reply)
        m_history = reply;
    m_loading = false;
    render();
}

void AttendanceHistorySheet::render()
{
    m_title->setText(staff_hours::monthTitle(m_period));
    page_parts::clearLayout(m_body);
    QWidget *host = m_body->parentWidget();
    const QJsonObject history = m_history.value_or(QJsonObject());
    // Added before the loading check, so figures that are already known stay in place above the
    // spinner.
    if (const std::optional<QList<staff_hours::Figure>> figures = staff_hours::historyFigures(history))
        m_body->addWidget(staff_hours_views::figureRow(*figures, true, host));
    if (m_loading) {
        m_body->addWidget(page_parts::loadingView(u"טוען היסטוריית נוכחות"_s), 1);
        return;
    }
    // Reached once loading is over, so the text for an empty month does not appear while a request
    // is still running.
    const QList<staff_hours::HistoryRow> rows = staff_hours::historyRows(history);
    if (rows.isEmpty()) {
        m_body->addWidget(staff_hours_views::emptyLine(u"אין נתונים"_s, host), 1);
        return;
    }
    for (const staff_hours::HistoryRow &row : rows)
        m_body->addWidget(historyRow(row, host));
    // Takes up the space left over, so that a few rows stay at the top instead of spreading out.
    m_body->addStretch(1);
}

} // namespace nuvela
