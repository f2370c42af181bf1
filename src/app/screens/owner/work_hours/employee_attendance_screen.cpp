/*
 * Shows one employee's clock-in and clock-out records for a month, with totals below, and lets a
 * tapped day be corrected. Changing the month, the refresh key and a successful correction all
 * lead to loadMonth, which replaces the entries and has render draw the matching page. A
 * correction runs from the tapped card through editEntry, which opens the sheet and awaits its
 * answer, to saveCorrection, which sends the times. The shown month is kept as its first day, and
 * the date range, the heading and the month steps rely on that.
 */
#include "screens/owner/work_hours/employee_attendance_screen.h"

#include "providers/owner_provider.h"
#include "services/shell/ui_bridge.h"
#include "services/staff/staff_records_rules.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/json_readers.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace sr = staff_records;

// Asks for the two times of one day and closes with a map of both texts as typed. The placeholder
// only hints at the format: nothing is checked here, and an empty field is a valid answer.
WorkDayCorrectionSheet::WorkDayCorrectionSheet(const QString &day, const QString &clockIn, const QString &clockOut,
                                               QWidget *parent)
    : BottomSheet(0.0, parent)
{
    setObjectName(u"WorkDayCorrectionSheet"_s);
    ScreenA11y::body(panel(), u"עריכת יום "_s + day);
    auto *heading = new QLabel(u"עריכת יום "_s + day, panel());
    heading->setObjectName(u"WorkDayCorrectionTitle"_s);
    AppTheme::setStyle(heading, u"font-weight: bold; font-size: @fs(18);"_s);
    content()->addWidget(heading);
    const auto field = [this](const QString &label, const QString &value, const QString &name) {
        auto *caption = new QLabel(label, panel());
        AppTheme::setStyle(caption, u"color: @secondaryText; font-size: @fs(13);"_s);
        content()->addWidget(caption);
        auto *edit = new QLineEdit(value, panel());
        edit->setObjectName(name);
        edit->setAccessibleName(label);
        edit->setPlaceholderText(u"HH:MM"_s);
        content()->addWidget(edit);
        return edit;
    };
    m_in = field(u"כניסה"_s, clockIn, u"WorkDayClockIn"_s);
    m_out = field(u"יציאה"_s, clockOut, u"WorkDayClockOut"_s);
    m_save = new QPushButton(u"שמור"_s, panel());
    m_save->setObjectName(u"WorkDaySave"_s);
    m_save->setMinimumHeight(44);
    AppTheme::setStyle(m_save,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 12px; "
                       u"font-weight: bold; font-size: @fs(15); }"_s);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // The two keys have to match those that editEntry reads; a renamed key would arrive there
        // as an empty time.
        finish(QVariantMap{{u"clock_in"_s, m_in->text()}, {u"clock_out"_s, m_out->text()}});
    });
    content()->addWidget(m_save);
}

EmployeeAttendanceScreen::EmployeeAttendanceScreen(Employee employee, OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_employee(std::move(employee)),
      m_owner(owner)
{
    setObjectName(u"EmployeeAttendanceScreen"_s);
    const QDate today = Clock::instance().now().date();
    // Day 1 matters for shiftMonth: stepping from the 31st would be clamped to the length of
    // shorter months, while the first exists in each of them.
    m_shownMonth = QDate(today.year(), today.month(), 1);
    // The name is read from the member, since the constructor's parameter has already been moved
    // from.
    const QString title = u"נוכחות - "_s + employeeName();
    auto *column = page_parts::pageColumn(this, title);
    auto *bar = new NuvelaAppBar(title, this);
    bar->setColors(QColor::fromRgb(AppTheme::kMain), Qt::white);
    column->addWidget(bar);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, AppTheme::Space::s);
    // In right to left the previous month is at the start (the right).
    auto *previous = new QToolButton(this);
    previous->setObjectName(u"WorkLogPreviousMonth"_s);
    previous->setToolTip(u"חודש קודם"_s);
    previous->setAccessibleName(u"חודש קודם"_s);
    previous->setIcon(appIcon(u"arrow_forward"_s, QColor::fromRgb(AppTheme::kMain)));
    previous->setAutoRaise(true);
    connect(previous, &QToolButton::clicked, this, [this] { shiftMonth(-1); });
    auto *next = new QToolButton(this);
    next->setObjectName(u"WorkLogNextMonth"_s);
    next->setToolTip(u"חודש הבא"_s);
    next->setAccessibleName(u"חודש הבא"_s);
    next->setIcon(appIcon(u"arrow_back"_s, QColor::fromRgb(AppTheme::kMain)));
    next->setAutoRaise(true);
    connect(next, &QToolButton::clicked, this, [this] { shiftMonth(1); });
    auto *middle = new QVBoxLayout;
    m_month = new QLabel(this);
    m_month->setObjectName(u"WorkLogMonth"_s);
    m_month->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_month, u"color: @heading; font-weight: bold; font-size: @fs(18);"_s);
    m_range = new QLabel(this);
    m_range->setObjectName(u"WorkLogRange"_s);
    m_range->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_range, u"color: @greyText; font-size: @fs(12);"_s);
    middle->addWidget(m_month);
    middle->addWidget(m_range);
    header->addWidget(previous);
    header->addLayout(middle, 1);
    header->addWidget(next);
    column->addLayout(header);

    m_stack = new QStackedWidget(this);
    // render selects these pages by number: 0 loading, 1 error, 2 no records, 3 the list. A page
    // added in between shifts the numbers there.
    m_stack->addWidget(page_parts::loadingView(u"טוען נוכחות"_s));
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(u"WorkLogError"_s);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    AppTheme::setStyle(m_errorLabel, u"color: @destructive; font-size: @fs(15); padding: 24px;"_s);
    m_stack->addWidget(m_errorLabel);
    m_stack->addWidget(page_parts::emptyView(u"calendar"_s, u"אין רשומות בחודש זה"_s));
    // This call hands back the list's layout through its last argument, so m_list can be used only
    // from here on.
    m_stack->addWidget(page_parts::scrollingList(u"WorkLogList"_s, 900, &m_list));
    m_list->setSpacing(10);
    column->addWidget(m_stack, 1);

    auto *summary = new QFrame(this);
    summary->setObjectName(u"WorkLogSummary"_s);
    AppTheme::setStyle(summary, u"QFrame#WorkLogSummary { background: @surface; border-top: 1px solid @border; }"_s);
    auto *summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    auto *summaryTitle = new QLabel(u"סיכום"_s, summary);
    AppTheme::setStyle(summaryTitle, u"color: @heading; font-weight: bold; font-size: @fs(16);"_s);
    summaryColumn->addWidget(summaryTitle);
    // Pairs hold the addresses of the label members, so the loop can create each label and store
    // it in its own field.
    for (auto [label, name] : {std::pair{&m_days, u"WorkLogDays"_s}, std::pair{&m_hours, u"WorkLogHours"_s},
                               std::pair{&m_average, u"WorkLogAverage"_s}}) {
        *label = new QLabel(summary);
        (*label)->setObjectName(name);
        AppTheme::setStyle(*label, u"color: @text; font-size: @fs(14);"_s);
        summaryColumn->addWidget(*label);
    }
    column->addWidget(summary);
    page_parts::onRefreshKey(this, [this] {
        if (!m_busy)
            loadMonth();
    });
    // Needs the labels and the stack built above, so it closes the constructor.
    render();
}

QString EmployeeAttendanceScreen::employeeName() const
{
    // Trimming removes the joining space when one of the names is empty; with both empty nothing
    // is left and a general word for an employee stands in.
    const QString name = QString(m_employee.firstName + u' ' + m_employee.lastName).trimmed();
    return name.isEmpty() ? u"עובד"_s : name;
}

void EmployeeAttendanceScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first showing loads the month. The load waits for the event loop, so it starts
    // after the show event has been handled.
    if (!std::exchange(m_started, true))
        QTimer::singleShot(0, this, [this] { loadMonth(); });
}

// Fetches the shown month and replaces the entries. An id of 0 ends in the error page without a
// request. The end signal is sent on this path as well, so a listener hears of each load unless
// the screen is destroyed during the await.
QCoro::Task<> EmployeeAttendanceScreen::loadMonth()
{
    const QPointer<EmployeeAttendanceScreen> self(this);
    if (m_employee.id == 0) {
        m_error = u"מזהה עובד לא תקין"_s;
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    m_busy = true;
    m_error.reset();
    render();
    const QDate first = m_shownMonth;
    // The last day is found from the following month, which covers all month lengths and leap
    // years: 2024-02-01 becomes 2024-03-01 and then 2024-02-29.
    const QDate last = first.addMonths(1).addDays(-1);
    OwnerProvider::Reply reply;
    if (m_owner)
        reply = co_await m_owner->fetchEmployeeWorkLog(m_employee.id, first.toString(u"yyyy-MM-dd"_s),
                                                       last.toString(u"yyyy-MM-dd"_s));
    if (!self)
        co_return;
    // Elements that are not objects take no space and do not count.
    m_entries = reply ? safeObjectList(sr::workLogList(*reply)) : QList<QJsonObject>();
    m_busy = false;
    // The provider's error counts only when this request brought no reply. With neither a reply
    // nor an error text, the page for a month without records is shown.
    if (!reply && m_owner && m_owner->error())
        m_error = *m_owner->error();
    render();
    Q_EMIT loadEnded();
}

// Year ends need no special case: one step back from 2024-01-01 gives 2023-12-01.
void EmployeeAttendanceScreen::shiftMonth(int delta)
{
    m_shownMonth = m_shownMonth.addMonths(delta);
    loadMonth();
}

// Writes the heading and totals in every state, then picks one page. The order of the checks
// decides: loading wins over an error, and an error is shown only when there are no entries. The
// cards are rebuilt only on the last path, so the other states leave the hidden list as it was.
void EmployeeAttendanceScreen::render()
{
    m_month->setText(m_shownMonth.toString(u"MM/yyyy"_s));
    m_range->setText(sr::monthRange(m_shownMonth));
    const sr::WorkLogSummary summary = sr::summarize(m_entries);
    m_days->setText(u"ימי רישום: "_s + QString::number(summary.days));
    // Two decimals in fixed notation, so 7.5 hours read as 7.50.
    m_hours->setText(u"סה״כ שעות: "_s + QString::number(summary.hours, 'f', 2));
    m_average->setText(u"ממוצע שעות ליום: "_s + QString::number(summary.average, 'f', 2));
    if (m_busy) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_error && m_entries.isEmpty()) {
        m_errorLabel->setText(*m_error);
        m_stack->setCurrentIndex(1);
        return;
    }
    if (m_entries.isEmpty()) {
        m_stack->setCurrentIndex(2);
        return;
    }
    page_parts::clearLayout(m_list);
    for (const QJsonObject &entry : std::as_const(m_entries)) {
        // The tap handler holds its own copy of the entry, so it does not depend on m_entries,
        // which the next load replaces.
        auto *card = new TapFrame([this, entry] { editEntry(entry); }, nullptr);
        card->setObjectName(u"WorkLogCard"_s);
        AppTheme::setStyle(card,
                           u"QFrame#WorkLogCard { background: @surface; border: 1px solid @border; "
                           u"border-radius: 16px; }"_s);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
        auto *texts = new QVBoxLayout;
        const std::optional<QString> day = sr::entryText(entry, u"work_date"_s, u"date"_s);
        // An absent date and an empty one are treated alike, and the optional is read directly
        // only when it holds text.
        auto *title = new QLabel(day.value_or(QString()).isEmpty() ? u"תאריך לא ידוע"_s : *day, card);
        title->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
        title->setObjectName(u"WorkLogCardDay"_s);
        AppTheme::setStyle(title, u"color: @text; font-weight: 600; font-size: @fs(15);"_s);
        texts->addWidget(title);
        // Each field is looked up under two key names, and a time found under neither is shown as
        // a dash. A day with only a clock-in at 08:00 thus reads 08:00 and a dash.
        QString subtitle = u"כניסה: "_s + sr::entryText(entry, u"clock_in"_s, u"check_in"_s).value_or(u"—"_s)
            + u"   יציאה: "_s + sr::entryText(entry, u"clock_out"_s, u"check_out"_s).value_or(u"—"_s);
        // The line is left out when no hours can be given for the entry, so that it does not look
        // like a day of zero hours.
        if (const std::optional<double> hours = sr::entryHours(entry))
            subtitle += u"\nסה״כ שעות: "_s + QString::number(*hours, 'f', 2);
        auto *lines = new QLabel(subtitle, card);
        lines->setObjectName(u"WorkLogCardLines"_s);
        AppTheme::setStyle(lines, u"color: @secondaryText; font-size: @fs(13);"_s);
        texts->addWidget(lines);
        row->addLayout(texts, 1);
        auto *edit = new QLabel(card);
        edit->setPixmap(appIcon(u"edit"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(22, 22));
        row->addWidget(edit);
        m_list->addWidget(card);
    }
    // The stretch takes the remaining height, which keeps a few cards at the top instead of spread
    // over the page.
    m_list->addStretch();
    m_stack->setCurrentIndex(3);
}

// Takes the entry by value: the coroutine outlives the tap that started it, and a reference could
// point into a card that is gone once the sheet closes.
QCoro::Task<> EmployeeAttendanceScreen::editEntry(QJsonObject entry)
{
    const QPointer<EmployeeAttendanceScreen> self(this);
    const QString day = sr::entryText(entry, u"work_date"_s, u"date"_s).value_or(QString());
    // A time the day lacks starts empty, not with the card's dash.
    auto *sheet =
        new WorkDayCorrectionSheet(day, sr::entryText(entry, u"clock_in"_s, u"check_in"_s).value_or(QString()),
                                   sr::entryText(entry, u"clock_out"_s, u"check_out"_s).value_or(QString()));
    const QVariant answer = co_await BottomSheet::open(this, sheet, u"/owner/employee/work-log/day"_s);
    // A sheet dismissed without saving does not answer with a map, so the day stays untouched.
    if (!self || answer.typeId() != QMetaType::QVariantMap)
        co_return;
    const QVariantMap times = answer.toMap();
    const QString clockIn = times.value(u"clock_in"_s).toString();
    const QString clockOut = times.value(u"clock_out"_s).toString();
    co_await saveCorrection(day, clockIn, clockOut);
}

// Sends both times, trimmed, even if only one was changed; a cleared field goes out as an empty
// string. The date is added only when the entry had one. On success the month on show is loaded
// again, so cards and totals come from the backend and not from the typed text.
QCoro::Task<> EmployeeAttendanceScreen::saveCorrection(QString day, QString clockIn, QString clockOut)
{
    const QPointer<EmployeeAttendanceScreen> self(this);
    if (!m_owner)
        co_return;
    QJsonObject body;
    if (!day.isEmpty())
        body.insert(u"date"_s, day);
    body.insert(u"clock_in"_s, clockIn.trimmed());
    body.insert(u"clock_out"_s, clockOut.trimmed());
    const OwnerProvider::Reply reply = co_await m_owner->updateEmployeeAttendance(m_employee.id, body);
    if (!self)
        co_return;
    // Judged by this reply: an error text an earlier failure left in the
    // holder says nothing about this correction.
    if (reply) {
        UiBridge::snack(u"עודכן"_s, SnackKind::info, 4s);
        co_await loadMonth();
        co_return;
    }
    // The provider is checked again because it may have gone during the await. The cards stay as
    // they were, and another try starts from tapping the day again.
    UiBridge::snack(m_owner && m_owner->error() ? *m_owner->error() : u"העדכון נכשל"_s, SnackKind::failure, 4s);
}

} // namespace nuvela

#include "moc_employee_attendance_screen.cpp"
