/*
 * Shows a month of staff hours to the owner and offers exports of it, beside a separate managerial
 * report with its own date range. Handlers change member state and call render(), which rebuilds
 * the scrolling list from that state, so no widget below the app bar is updated in place. The
 * network work runs in coroutines that copy what they need before co_await and test a QPointer to
 * the screen afterwards, since the screen may be closed meanwhile. m_busy covers the staff report,
 * the server bundle and the accountant exports; m_managerialBusy covers the managerial card, so
 * one can load while the other stays usable.
 */
#include "screens/owner/work_hours/employees_report_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/owner_screens.h"
#include "screens/owner/parts/report_screen_parts.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "services/work_hours/work_hours_tools.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "utils/labels/employee_role_labels.h"
#include "widgets/base/expansion_card.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/date_picker_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

namespace tools = work_hours_tools;
using report_parts::tint;
using report_parts::whiteCard;

// A row of the button tables below. The pointers refer to string literals, which live as long as
// the program, so the tables can be constexpr; QString::fromUtf16 reads them up to their
// terminating zero.
struct Labelled {
    const char16_t *label;
    const char16_t *value;
    const char16_t *icon;
};

// `value` is sent as the export format and also ends the button's object name: "csv" gives
// "EmployeesAccountant_csv". Changing one changes both the request and the name that button()
// looks up.
constexpr Labelled kReportAccountantFormats[] = {
    {u"CSV לרו״ח", u"csv", u"📄"},
    {u"עוקץ (מתומצת)", u"oketz", u"📎"},
    {u"מכפל (מערכת שכר)", u"michpal", u"🔢"},
    {u"חשבשבת", u"hashavshevet", u"🏦"},
    {u"Priority ERP", u"priority", u"🏢"},
    {u"מערכת שכר (גנרי)", u"generic_payroll", u"💰"},
};

// `value` is the report type sent to the provider, the suffix of the button's object name and the
// text compared with m_managerialType to mark the chosen button.
constexpr Labelled kManagerialTypes[] = {
    {u"דוח איחורים", u"lateness", u"⏰"},
    {u"דוח העדרויות", u"absences", u"❌"},
    {u"דוח מחלות", u"sick_days", u"🤒"},
    {u"השוואת תפקוד", u"performance", u"📊"},
};

// The locale is fixed to Hebrew so that the month name matches the Hebrew texts around it,
// whatever the system language is.
QString monthTitle(const QDate &period)
{
    return QLocale(QLocale::Hebrew, QLocale::Israel).toString(period, u"MMMM yyyy"_s);
}

// Turns a reply value of unknown type into display text. Null, undefined, arrays and objects all
// end as an empty string, so a missing key gives an empty table cell.
QString valueText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // With 'g' and 15 significant digits a whole number has no decimals and binary rounding noise
    // disappears: 8.0 gives "8" and 0.1 + 0.2 gives "0.3" rather than 0.30000000000000004.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    return QString();
}

QLabel *employeesReportHeading(const QString &text, QWidget *parent, const QString &icon = {})
{
    auto *label = new QLabel(text, parent);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(15); font-weight: 600;"_s);
    Q_UNUSED(icon);
    return label;
}

QPushButton *bigButton(const QString &text, const QString &objectName, int height, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setMinimumHeight(AppTheme::scaledPx(height));
    return button;
}

// Keeps trailing zeros, unlike valueText(): 8 with one decimal is "8.0", and with none it is "8".
QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

// Providers passed in take precedence; the ones from AppScope fill in for null arguments. Either
// may still be null afterwards, which is why the handlers check them before use.
EmployeesReportScreen::EmployeesReportScreen(AuthProvider *auth, OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_api(AppScope::apiFor(this))
{
    setObjectName(u"EmployeesReportScreen"_s);
    if (AppScope *scope = AppScope::of(this)) {
        auth = auth ? auth : scope->auth();
        owner = owner ? owner : scope->owner();
    }
    m_auth = auth;
    m_owner = owner;
    // The period is held as the first day of its month. Day 1 exists in every month, so
    // addMonths() never has to shorten the day, as it would from 31 January to the end of
    // February.
    const QDate today = Clock::instance().now().date();
    m_period = QDate(today.year(), today.month(), 1);

    auto *column = page_parts::pageColumn(this, u"דוח עובדים"_s);
    const report_parts::ReportAppBar bar =
        report_parts::appBar(this, u"דוח עובדים"_s, u"EmployeesReport"_s, [this] { exportByMail(); });
    m_bar = bar.bar;
    m_export = bar.exportButton;
    column->addWidget(m_bar);
    // scrollingList() hands back the layout through m_list; the widget that owns this layout
    // becomes m_body, the parent for the cards. render() dereferences m_export and m_list, so it
    // has to come after both are set.
    column->addWidget(page_parts::scrollingList(u"EmployeesReportList"_s, 900, &m_list), 1);
    m_body = m_list->parentWidget();
    ScreenA11y::body(m_body, u"דוח עובדים"_s);
    render();
}

EmployeesReportScreen::~EmployeesReportScreen() = default;

// Loads the report on the first show only: std::exchange returns the old flag and sets it, so
// hiding and showing the screen again does not repeat the request. The zero timer lets the show
// event finish first, and with `this` as its context it does not fire once the screen is
// destroyed.
void EmployeesReportScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!std::exchange(m_started, true))
        QTimer::singleShot(0, this, [this] { runReport(); });
}

// Looks the button up by object name at each call, because render() creates new buttons and no
// member points to them. Fetch it again after a render instead of keeping the pointer. Returns
// null when no button has that name, as with the CSV button before there is a managerial result.
QPushButton *EmployeesReportScreen::button(const QString &objectName) const
{
    return m_body->findChild<QPushButton *>(objectName);
}

// Moves the period without loading. The old rows are dropped so they don't stand under the new
// month's title, and m_loaded goes back to false so the empty view asks the owner to run the
// report instead of saying the month has no staff. addMonths() carries the year: December 2024
// plus 1 is January 2025.
void EmployeesReportScreen::shiftMonth(int months)
{
    m_period = m_period.addMonths(months);
    m_rows.clear();
    m_loaded = false;
    render();
}

// Loads the staff rows of the shown month. The first render() shows the loading state with the old
// rows and error gone; the second shows the outcome. A missing provider leaves `reply` empty and
// so takes the same path as a failed request.
QCoro::Task<> EmployeesReportScreen::runReport()
{
    const QPointer<EmployeesReportScreen> self(this);
    const QPointer<OwnerProvider> owner = m_owner;
    m_busy = true;
    m_error.reset();
    m_rows.clear();
    render();
    const int month = m_period.month();
    const int year = m_period.year();
    OwnerProvider::Reply reply;
    // The exception is kept instead of being handled in the catch block, so that success and
    // failure both pass the check of `self` before any member is touched.
    std::exception_ptr failure;
    try {
        if (owner)
            reply = co_await owner->getEmployeesReport(month, year);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_busy = false;
    // loadError() weighs the exception, the presence of a reply and the provider together. `reply`
    // is dereferenced only when it returns no error, so it must return one whenever the reply is
    // empty.
    m_error = report_parts::loadError(failure, reply.has_value(), owner);
    if (!m_error) {
        m_rows = safeObjectList(reply->value(u"employees"_s));
        // Set even when the list is empty: this is what tells a month without staff from a month
        // not yet loaded.
        m_loaded = true;
    }
    render();
}

// Announces the mailing before the request starts, so a successful export adds no second message;
// only an empty reply does. It leaves m_busy alone, as nothing on the screen changes while it
// runs.
QCoro::Task<> EmployeesReportScreen::exportByMail()
{
    const QPointer<EmployeesReportScreen> self(this);
    const QPointer<OwnerProvider> owner = m_owner;
    UiBridge::snack(u"הדוח יישלח למייל "_s + tools::reportsMailAddress(), SnackKind::info);
    if (!owner)
        co_return;
    ReportExportOptions options;
    options.year = m_period.year();
    options.month = m_period.month();
    const OwnerProvider::Reply reply = co_await owner->exportReport(u"employees"_s, options);
    if (self && owner && !reply)
        UiBridge::snack(owner->error().value_or(u"שגיאה בייצוא"_s), SnackKind::paleFailure);
}

// Asks the server for the month's bundle and reports the outcome in a snack; the content of the
// reply is neither stored nor opened here. The m_busy test stops it from overlapping a report load
// or an accountant export.
QCoro::Task<> EmployeesReportScreen::exportServerBundle()
{
    const QPointer<EmployeesReportScreen> self(this);
    const QPointer<OwnerProvider> owner = m_owner;
    if (!owner || m_busy)
        co_return;
    m_busy = true;
    render();
    const int month = m_period.month();
    const int year = m_period.year();
    const OwnerProvider::Reply reply = co_await owner->exportEmployeesReport(month, year);
    if (!self)
        co_return;
    m_busy = false;
    render();
    // Judged by this export's own reply: an error text left by an earlier
    // operation does not make it fail.
    if (!reply) {
        // The provider can be gone by now even if the screen is not, so it is tested again before
        // its error text is read; otherwise the general text is used.
        UiBridge::snack(owner && owner->error() ? *owner->error() : u"שגיאה בייצוא"_s, SnackKind::paleFailure);
        co_return;
    }
    const QString name = reply->value(u"filename"_s).toString();
    UiBridge::snack(name.isEmpty() ? u"נתוני ייצוא התקבלו מהשרת (פורמט JSON לפי API)"_s
                                   : u"ייצוא מהשרת: "_s + name + u" (מבנה export_data)"_s,
                    SnackKind::success);
}

// Serves the accountant buttons and the ZIP button, which passes "zip" as the format. It calls the
// API service directly with the user's token, and without a token it returns silently. `format` is
// taken by value because the coroutine still needs it after the click handler has returned.
QCoro::Task<> EmployeesReportScreen::exportAccountant(QString format)
{
    const QPointer<EmployeesReportScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token || m_busy)
        co_return;
    m_busy = true;
    render();
    // A shared copy keeps the service alive until the request ends, even if the screen and its
    // m_api are destroyed during the wait.
    const std::shared_ptr<ApiService> api = m_api;
    const int month = m_period.month();
    const int year = m_period.year();
    QJsonObject reply;
    std::exception_ptr failure;
    try {
        // The year comes before the month here, while the provider's employee calls take the month
        // first. Both are ints, so the compiler would not notice a swap.
        reply = co_await api->exportAccountantReport(*token, format, year, month);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_busy = false;
    render();
    if (failure) {
        UiBridge::snack(u"שגיאה בייצוא: "_s + friendlyErrorMessage(failure), SnackKind::paleFailure);
        co_return;
    }
    // Two kinds of success: a reply with an address is opened for download, and one without an
    // address is reported as sent by mail.
    const QString url = reply.value(u"url"_s).toString();
    if (!url.isEmpty()) {
        report_parts::openExportAddress(url);
        const QString name = reply.value(u"filename"_s).toString();
        UiBridge::snack(name.isEmpty() ? u"נפתח דפדפן להורדת הקובץ"_s : u"הורדה: "_s + name, SnackKind::info);
        co_return;
    }
    UiBridge::snack(u"הייצוא הושלם — ישלח למייל"_s, SnackKind::info);
}

// Opens the monthly approval screen for this row's employee, on the month shown here. A row
// without a usable id is refused with a message, since the target screen is told whom to show by
// that id.
void EmployeesReportScreen::openTimesheet(const QJsonObject &row)
{
    const std::optional<qint64> id = tools::staffRowId(row);
    if (!id) {
        UiBridge::snack(u"לא ניתן לזהות את העובד"_s, SnackKind::failure);
        return;
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // The same map goes to the screen's factory and to the route settings, so the route describes
    // what the screen was created with.
    const QVariantMap arguments{{u"employee_id"_s, *id}, {u"year"_s, m_period.year()}, {u"month"_s, m_period.month()}};
    navigator->push(owner_screens::create(u"WorkHoursApprovalScreen"_s, u"אישור שעות חודשי"_s, arguments),
                    RouteSettings(u"WorkHoursApprovalScreen"_s, arguments));
}

// Replaces both ends at once; nullopt clears an end. It redraws the date buttons but requests
// nothing: a report is loaded by choosing its type.
void EmployeesReportScreen::setManagerialRange(std::optional<QDate> from, std::optional<QDate> to)
{
    m_from = from;
    m_to = to;
    render();
}

// `from` selects which end of the range is edited. Cancelling the picker leaves the date as it
// was.
QCoro::Task<> EmployeesReportScreen::pickManagerialDate(bool from)
{
    const QPointer<EmployeesReportScreen> self(this);
    const QDate today = Clock::instance().now().date();
    // An unset start opens on the first of the current month and an unset end on today,
    // independent of m_period. On 14 May 2025 these are 1 May and 14 May, and the last day on
    // offer is 31 December 2026.
    const QDate initial = from ? m_from.value_or(QDate(today.year(), today.month(), 1)) : m_to.value_or(today);
    const std::optional<QDate> day =
        co_await pickDate(this, initial, QDate(2020, 1, 1), QDate(today.year() + 1, 12, 31));
    if (!self || !day)
        co_return;
    (from ? m_from : m_to) = *day;
    render();
}

// Loads one managerial report for the chosen range. Both dates are required; without them the
// owner gets a warning and no request is sent.
QCoro::Task<> EmployeesReportScreen::requestManagerialReport(QString type)
{
    const QPointer<EmployeesReportScreen> self(this);
    const QPointer<OwnerProvider> owner = m_owner;
    // Stored before the date check, so the pressed button is marked as chosen even when the dates
    // are still missing.
    m_managerialType = type;
    if (!m_from || !m_to) {
        UiBridge::snack(u"יש לבחור תאריך התחלה וסיום"_s, SnackKind::warning);
        render();
        co_return;
    }
    m_managerialBusy = true;
    // The previous result and error are cleared before the wait, so the old table and its CSV
    // button are not shown under the newly chosen type.
    m_managerialError.reset();
    m_managerialResult.reset();
    render();
    // The request uses year-month-day text, such as 2025-05-14; the buttons show the same date as
    // 14/05/2025. The provider takes the type between the two dates, and as all three are strings,
    // a wrong order would still compile.
    const QString from = m_from->toString(u"yyyy-MM-dd"_s);
    const QString to = m_to->toString(u"yyyy-MM-dd"_s);
    OwnerProvider::Reply reply;
    if (owner)
        reply = co_await owner->getManagementReport(from, type, to);
    if (!self)
        co_return;
    m_managerialBusy = false;
    // An empty reply leaves the result empty too, and managerialCard() then draws the error
    // without a table or CSV button.
    m_managerialResult = reply;
    if (!reply)
        m_managerialError = owner && owner->error() ? *owner->error() : u"שגיאה בטעינת הדוח"_s;
    render();
    if (m_managerialError)
        UiBridge::snack(*m_managerialError, SnackKind::paleFailure);
}

// Exports the chosen type over the chosen range. With no type, no date pair or no provider it
// returns without a message.
QCoro::Task<> EmployeesReportScreen::exportManagerialCsv()
{
    const QPointer<EmployeesReportScreen> self(this);
    const QPointer<OwnerProvider> owner = m_owner;
    if (!m_managerialType || !m_from || !m_to || !owner)
        co_return;
    const QString from = m_from->toString(u"yyyy-MM-dd"_s);
    const QString to = m_to->toString(u"yyyy-MM-dd"_s);
    const QString type = *m_managerialType;
    const OwnerProvider::Reply reply = co_await owner->exportManagementReport(from, type, to);
    if (!self)
        co_return;
    // A failed request and a reply without an address both give an empty string here, and so share
    // one error message. On success the address is shown in the snack, not opened as
    // exportAccountant() does.
    const QString url = reply ? reply->value(u"url"_s).toString() : QString();
    if (url.isEmpty()) {
        UiBridge::snack(owner && owner->error() ? *owner->error() : u"שגיאה בייצוא"_s, SnackKind::paleFailure);
        co_return;
    }
    UiBridge::snack(u"CSV מוכן: "_s + url, SnackKind::success);
}

// Builds one employee's expandable card: the subtitle gives hours with one decimal and leave days
// with none, so 162.5 and 2 read "162.5" and "2". The detail lines and the timesheet button go
// into the body.
QWidget *EmployeesReportScreen::staffCard(const QJsonObject &row, QWidget *parent)
{
    auto *card = new ExpansionCard(tools::personName(row), parent);
    card->setObjectName(u"EmployeesReportRow"_s);
    card->setSubtitle(u"סה״כ שעות: "_s + fixed(tools::lenientNumber(row.value(u"total_hours"_s)), 1)
                      + u" · ימי חופש מאושרים: "_s + fixed(tools::lenientNumber(row.value(u"leave_days"_s)), 0));
    const double overtime = tools::lenientNumber(row.value(u"overtime_hours"_s));
    // A missing or null field becomes a dash, while a field present as an empty string stays
    // empty. The row is captured by reference, which holds because the lambda is used only within
    // this call.
    const auto text = [&row](const QString &key) {
        const QJsonValue value = row.value(key);
        return value.isUndefined() || value.isNull() ? u"—"_s : valueText(value);
    };
    const QList<std::pair<QString, QString>> details{
        {u"שעות נוספות (אם קיימות)"_s, overtime > 0 ? fixed(overtime, 1) : u"—"_s},
        {u"שכר חודשי"_s, tools::moneyText(tools::monthlyAmount(row))},
        {u"תעריף שעתי"_s, tools::moneyText(tools::hourlyAmount(row))},
        {u"טלפון"_s, text(u"phone"_s)},
        {u"אימייל"_s, text(u"email"_s)},
        {u"תפקיד"_s, employeeRoleLabel(row.value(u"role"_s))},
    };
    for (const auto &[label, value] : details) {
        auto *line = new QWidget(card->bodyWidget());
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        auto *l = new QLabel(label, line);
        l->setFixedWidth(AppTheme::scaledPx(120));
        l->setWordWrap(true);
        AppTheme::setStyle(l, u"color: @secondaryText; font-size: @fs(13);"_s);
        auto *v = new QLabel(value, line);
        v->setObjectName(u"EmployeesReportDetail"_s);
        v->setAccessibleName(label);
        AppTheme::setStyle(v, u"color: @text; font-weight: 500;"_s);
        h->addWidget(l);
        h->addWidget(v, 1);
        card->body()->addWidget(line);
    }
    auto *open = new QPushButton(u"פתח טבלת שעות יומית — עריכה ושמירה אוטומטית"_s, card->bodyWidget());
    open->setObjectName(u"EmployeesReportOpenTimesheet"_s);
    AppTheme::setStyle(open,
                       u"QPushButton { background: @mainDeep; color: white; border-radius: 8px; padding: 8px; }"_s);
    // The row is captured by copy: the click comes long after this call, and m_rows may have been
    // cleared or replaced by then.
    connect(open, &QPushButton::clicked, this, [this, row] { openTimesheet(row); });
    card->body()->addWidget(open);
    return card;
}

// Offers the accountant formats for the month in m_period. The buttons follow m_busy, so they are
// disabled while a report load or another export is running.
QWidget *EmployeesReportScreen::accountantCard(QWidget *parent)
{
    QFrame *card = whiteCard(u"EmployeesReportAccountant"_s, parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    column->addWidget(employeesReportHeading(u"ייצוא למערכות רואי חשבון"_s, card));
    auto *period = new QLabel(u"לתקופה: "_s + monthTitle(m_period), card);
    AppTheme::setStyle(period, u"color: @secondaryText; font-size: @fs(12);"_s);
    column->addWidget(period);
    auto *grid = new QGridLayout;
    grid->setSpacing(AppTheme::Space::s);
    int i = 0;
    for (const Labelled &entry : kReportAccountantFormats) {
        const QString format = QString::fromUtf16(entry.value);
        QPushButton *b = bigButton(QString::fromUtf16(entry.icon) + u' ' + QString::fromUtf16(entry.label),
                                   u"EmployeesAccountant_"_s + format, 44, card);
        b->setProperty("buttonStyle", u"outlined"_s);
        b->setEnabled(!m_busy);
        connect(b, &QPushButton::clicked, this, [this, format] { exportAccountant(format); });
        // Fills two columns row by row: index 3 lands in row 1, column 1, and the six formats take
        // three rows.
        grid->addWidget(b, i / 2, i % 2);
        ++i;
    }
    column->addLayout(grid);
    return card;
}

// Draws the loaded managerial reply as a summary panel and a table. It dereferences
// m_managerialResult, so the caller must first check that it is set, as managerialCard() does.
QWidget *EmployeesReportScreen::managerialResults(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    // A `data` value that is missing or not an object is treated as an empty object, which leads
    // to the "no data" text below.
    const QJsonValue dataValue = m_managerialResult->value(u"data"_s);
    const QJsonObject data = dataValue.isObject() ? dataValue.toObject() : QJsonObject();
    const QJsonValue summaryValue = data.value(u"summary"_s);
    const std::optional<QJsonObject> summary =
        summaryValue.isObject() ? std::optional<QJsonObject>(summaryValue.toObject()) : std::nullopt;
    // Rows are taken from `records` and, if that gives none, from `employees`, so both reply
    // shapes end in the same table.
    QList<QJsonObject> rows = safeObjectList(data.value(u"records"_s));
    if (rows.isEmpty())
        rows = safeObjectList(data.value(u"employees"_s));
    if (rows.isEmpty() && !summary) {
        auto *none = new QLabel(u"אין נתונים לתקופה שנבחרה."_s, box);
        none->setObjectName(u"EmployeesManagerialEmpty"_s);
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
        return box;
    }
    if (summary && !summary->isEmpty()) {
        auto *panel = new QFrame(box);
        panel->setObjectName(u"EmployeesManagerialSummary"_s);
        panel->setAttribute(Qt::WA_StyledBackground);
        AppTheme::setStyle(
            panel,
            u"#EmployeesManagerialSummary { background: %1; border-radius: 8px; }"_s.arg(tint(AppTheme::kMain, 0.06)));
        auto *flow = new FlowLayout(panel, AppTheme::Space::m);
        for (auto it = summary->begin(); it != summary->end(); ++it) {
            auto *entry = new QLabel(it.key() + u": "_s + valueText(it.value()), panel);
            entry->setObjectName(u"EmployeesManagerialTotal"_s);
            AppTheme::setStyle(entry, u"color: @text; font-size: @fs(12); font-weight: 600;"_s);
            flow->addWidget(entry);
        }
        column->addWidget(panel);
    }
    if (!rows.isEmpty()) {
        // The first row's keys define the columns, in the sorted order QJsonObject keeps. A later
        // row lacking one of them gets an empty cell, and a key found only in later rows has no
        // column.
        const QStringList columns = rows.first().keys();
        auto *table = new QTableWidget(int(rows.size()), int(columns.size()), box);
        table->setObjectName(u"EmployeesManagerialTable"_s);
        table->setHorizontalHeaderLabels(columns);
        table->verticalHeader()->hide();
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < columns.size(); ++c)
                table->setItem(r, c, new QTableWidgetItem(valueText(rows.at(r).value(columns.at(c)))));
        // The table gets the height of its content so that the page scrolls rather than the table,
        // up to a cap of 400 scaled pixels. With a 30 px header, a 15 px scroll bar and five 30 px
        // rows it is 30 + 4 + 15 + 150 = 199; twenty such rows would need 649, so at scale 1 the
        // cap applies and the table scrolls by itself.
        int height =
            table->horizontalHeader()->sizeHint().height() + 4 + table->horizontalScrollBar()->sizeHint().height();
        for (int r = 0; r < rows.size(); ++r)
            height += table->rowHeight(r);
        table->setFixedHeight(std::min(height, AppTheme::scaledPx(400)));
        column->addWidget(table);
    }
    return box;
}

// Builds the managerial card: date buttons, one button per report type, then the result and the
// error where present. It follows m_managerialBusy alone, so a running staff report does not
// disable it.
QWidget *EmployeesReportScreen::managerialCard(QWidget *parent)
{
    QFrame *card = whiteCard(u"EmployeesReportManagerial"_s, parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::s);
    column->addWidget(employeesReportHeading(u"דוחות ניהוליים"_s, card));
    auto *dates = new QHBoxLayout;
    QPushButton *from =
        bigButton(m_from ? m_from->toString(u"dd/MM/yyyy"_s) : u"מתאריך"_s, u"EmployeesManagerialFrom"_s, 40, card);
    QPushButton *to =
        bigButton(m_to ? m_to->toString(u"dd/MM/yyyy"_s) : u"עד תאריך"_s, u"EmployeesManagerialTo"_s, 40, card);
    from->setProperty("buttonStyle", u"outlined"_s);
    to->setProperty("buttonStyle", u"outlined"_s);
    connect(from, &QPushButton::clicked, this, [this] { pickManagerialDate(true); });
    connect(to, &QPushButton::clicked, this, [this] { pickManagerialDate(false); });
    dates->addWidget(from, 1);
    dates->addWidget(to, 1);
    column->addLayout(dates);
    for (const Labelled &entry : kManagerialTypes) {
        const QString type = QString::fromUtf16(entry.value);
        // An unset m_managerialType equals no type, so nothing is marked at first. During a load
        // the chosen button shows "…" and all the type buttons are disabled, which prevents a
        // second request from overlapping the first.
        const bool chosen = m_managerialType == type;
        QPushButton *b = bigButton(chosen && m_managerialBusy
                                       ? u"…"_s
                                       : QString::fromUtf16(entry.icon) + u' ' + QString::fromUtf16(entry.label),
                                   u"EmployeesManagerial_"_s + type, 44, card);
        b->setEnabled(!m_managerialBusy);
        AppTheme::setStyle(b,
                           chosen ? u"QPushButton { background: @main; color: white; border-radius: 8px; }"_s
                                  : u"QPushButton { background: @surface; color: @text; border: 1px solid @border;"
                                    u" border-radius: 8px; }"_s);
        connect(b, &QPushButton::clicked, this, [this, type] { requestManagerialReport(type); });
        column->addWidget(b);
    }
    if (m_managerialResult) {
        auto *divider = new QFrame(card);
        divider->setFrameShape(QFrame::HLine);
        column->addWidget(divider);
        column->addWidget(managerialResults(card));
        QPushButton *csv = bigButton(u"ייצוא CSV"_s, u"EmployeesManagerialCsv"_s, 40, card);
        csv->setProperty("buttonStyle", u"outlined"_s);
        csv->setEnabled(!m_managerialBusy);
        connect(csv, &QPushButton::clicked, this, [this] { exportManagerialCsv(); });
        column->addWidget(csv);
    }
    if (m_managerialError) {
        auto *error = new QLabel(*m_managerialError, card);
        error->setObjectName(u"EmployeesManagerialError"_s);
        error->setWordWrap(true);
        AppTheme::setStyle(error,
                           u"QLabel { color: @statusRed; background: %1; border-radius: 8px; padding: 8px; }"_s.arg(
                               tint(AppTheme::kError, 0.08)));
        column->addWidget(error);
    }
    return card;
}

// Rebuilds the page from the members and has to be called after any change to them. The app bar
// stays in place, so its export button is updated here by hand; the rest is cleared and created
// again.
void EmployeesReportScreen::render()
{
    m_export->setEnabled(!m_busy);
    page_parts::clearLayout(m_list);

    QFrame *periodCard = whiteCard(u"EmployeesReportPeriod"_s, m_body);
    auto *p = new QVBoxLayout(periodCard);
    p->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    p->setSpacing(AppTheme::Space::s);
    p->addWidget(employeesReportHeading(u"תקופה"_s, periodCard));
    auto *row = new QHBoxLayout;
    auto *previous = new QToolButton(periodCard);
    previous->setObjectName(u"EmployeesReportPrevious"_s);
    previous->setToolTip(u"חודש קודם"_s);
    previous->setAccessibleName(u"חודש קודם"_s);
    // In a right-to-left row the earlier month lies to the right, hence the forward arrow for
    // "previous" and the back arrow for "next".
    previous->setIcon(appIcon(u"arrow_forward"_s, QColor::fromRgba(AppTheme::kText)));
    connect(previous, &QToolButton::clicked, this, [this] { shiftMonth(-1); });
    auto *next = new QToolButton(periodCard);
    next->setObjectName(u"EmployeesReportNext"_s);
    next->setToolTip(u"חודש הבא"_s);
    next->setAccessibleName(u"חודש הבא"_s);
    next->setIcon(appIcon(u"arrow_back"_s, QColor::fromRgba(AppTheme::kText)));
    connect(next, &QToolButton::clicked, this, [this] { shiftMonth(1); });
    auto *title = new QLabel(monthTitle(m_period), periodCard);
    title->setObjectName(u"EmployeesReportPeriodTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(16); font-weight: 600;"_s);
    row->addWidget(previous);
    row->addWidget(title, 1);
    row->addWidget(next);
    p->addLayout(row);
    QPushButton *run = bigButton(m_busy ? u"טוען..."_s : u"הפק דוח"_s, u"EmployeesReportRun"_s, 48, periodCard);
    run->setEnabled(!m_busy);
    connect(run, &QPushButton::clicked, this, [this] { runReport(); });
    p->addWidget(run);
    QPushButton *bundle = bigButton(u"ייצוא חבילה מהשרת (JSON)"_s, u"EmployeesReportBundle"_s, 44, periodCard);
    bundle->setProperty("buttonStyle", u"outlined"_s);
    bundle->setEnabled(!m_busy);
    connect(bundle, &QPushButton::clicked, this, [this] { exportServerBundle(); });
    p->addWidget(bundle);
    m_list->addWidget(periodCard);

    if (m_error) {
        auto *box = new QLabel(*m_error, m_body);
        box->setObjectName(u"EmployeesReportError"_s);
        box->setWordWrap(true);
        AppTheme::setStyle(box,
                           u"QLabel { color: @statusRed; background: %1; border-radius: 10px; padding: 10px; }"_s.arg(
                               tint(AppTheme::kError, 0.15)));
        m_list->addWidget(box);
    }
    // Shown only when nothing else explains the missing rows: during a load the run button says
    // so, and after a failure the error box does. m_loaded chooses between "no staff in this
    // period" and the request to run the report.
    if (!m_busy && m_rows.isEmpty() && !m_error) {
        QLabel *text = nullptr;
        QWidget *empty = page_parts::emptyView(
            u"document_text"_s, m_loaded ? u"אין עובדים לתקופה זו"_s : u"לחץ על \"הפק דוח\" לטעינת נתונים"_s, &text);
        empty->setObjectName(u"EmployeesReportEmpty"_s);
        if (text)
            text->setObjectName(u"EmployeesReportEmptyText"_s);
        m_list->addWidget(empty);
    }
    if (!m_rows.isEmpty()) {
        m_list->addWidget(employeesReportHeading(u"עובדים ("_s + QString::number(m_rows.size()) + u')', m_body));
        for (const QJsonObject &staffRow : std::as_const(m_rows))
            m_list->addWidget(staffCard(staffRow, m_body));
    }
    // The ZIP button and the two cards below don't depend on loaded rows: the exports send only
    // the period, so they can be used before the report has been run.
    QPushButton *zip = bigButton(u"הורד ZIP כל העובדים"_s, u"EmployeesReportZip"_s, 48, m_body);
    AppTheme::setStyle(zip,
                       u"QPushButton { background: @mainDeep; color: white; border-radius: 8px; }"
                       u" QPushButton:disabled { background: @border; color: @secondaryText; }"_s);
    zip->setEnabled(!m_busy);
    connect(zip, &QPushButton::clicked, this, [this] { exportAccountant(u"zip"_s); });
    m_list->addWidget(zip);
    m_list->addWidget(accountantCard(m_body));
    m_list->addWidget(managerialCard(m_body));
    // The stretch takes up the spare height, so a short page keeps its cards at the top instead of
    // spreading them out.
    m_list->addStretch(1);
}

} // namespace nuvela

#include "moc_employees_report_screen.cpp"
