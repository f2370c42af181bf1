/*
 * Shows the accountant's report for one month, with its export buttons, a summary and a table by
 * employee. m_year, m_month and m_type say what to ask for; their setters bring the controls into
 * line and call loadReport(). That clears m_report, draws a spinner and draws again when the
 * newest answer arrives, while m_loadSerial weeds out answers that were overtaken. render()
 * rebuilds the export buttons and the report area from m_report and m_loading, so pointers to
 * those widgets must not be kept across a call. Exports are separate requests for the period and
 * type then selected and leave the shown report alone.
 */
#include "screens/owner/finance/reports/accountant_report_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/owner/parts/report_screen_parts.h"
#include "services/api/secure_reply_address.h"
#include "services/api_service.h"
#include "services/finance/accountant_report_rules.h"
#include "services/finance/finance_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/month_year_picker.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QLabel *accountantHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(16); font-weight: 700;"_s);
    return label;
}

// Makes only the button's look; render() connects the click, because the handler needs the screen.
QPushButton *exportButton(const finance::Choice &format, QWidget *parent)
{
    // The icon and the label sit together in the middle of the button (a
    // style-sheet button draws its own icon apart from its text).
    auto *button = new QPushButton(parent);
    button->setObjectName(u"AccountantExport"_s);
    button->setProperty("formatKey", format.key);
    button->setProperty("buttonStyle", u"outlined"_s);
    // The button itself has no text, only child labels, so a screen reader needs the name set
    // here.
    button->setAccessibleName(format.label);
    button->setMinimumHeight(AppTheme::scaledPx(44));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(AppTheme::Space::m, 0, AppTheme::Space::m, 0);
    row->setSpacing(AppTheme::Space::s);
    row->addStretch(1);
    // Plain labels ignore mouse presses, which then pass to the button beneath, so a click on the
    // icon or the text still counts.
    auto *glyph = new QLabel(button);
    glyph->setPixmap(appIcon(u"cloud_download"_s, QColor::fromRgba(AppTheme::kMainDeep)).pixmap(18, 18));
    row->addWidget(glyph);
    auto *label = new QLabel(format.label, button);
    label->setObjectName(u"AccountantExportLabel"_s);
    AppTheme::setStyle(label, u"color: @main; font-size: @fs(16); font-weight: 500; background: transparent;"_s);
    row->addWidget(label);
    row->addStretch(1);
    return button;
}

} // namespace

// Builds the fixed controls once and ends with render(), so export buttons are there before a
// report has loaded. No request is sent here.
AccountantReportScreen::AccountantReportScreen(AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_api(AppScope::apiFor(this))
{
    setObjectName(u"AccountantReportScreen"_s);
    // Without a provider from the caller, the current scope's one is used. Both may be missing;
    // loadReport() and exportAs() then behave as if there were no session.
    if (!auth)
        if (AppScope *scope = AppScope::current())
            auth = scope->auth();
    m_auth = auth;
    // The starting period follows the app's Clock and not the system date directly, so both fields
    // come from a single reading.
    const QDate today = Clock::instance().now().date();
    m_month = today.month();
    m_year = today.year();

    QVBoxLayout *column = page_parts::pageColumn(this, u"דוח לרואה חשבון"_s);
    // A QWidget subclass paints its style-sheet background only with this attribute. The selector
    // below relies on the object name set above and keeps the colour from spreading to child
    // widgets.
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"#AccountantReportScreen { background: #F5F5F5; }"_s);
    m_bar = new NuvelaAppBar(u"דוח לרואה חשבון"_s, this);
    auto *back = new QToolButton(m_bar);
    back->setObjectName(u"AccountantReportBack"_s);
    back->setToolTip(u"חזרה"_s);
    back->setAccessibleName(u"חזרה"_s);
    back->setIcon(appIcon(u"arrow_forward"_s, QColor::fromRgba(AppTheme::kText)));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] {
        // Outside a Navigator there is no page to go back to, and the button does nothing.
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this);
    });
    m_bar->setLeading(back);
    // render() switches this action off while a report loads, so the bar has to exist before the
    // render() at the end.
    m_refresh = m_bar->addRefreshAction(u"AccountantReportRefresh"_s, u"רענן"_s, [this] { loadReport(); });
    column->addWidget(m_bar);

    QVBoxLayout *list = nullptr;
    column->addWidget(page_parts::scrollingList(u"AccountantReportList"_s, 900, &list), 1);
    // The rebuilt widgets are created as children of this one, and exportButtons() and
    // staffTable() search it for them.
    m_body = list->parentWidget();
    ScreenA11y::body(m_body, u"דוח לרואה חשבון"_s);
    list->setSpacing(AppTheme::Space::m);

    m_picker = new MonthYearPicker(m_year, m_body);
    // The month list shows plain numbers.
    for (int i = 0; i < m_picker->monthBox()->count(); ++i)
        m_picker->monthBox()->setItemText(i, QString::number(m_picker->monthBox()->itemData(i).toInt()));
    page_parts::styleDropDown(m_picker->monthBox());
    page_parts::styleDropDown(m_picker->yearBox());
    m_picker->setPeriod(m_year, m_month);
    // Connected after setPeriod(), so filling in the starting period cannot set off a load from
    // the constructor.
    connect(m_picker, &MonthYearPicker::monthChosen, this, &AccountantReportScreen::setMonth);
    connect(m_picker, &MonthYearPicker::yearChosen, this, &AccountantReportScreen::setYear);
    list->addWidget(m_picker);

    auto *types = new QWidget(m_body);
    types->setObjectName(u"AccountantReportTypes"_s);
    auto *typeRow = new QHBoxLayout(types);
    typeRow->setContentsMargins(0, 0, 0, 0);
    typeRow->setSpacing(0);
    // The exclusive group keeps one type checked at a time, and pressing the checked one does not
    // uncheck it.
    auto *group = new QButtonGroup(types);
    group->setExclusive(true);
    const QList<finance::Choice> &choices = finance::accountantReportTypes();
    for (int i = 0; i < choices.size(); ++i) {
        const finance::Choice &choice = choices.at(i);
        auto *button = new QPushButton(choice.label, types);
        button->setObjectName(u"AccountantReportType"_s);
        button->setProperty("typeKey", choice.key);
        button->setCheckable(true);
        button->setChecked(choice.key == m_type);
        button->setMinimumHeight(AppTheme::scaledPx(40));
        // In a right-to-left row the first button stands at the right edge, so it gets the right
        // corners and the last one the left. With three choices, index 0 is rounded right, 1 is
        // square and 2 is rounded left.
        const QString corners = i == 0 ? u"border-top-right-radius: 20px; border-bottom-right-radius: 20px;"_s
            : i == choices.size() - 1  ? u"border-top-left-radius: 20px; border-bottom-left-radius: 20px;"_s
                                       : QString();
        AppTheme::setStyle(button,
                           u"QPushButton { background: @surface; color: @text; border: 1px solid @main; %1 }"
                           u" QPushButton:checked { background: @chipSelected; font-weight: 700; }"_s.arg(corners));
        group->addButton(button);
        typeRow->addWidget(button, 1);
        // A copy for the handler to own, independent of the list of choices.
        const QString key = choice.key;
        connect(button, &QPushButton::clicked, this, [this, key] { setReportType(key); });
        m_typeButtons.append(button);
    }
    list->addWidget(types);

    // The exports and the report each get a container of their own, so clearing their layouts
    // leaves the picker and the type buttons untouched.
    auto *exports = new QWidget(m_body);
    m_exports = new QVBoxLayout(exports);
    m_exports->setContentsMargins(0, 0, 0, 0);
    m_exports->setSpacing(AppTheme::Space::s);
    list->addWidget(exports);
    auto *area = new QWidget(m_body);
    m_reportArea = new QVBoxLayout(area);
    m_reportArea->setContentsMargins(0, 0, 0, 0);
    m_reportArea->setSpacing(AppTheme::Space::m);
    list->addWidget(area);
    list->addStretch(1);
    render();
}

AccountantReportScreen::~AccountantReportScreen() = default;

// The first load waits until the screen is shown; m_started keeps later show events from starting
// it again.
void AccountantReportScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    list_parts::runOnceSoon(this, m_started, [this] { loadReport(); });
}

// Looks the buttons up afresh on each call, because render() replaces them.
QList<QPushButton *> AccountantReportScreen::exportButtons() const
{
    return list_parts::shownChildren<QPushButton>(m_body, u"AccountantExport"_s);
}

// The table exists only while a loaded report is shown, not during loading or after a failure.
QTableWidget *AccountantReportScreen::staffTable() const
{
    return list_parts::shownChild<QTableWidget>(m_body, u"AccountantStaffTable"_s);
}

// Sets the picker as well, which covers a call that does not come from the picker itself.
void AccountantReportScreen::setMonth(int month)
{
    m_month = month;
    m_picker->setPeriod(m_year, m_month);
    loadReport();
}

void AccountantReportScreen::setYear(int year)
{
    m_year = year;
    m_picker->setPeriod(m_year, m_month);
    loadReport();
}

// Loads again even when the type is already the selected one.
void AccountantReportScreen::setReportType(const QString &type)
{
    m_type = type;
    // Qt ignores an attempt to uncheck the checked button of an exclusive group. The old button
    // loses its check when the loop reaches the new type's button, so a type without a button
    // leaves the old one lit.
    for (QPushButton *button : std::as_const(m_typeButtons))
        button->setChecked(button->property("typeKey").toString() == type);
    loadReport();
}

// Without a session it returns before changing anything, so a report already on screen stays
// there.
QCoro::Task<> AccountantReportScreen::loadReport()
{
    const QPointer<AccountantReportScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token)
        co_return;
    // Numbers the requests. If the month changes while request 1 runs, request 2 raises
    // m_loadSerial to 2; the answer to 1 then finds 1 != 2 and is dropped, and the spinner stays
    // until 2 is answered.
    const quint64 serial = ++m_loadSerial;
    m_loading = true;
    // Cleared before drawing, so figures of the old period never stand under the newly chosen one.
    m_report.reset();
    render();
    const std::shared_ptr<ApiService> api = m_api;
    QJsonObject reply;
    // The exception is kept and handled after the check below, so that the failure of an overtaken
    // request is dropped silently, just as its answer would be.
    std::exception_ptr failure;
    try {
        reply = co_await api->getAccountantReport(*token, m_year, m_month, m_type);
    } catch (...) {
        failure = std::current_exception();
    }
    // An answer for an earlier month, year or type is dropped.
    if (!self || serial != m_loadSerial)
        co_return;
    m_loading = false;
    if (failure) {
        // m_report is still empty here, so this clears the spinner, leaves the area blank and
        // enables the refresh action for another try.
        render();
        UiBridge::snack(u"שגיאה בטעינת הדוח: "_s + friendlyErrorMessage(failure), SnackKind::failure);
        co_return;
    }
    m_report = reply;
    render();
}

// Takes the key by value: render() may delete the pressed button and its handler while the request
// runs, but the coroutine keeps its own copy. It touches neither m_loading nor the serial, so an
// export and a reload can overlap.
QCoro::Task<> AccountantReportScreen::exportAs(QString key)
{
    const QPointer<AccountantReportScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token)
        co_return;
    const std::shared_ptr<ApiService> api = m_api;
    QJsonObject reply;
    try {
        reply = co_await api->exportAccountantReport(*token, key, m_year, m_month, m_type);
    } catch (...) {
        if (self)
            UiBridge::snack(u"שגיאה בייצוא: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
        co_return;
    }
    if (!self)
        co_return;
    // A missing url, or one that holds only spaces, becomes an empty string, and the export goes
    // straight to the notice.
    const QString url = safeString(reply.value(u"url"_s)).value_or(QString()).trimmed();
    // openReplyAddress() runs for every address that is not empty. Only the result `insecure`
    // replaces the export notice with a message of its own; its other results lead to the notice
    // below.
    if (!url.isEmpty() && finance::openReplyAddress(url) == finance::AddressOpening::insecure) {
        UiBridge::snack(insecureReplyAddressText(), SnackKind::failure);
        co_return;
    }
    UiBridge::snack(finance::exportNotice(reply), SnackKind::info);
}

// Draws from the current state alone, so it can be called at any time after the constructor has
// made m_refresh, m_exports and m_reportArea.
void AccountantReportScreen::render()
{
    m_refresh->setEnabled(!m_loading);
    page_parts::clearLayout(m_exports);
    for (const finance::Choice &format : finance::orderedExportFormats(m_report)) {
        QPushButton *button = exportButton(format, m_body);
        // The handler outlives the loop, so it needs its own copy of the key and not the reference
        // `format`.
        const QString key = format.key;
        connect(button, &QPushButton::clicked, this, [this, key] { exportAs(key); });
        m_exports->addWidget(button);
    }
    const QList<finance::Choice> payroll = finance::payrollExportFormats(m_report);
    // The payroll heading appears only when there is at least one format to put under it.
    if (!payroll.isEmpty()) {
        QLabel *title = accountantHeading(u"דוחות שכר — תוכנות ייעודיות"_s, m_body);
        title->setObjectName(u"AccountantPayrollHeading"_s);
        m_exports->addWidget(title);
        for (const finance::Choice &format : payroll) {
            QPushButton *button = exportButton(format, m_body);
            const QString key = format.key;
            connect(button, &QPushButton::clicked, this, [this, key] { exportAs(key); });
            m_exports->addWidget(button);
        }
    }
    renderReport();
}

// Draws one of three states: the spinner while loading, nothing when there is no report (before
// the first load or after a failure), or the summary and the table.
void AccountantReportScreen::renderReport()
{
    page_parts::clearLayout(m_reportArea);
    if (m_loading) {
        m_reportArea->addWidget(list_parts::spinnerPage(m_body));
        return;
    }
    if (!m_report)
        return;
    m_reportArea->addWidget(accountantHeading(u"סיכום"_s, m_body));
    QFrame *summary = report_parts::whiteCard(u"AccountantSummary"_s, m_body);
    auto *rows = new QVBoxLayout(summary);
    rows->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    for (const finance::SummaryRow &row : finance::summaryRows(m_report)) {
        auto *line = new QHBoxLayout;
        auto *label = new QLabel(row.label, summary);
        AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(14);"_s);
        auto *value = new QLabel(row.value, summary);
        value->setObjectName(u"AccountantSummaryValue"_s);
        // Ties the bare figure to its row for a screen reader, which would otherwise meet a number
        // without its meaning.
        value->setAccessibleName(row.label);
        AppTheme::setStyle(value, u"color: @text; font-size: @fs(15); font-weight: 700;"_s);
        line->addWidget(label, 1);
        line->addWidget(value);
        rows->addLayout(line);
    }
    m_reportArea->addWidget(summary);

    m_reportArea->addWidget(accountantHeading(u"לפי עובד"_s, m_body));
    const QList<QJsonObject> staff = finance::employeeRows(m_report);
    const QStringList &columns = finance::employeeColumns();
    auto *table = new QTableWidget(int(staff.size()), int(columns.size()), m_body);
    table->setObjectName(u"AccountantStaffTable"_s);
    table->setHorizontalHeaderLabels(columns);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The fixed height set below fits every row, so the page does the vertical scrolling and the
    // table only ever scrolls sideways.
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int r = 0; r < staff.size(); ++r) {
        const QStringList cells = finance::employeeCells(staff.at(r));
        // employeeCells() has to follow the order of employeeColumns() and give no more cells than
        // there are columns, since QTableWidget does not take an item for a column it lacks.
        for (int c = 0; c < cells.size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    table->resizeColumnsToContents();
    // Adds the header, the horizontal scroll bar and 6 pixels to spare, then each row. A header of
    // 30, a bar of 14 and three rows of 30 give 50 + 90 = 140. The bar's room is kept even while
    // it is hidden, so it does not cover the last row when it appears.
    int height = table->horizontalHeader()->sizeHint().height() + table->horizontalScrollBar()->sizeHint().height() + 6;
    for (int r = 0; r < staff.size(); ++r)
        height += table->rowHeight(r);
    // With no employees the loop adds nothing, and the table shrinks to its header and the scroll
    // bar's room.
    table->setFixedHeight(height);
    m_reportArea->addWidget(table);
}

} // namespace nuvela

#include "moc_accountant_report_screen.cpp"
