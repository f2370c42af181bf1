/*
 * Shows the staff member's own summary for one day and lets them change the day. moveDay() and
 * pickDay() set m_day and start loadReport(), which waits for three requests in turn, stores their
 * results together and calls render(). render() draws the whole sheet from the members: the
 * loading page while m_loading is set, otherwise a body built anew. Loads can overlap when the day
 * changes quickly, so m_loadGeneration lets only the newest one write its results.
 */
#include "screens/employee/children/daily_report_sheet.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/employee/attendance/mark_attendance_sheet.h"
#include "screens/employee/home/staff_home_actions.h"
#include "screens/employee/home/staff_home_tiles.h"
#include "services/api_service.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/date_picker_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Made on first use and then shared. The fixed locale keeps the day and month names Hebrew
// whatever language the device is set to.
const QLocale &reportLocale()
{
    static const QLocale locale(QLocale::Hebrew, QLocale::Israel);
    return locale;
}

// The button shows only an icon, so the tooltip text is also its accessible name; without it a
// screen reader would have no words for it.
QToolButton *dayButton(const QString &icon, const QString &tip, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIcon(appIcon(icon, QColor::fromRgb(AppTheme::kMain)));
    button->setAutoRaise(true);
    return button;
}

// A box that runs `onTap` when pressed.
class ReportTapLabel final : public QLabel {
public:
    explicit ReportTapLabel(std::function<void()> onTap, QWidget *parent = nullptr) : QLabel(parent), m_onTap(onTap)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_onTap();
    }

private:
    // Must hold a callable: it is run without a test, and an empty std::function throws
    // std::bad_function_call.
    std::function<void()> m_onTap;
};

QWidget *summaryRow(const QString &label, const QString &value, const QString &name)
{
    auto *row = new QWidget;
    row->setObjectName(name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, AppTheme::Space::xxs, 0, AppTheme::Space::xxs);
    auto *key = new QLabel(label, row);
    AppTheme::setStyle(key, u"color: @secondaryText; font-size: @fs(14);"_s);
    auto *text = new QLabel(value, row);
    text->setObjectName(u"SummaryValue"_s);
    AppTheme::setStyle(text, u"color: @text; font-weight: bold; font-size: @fs(15);"_s);
    // The label takes the spare width, which pushes the values to the far end of the rows, one
    // under the other.
    layout->addWidget(key, 1);
    layout->addWidget(text);
    return row;
}

QWidget *recordCard(const QJsonObject &record)
{
    // Only the exact text "in" makes an entry; any other action, and a missing one, is drawn as an
    // exit.
    const bool entry = record.value(u"action"_s).toString() == u"in"_s;
    auto *card = new QFrame;
    card->setObjectName(u"DayRecordCard"_s);
    // QLabel derives from QFrame, so a plain QFrame selector would draw a border around each label
    // in the card too. The object name limits it to the card.
    AppTheme::setStyle(card,
                       u"QFrame#DayRecordCard { background: @surface; border: 1px solid @border; "
                       u"border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(card);
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setPixmap(appIcon(entry ? u"login"_s : u"logout"_s,
                            QColor::fromRgb(entry ? AppTheme::kSuccessGreen : AppTheme::kOfflineBlue))
                        .pixmap(22, 22));
    row->addWidget(icon);
    auto *kind = new QLabel(entry ? u"כניסה"_s : u"יציאה"_s, card);
    kind->setObjectName(u"DayRecordKind"_s);
    AppTheme::setStyle(kind, u"color: @text; font-weight: 600; font-size: @fs(14);"_s);
    row->addWidget(kind, 1);
    // Going through QVariant shows a time sent as text as well as one sent as a number;
    // QJsonValue::toString() alone would give an empty string for a number.
    row->addWidget(new QLabel(record.value(u"time"_s).toVariant().toString(), card));
    column->addLayout(row);
    if (record.contains(u"notes"_s)) {
        auto *notes = new QLabel(record.value(u"notes"_s).toVariant().toString(), card);
        notes->setWordWrap(true);
        AppTheme::setStyle(notes, u"color: @secondaryText; font-size: @fs(12);"_s);
        column->addWidget(notes);
    }
    return card;
}

} // namespace

// The sheet opens on today by the app's Clock, the same source that pickDay() uses for its last
// day. The day box, the stack and the body have to exist before render() is called at the end,
// since it uses them without a test.
DailyReportSheet::DailyReportSheet(AuthProvider *auth, QWidget *parent)
    : BottomSheet(0.85, parent),
      m_auth(auth),
      m_day(Clock::instance().now().date())
{
    setObjectName(u"DailyReportSheet"_s);
    setContentFills(true);
    setDirection(this, Direction::rightToLeft);
    ScreenA11y::body(panel(), u"הסיכום היומי שלי"_s);
    page_parts::addSheetTitle(this, u"הסיכום היומי שלי"_s, u"כניסות, יציאות, שעות עבודה ויומן אישי"_s,
                              u"DailyReportClose"_s);

    // The row runs from right to left, so the button added first, for the previous day, sits on
    // the right and the one for the next day on the left.
    auto *dayRow = new QHBoxLayout;
    QToolButton *previous = dayButton(u"arrow_forward"_s, u"יום קודם"_s, u"DailyReportPreviousDay"_s, panel());
    QToolButton *next = dayButton(u"arrow_back"_s, u"יום הבא"_s, u"DailyReportNextDay"_s, panel());
    m_dayBox = new ReportTapLabel([this] { pickDay(); }, panel());
    m_dayBox->setObjectName(u"DailyReportDay"_s);
    m_dayBox->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_dayBox,
                       u"QLabel { border: 1px solid @border; border-radius: 12px; padding: 8px; "
                       u"color: @text; font-weight: 600; font-size: @fs(14); background: @surface; }"_s);
    dayRow->addWidget(previous);
    dayRow->addWidget(m_dayBox, 1);
    dayRow->addWidget(next);
    content()->addLayout(dayRow);
    connect(previous, &QToolButton::clicked, this, [this] { moveDay(-1); });
    connect(next, &QToolButton::clicked, this, [this] { moveDay(1); });

    m_stack = new QStackedWidget(panel());
    // The order of these two calls fixes the page numbers that render() uses: 0 for loading, 1 for
    // the report. The second call also hands back the layout in m_body that render() fills.
    m_stack->addWidget(page_parts::loadingView(u"טוען סיכום יומי"_s));
    m_stack->addWidget(page_parts::scrollingList(u"DailyReportBody"_s, 900, &m_body));
    content()->addWidget(m_stack, 1);
    // m_loading starts as true, so this first pass only writes the date and shows the loading
    // page.
    render();
    // The task is not awaited, as a constructor cannot wait. It runs up to its first real wait and
    // then goes on from the event loop, catching the failures of its requests itself.
    loadReport();
}

QCoro::Task<> DailyReportSheet::show(QWidget *context, AuthProvider *auth)
{
    co_await BottomSheet::open(context, new DailyReportSheet(auth), u"/employee/daily-report"_s);
}

// Steps by calendar days, so months and years roll over: one day on from 31 March is 1 April, and
// the load then asks for April.
void DailyReportSheet::moveDay(int days)
{
    m_day = m_day.addDays(days);
    loadReport();
}

// Offers the days from 1 January 2020 up to today. Closing the picker without a choice leaves the
// day and the report as they are.
QCoro::Task<> DailyReportSheet::pickDay()
{
    QPointer<DailyReportSheet> self(this);
    const QDate today = Clock::instance().now().date();
    const std::optional<QDate> chosen = co_await pickDate(this, m_day, QDate(2020, 1, 1), today);
    // The sheet can be destroyed while the picker is open, so `self` is tested before any member
    // is touched.
    if (!chosen || !self)
        co_return;
    m_day = *chosen;
    co_await loadReport();
}

// The attendance history is the core of the report, and without it the load ends early. The
// journal and the messages only supply counts, so a failure there is logged and leaves that count
// at 0.
QCoro::Task<> DailyReportSheet::loadReport()
{
    QPointer<DailyReportSheet> self(this);
    // Each load takes the next number and compares it after waiting. If load 1 is still running
    // when a change of day starts load 2, the member is 2 when load 1 returns, and its answer is
    // dropped.
    const int generation = ++m_loadGeneration;
    m_loading = true;
    render();
    if (!m_auth || !m_auth->token())
        co_return; // the spinner stays
    // The token and the day are copied before the first wait, because m_day may move on and the
    // provider may go away meanwhile; all three requests then speak of the same day.
    const QString token = *m_auth->token();
    const QDate day = m_day;
    const QString dayText = day.toString(u"yyyy-MM-dd"_s);
    // Looked up while the sheet surely exists. The shared pointer keeps the service alive through
    // the waits, even if the sheet is closed.
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    QJsonObject report;
    try {
        // The request is for a whole month: for 15 March it passes month 3 and the year. render()
        // later has daySummary pick out the single day.
        report = co_await api->getAttendanceHistory(token, day.month(), day.year());
    } catch (...) {
        // The order of the test matters: m_loadGeneration may be read only once `self` is known to
        // be alive. A failure of an outdated load must not end the loading state of the newer one.
        if (self && generation == m_loadGeneration) {
            m_loading = false;
            render();
        }
        co_return;
    }
    // From here to the check after the last request only locals are used, so a sheet closed in
    // between does no harm to the remaining waits.
    int journal = 0;
    try {
        // The same day is passed for both dates, as in 2024-03-05 twice, and only the number of
        // entries is kept. A reply without an "entries" array counts as 0.
        const QJsonObject reply = co_await api->getEmployeeUnifiedJournal(token, dayText, dayText, u"oldest_first"_s);
        journal = int(reply.value(u"entries"_s).toArray().size());
    } catch (...) {
        qCWarning(lcStaffHome).noquote()
            << u"[employee/report] getEmployeeUnifiedJournal failed — journalCount stays 0: "_s
                + friendlyErrorMessage(std::current_exception());
    }
    int sent = 0;
    try {
        // The outbox request names no day, so sentOnDay does the narrowing on the reply.
        sent = staff_self_service::sentOnDay(co_await api->getMessagesOutbox(token), day);
    } catch (...) {
        qCWarning(lcStaffHome).noquote() << u"[employee/report] getMessagesOutbox failed — messagesCount stays 0: "_s
                + friendlyErrorMessage(std::current_exception());
    }
    // A later change of day started its own load; this one's answer is stale.
    if (!self || generation != m_loadGeneration)
        co_return;
    // There is no wait between the check above and render(), so the report and both counts change
    // together and belong to the same day.
    m_report = report;
    m_journalCount = journal;
    m_messagesCount = sent;
    m_loading = false;
    render();
}

// The date is written in both states, so a change of day shows at once, while its data is still on
// the way.
void DailyReportSheet::render()
{
    // 5 March 2024 is shown as the Hebrew day name followed by 5/3/2024. The accessible name
    // spells the month out, which reads better aloud than digits.
    m_dayBox->setText(reportLocale().toString(m_day, u"dddd, d/M/yyyy"_s));
    m_dayBox->setAccessibleName(u"בחירת תאריך, "_s + reportLocale().toString(m_day, u"dddd d MMMM yyyy"_s));
    // While loading, only the page is switched. The earlier body and m_summary stay untouched
    // behind it until a load ends.
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    // Worked out at the moment of drawing from the month's report and the current day, so
    // summary() matches what the body shows.
    m_summary = staff_self_service::daySummary(m_report, m_day);
    page_parts::clearLayout(m_body);
    auto *box = new QFrame;
    box->setObjectName(u"DaySummaryBox"_s);
    QColor tint = QColor::fromRgb(AppTheme::kMain);
    // The alpha has to survive into the style text, hence HexArgb: 0.08 gives the leading pair 14
    // in #14rrggbb, while the plain colour name would leave it out and paint a solid box.
    tint.setAlphaF(0.08);
    AppTheme::setStyle(
        box, u"QFrame#DaySummaryBox { background: "_s + tint.name(QColor::HexArgb) + u"; border-radius: 12px; }"_s);
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->addWidget(summaryRow(u"סה\"כ שעות היום"_s, m_summary.total, u"SummaryTotal"_s));
    boxColumn->addWidget(summaryRow(u"כניסה ראשונה"_s, m_summary.firstEntry, u"SummaryFirstEntry"_s));
    boxColumn->addWidget(summaryRow(u"יציאה אחרונה"_s, m_summary.lastExit, u"SummaryLastExit"_s));
    m_body->addWidget(box);
    if (!m_summary.records.isEmpty()) {
        for (const QJsonObject &record : std::as_const(m_summary.records))
            m_body->addWidget(recordCard(record));
    } else {
        auto *empty = new QFrame;
        empty->setObjectName(u"DayEmptyCard"_s);
        AppTheme::setStyle(empty,
                           u"QFrame#DayEmptyCard { background: @surface; border: 1px solid @border; "
                           u"border-radius: 12px; }"_s);
        auto *column = new QVBoxLayout(empty);
        auto *icon = new QLabel(empty);
        icon->setPixmap(appIcon(u"clock"_s, QColor::fromRgb(AppTheme::kMuted)).pixmap(36, 36));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto *title = new QLabel(u"אין דיווחי כניסה/יציאה ליום זה"_s, empty);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        AppTheme::setStyle(title, u"color: @text; font-weight: bold; font-size: @fs(15);"_s);
        column->addWidget(title);
        auto *text = new QLabel(
            u"הסיכום היומי מציג את שעות העבודה שלך, הכניסות והיציאות, וקיצורים ליומן ולהודעות שיצאו."_s, empty);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        AppTheme::setStyle(text, u"color: @secondaryText; font-size: @fs(13);"_s);
        column->addWidget(text);
        auto *mark = new CustomButton(u"סמן נוכחות עכשיו"_s, empty);
        mark->setObjectName(u"DailyReportMarkNow"_s);
        connect(mark, &QPushButton::clicked, this, [this] { closeThenOpen(u"MarkAttendanceSheet"_s); });
        column->addWidget(mark);
        m_body->addWidget(empty);
    }
    // The counts are written into the links as fixed text, so they change only because each
    // finished load builds both links again.
    auto *journal = new LateralLinkTile(appIcon(u"book_1"_s, QColor::fromRgb(AppTheme::kMain)), u"יומן עבודה"_s,
                                        QString::number(m_journalCount) + u" רשומות ליום זה"_s,
                                        [this] { closeThenOpen(u"EmployeeWorkJournalScreen"_s); });
    journal->setObjectName(u"DailyReportJournalLink"_s);
    auto *messages =
        new LateralLinkTile(appIcon(u"message_text"_s, QColor::fromRgb(AppTheme::kMain)), u"הודעות שנשלחו"_s,
                            QString::number(m_messagesCount) + u" הודעות יוצאות ליום זה"_s,
                            [this] { closeThenOpen(u"EmployeeMessagesScreen"_s); });
    messages->setObjectName(u"DailyReportMessagesLink"_s);
    m_body->addWidget(journal);
    m_body->addWidget(messages);
    m_body->addStretch();
    // The page is switched only after the body is complete.
    m_stack->setCurrentIndex(1);
}

// Leaves the sheet for another screen. The navigator and the provider are copied first, since
// finish() may end the sheet; both are QPointers and turn null if their object goes too.
void DailyReportSheet::closeThenOpen(const QString &screenId)
{
    QPointer<Navigator> navigator = Navigator::of(this);
    QPointer<AuthProvider> auth = m_auth;
    finish();
    if (!navigator)
        return;
    // Marking attendance is a sheet of its own with its own show(); the other ids are resolved by
    // openScreen(). The navigator serves as context because this sheet is already closing.
    if (screenId == u"MarkAttendanceSheet"_s)
        MarkAttendanceSheet::show(navigator, auth);
    else
        staff_home_actions::openScreen(navigator, screenId);
}

} // namespace nuvela
