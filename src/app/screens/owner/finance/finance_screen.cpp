/*
 * Keeps one month of finances in m_month and feeds it to the tabs. A load fills m_month across
 * several awaits and calls render(), whose monthChanged() signal makes the tabs rebuild themselves
 * from month(). The sheets, dialogs and exports are coroutines too: the page may be closed while
 * they wait, so they hold QPointers and test them before touching the screen again. Changes to
 * entries or colours are not patched into m_month but followed by a new loadAll(), and a serial
 * number decides which of several overlapping loads may write.
 */
#include "screens/owner/finance/finance_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/finance/entries/finance_color_picker.h"
#include "screens/owner/finance/entries/finance_entry_sheet.h"
#include "screens/owner/finance/finance_tab_table.h"
#include "services/api/secure_reply_address.h"
#include "services/api_service.h"
#include "services/finance/finance_rules.h"
#include "services/finance/forecast_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The button shows only an icon, so the label goes both to the tooltip and to screen readers.
QToolButton *iconButton(QWidget *parent, const QString &objectName, const QString &label, const QString &icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setIcon(appIcon(icon, QColor::fromRgba(AppTheme::kText)));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    return button;
}

// The locale is fixed, so the month name is Hebrew whatever language the machine runs in.
QString monthText(const QDate &period)
{
    return QLocale(QLocale::Hebrew, QLocale::Israel).toString(period, u"MMMM yyyy"_s);
}

} // namespace

FinanceScreen::FinanceScreen(OwnerProvider *owner, AuthProvider *auth, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"FinanceScreen"_s);
    // Holders passed in win; the scope only fills the gaps. Without either, m_owner stays null and
    // loadAll() returns at once.
    if (AppScope *scope = AppScope::current()) {
        owner = owner ? owner : scope->owner();
        auth = auth ? auth : scope->auth();
    }
    m_owner = owner;
    m_auth = auth;
    const QDate today = Clock::instance().now().date();
    // Starts on the first of the month, the form FinanceMonth::period must keep. The loads and
    // exports read only its month and year.
    m_month.period = QDate(today.year(), today.month(), 1);

    QVBoxLayout *column = page_parts::pageColumn(this, u"תזרים מזומנים"_s);
    m_bar = new NuvelaAppBar(u"תזרים מזומנים"_s, this);
    QToolButton *back = iconButton(m_bar, u"FinanceBack"_s, u"חזרה"_s, u"arrow_forward"_s);
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this);
    });
    m_bar->setLeading(back);
    m_tabs = new QTabBar(m_bar);
    m_tabs->setObjectName(u"FinanceTabBar"_s);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->setDrawBase(false);
    AppTheme::setStyle(m_tabs,
                       u"QTabBar::tab { padding: 10px 14px; color: @secondaryText; font-size: @fs(14);"
                       u" border: none; border-bottom: 2px solid transparent; background: transparent; }"
                       u" QTabBar::tab:selected { color: @mainDeep; border-bottom: 2px solid @main;"
                       u" font-weight: 700; }"_s);
    m_bar->setBottom(m_tabs);
    column->addWidget(m_bar);

    auto *monthRow = new QWidget(this);
    monthRow->setObjectName(u"FinanceMonthRow"_s);
    monthRow->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(monthRow, u"#FinanceMonthRow { background: @surface; border-bottom: 1px solid @border; }"_s);
    auto *row = new QHBoxLayout(monthRow);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    QToolButton *previous = iconButton(monthRow, u"FinancePreviousMonth"_s, u"חודש קודם"_s, u"arrow_forward"_s);
    QToolButton *next = iconButton(monthRow, u"FinanceNextMonth"_s, u"חודש הבא"_s, u"arrow_back"_s);
    connect(previous, &QToolButton::clicked, this, [this] { shiftMonth(-1); });
    connect(next, &QToolButton::clicked, this, [this] { shiftMonth(1); });
    m_monthTitle = new QLabel(monthRow);
    m_monthTitle->setObjectName(u"FinanceMonthTitle"_s);
    m_monthTitle->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_monthTitle, u"color: @text; font-size: @fs(20); font-weight: 700;"_s);
    row->addWidget(previous);
    row->addWidget(m_monthTitle, 1);
    row->addWidget(next);
    column->addWidget(monthRow);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(u"FinancePages"_s);
    // Tab and page are added in the same pass, so both get the same index; the currentChanged
    // connection and tab() rely on that. Adding to only one of them would shift every later tab
    // onto the wrong page.
    for (const FinanceTabEntry &entry : financeTabEntries()) {
        m_tabs->addTab(entry.title);
        QWidget *body = entry.make(this);
        if (body->objectName().isEmpty())
            body->setObjectName(entry.name);
        m_pages->addWidget(body);
    }
    // Connected after the loop without losing anything: the first addTab() and the first
    // addWidget() each make index 0 current by themselves.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    column->addWidget(ScreenA11y::body(m_pages, u"תזרים מזומנים"_s), 1);

    m_fab = list_parts::addFab(this, u"FinanceAddFab"_s, u"הוספה"_s,
                               u"QToolButton { background: @main; color: white; border: none; border-radius: 16px;"
                               u" font-size: @fs(30); font-weight: 500; padding-bottom: 4px; }"_s);
    connect(m_fab, &QToolButton::clicked, this, [this] { showAddSheet(); });

    // The desktop's pull to refresh.
    page_parts::onRefreshKey(this, [this] { loadAll(); });
    // The holder's changes only redraw; they never start a load. Otherwise the changes a load
    // causes in the holder could set off the next load.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, &FinanceScreen::scheduleRender);
    // Must come after the tabs are built, because they connect to monthChanged() in their
    // constructors and get their first refresh() from this call.
    render();
}

FinanceScreen::~FinanceScreen() = default;

// QStackedWidget::widget() gives null for an index out of range, so callers with a computed index
// must check the result.
QWidget *FinanceScreen::tab(int index) const
{
    return m_pages->widget(index);
}

OwnerProvider *FinanceScreen::owner() const
{
    return m_owner;
}

std::optional<QJsonObject> FinanceScreen::summaryMap() const
{
    return finance::asSummaryMap(m_month.summary);
}

// The first load hangs on showing, not on construction, so a screen that is built but not shown
// requests nothing by itself. m_started lives in the screen because the once-only state has to
// outlast a single show event.
void FinanceScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    list_parts::placeAtEnd(m_fab, this);
    list_parts::runOnceSoon(this, m_started, [this] { loadAll(); });
}

// The add button is in none of the layouts built here, so nothing but this call moves it when the
// size changes.
void FinanceScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    list_parts::placeAtEnd(m_fab, this);
}

// Used for the holder's signal, which may come several times in a row; m_renderQueued joins those
// into one redraw. The screen's own steps call render() directly, because their change should show
// at once.
void FinanceScreen::scheduleRender()
{
    list_parts::queueOnce(this, m_renderQueued, [this] { render(); });
}

// The title is set before the signal, so the tabs rebuild under the right month. raise() comes
// last to keep the floating button above its sibling widgets.
void FinanceScreen::render()
{
    m_monthTitle->setText(monthText(m_month.period));
    Q_EMIT monthChanged();
    m_fab->raise();
}

// Runs in two stages: the summary is fetched and published first, then three replies are gathered
// one after another and published together. Callers may drop the returned task, since a QCoro task
// starts at once and runs on without being awaited.
QCoro::Task<> FinanceScreen::loadAll()
{
    const QPointer<FinanceScreen> self(this);
    const QPointer<OwnerProvider> owner = m_owner;
    if (!owner)
        co_return;
    // Example: the first load takes serial 1, and a month change during it takes 2. When load 1
    // resumes, 1 no longer equals 2, so it leaves without writing and load 2 fills m_month.
    const quint64 serial = ++m_loadSerial;
    // Copied before the first await, so that all requests of this load ask for the same month even
    // if m_month.period moves on meanwhile.
    const QDate period = m_month.period;
    const int yearsAhead = m_month.yearsAhead;
    // Whether this load is still the one that decides what is shown.
    const auto current = [&self, serial] { return self && serial == self->m_loadSerial; };

    co_await owner->loadFinanceSummary(period.month(), period.year());
    if (!current())
        co_return;
    // An error in the holder empties the summary instead of keeping the previous month's figures
    // under the new title.
    m_month.summary = owner && !owner->error() ? owner->financeSummary() : std::nullopt;
    m_month.loading = true;
    render();
    try {
        // The replies wait in locals until all three are in and current() has been checked, so a
        // late or failing load never leaves entries of one month beside categories of another. The
        // holder is tested before each request, as it may go away during the one before.
        OwnerProvider::Reply cashflow;
        OwnerProvider::Reply categories;
        OwnerProvider::Reply forecast;
        if (owner)
            cashflow = co_await owner->getCashflow(period.month(), period.year());
        if (owner)
            categories = co_await owner->getFinanceCategories();
        if (owner)
            forecast = co_await owner->getCashflowForecast(period.month(), period.year(), yearsAhead);
        if (!current())
            co_return;
        // No cash-flow reply means empty lists, not the previous month's entries.
        const QList<QJsonObject> entries =
            cashflow ? finance::parseMapList(cashflow->value(u"entries"_s)) : QList<QJsonObject>();
        m_month.incomeEntries.clear();
        m_month.expenseEntries.clear();
        // Each entry lands on exactly one side: whatever isIncomeEntry() denies counts as an
        // expense. Of five entries with two accepted, two go to income and three to expenses,
        // while allEntries keeps all five.
        for (const QJsonObject &entry : entries)
            (finance::isIncomeEntry(entry) ? m_month.incomeEntries : m_month.expenseEntries).append(entry);
        m_month.cashflowReply = cashflow;
        m_month.allEntries = entries;
        m_month.cashflowCategories =
            cashflow ? finance::parseMapList(cashflow->value(u"categories"_s)) : QList<QJsonObject>();
        m_month.categoryList = finance::listFrom(categories);
        m_month.forecastReply = forecast;
        m_month.loading = false;
        render();
        // The holder can report a failure through error() without throwing, so this is checked
        // even on the normal path, after whatever did arrive is shown.
        if (owner && owner->error())
            UiBridge::snack(*owner->error(), SnackKind::failure);
    } catch (...) {
        // A load that has been overtaken fails silently and leaves the loading flag alone, since
        // the flag now belongs to the newer load.
        if (current()) {
            m_month.loading = false;
            render();
            UiBridge::snack(friendlyErrorMessage(std::current_exception()), SnackKind::failure);
        }
    }
}

// render() runs before the load so that the title follows the click without waiting for a reply.
// Quick clicks may overlap; the serial in loadAll() sorts them out.
void FinanceScreen::shiftMonth(int delta)
{
    m_month.period = finance::shiftedMonth(m_month.period, delta);
    render();
    loadAll();
}

// Only the forecast request carries this number, yet the whole month is loaded again, because
// loadAll() is the single path that writes the replies.
void FinanceScreen::setYearsAhead(int years)
{
    m_month.yearsAhead = years;
    render();
    loadAll();
}

QCoro::Task<> FinanceScreen::showAddSheet()
{
    const QPointer<FinanceScreen> self(this);
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"FinanceAddSheet"_s);
    const QPointer<BottomSheet> guard(sheet);
    const struct {
        const char16_t *title;
        const char16_t *icon;
        QRgb color;
        bool income;
    } rows[] = {{u"הוספת הכנסה", u"trending_up", AppTheme::kSuccessDark, true},
                {u"הוספת הוצאה", u"money", AppTheme::kErrorStrong, false}};
    for (const auto &entry : rows) {
        auto *row = new SheetListRow({.icon = appIcon(QString::fromUtf16(entry.icon), QColor::fromRgba(entry.color)),
                                      .title = QString::fromUtf16(entry.title)},
                                     sheet->panel());
        row->setObjectName(entry.income ? u"FinanceAddIncome"_s : u"FinanceAddExpense"_s);
        // Copied by value, because the click comes long after this pass of the loop has ended.
        const bool income = entry.income;
        connect(row, &QPushButton::clicked, sheet, [guard, income] {
            if (guard)
                guard->finish(income);
        });
        sheet->content()->addWidget(row);
    }
    const QVariant chosen = co_await BottomSheet::open(this, sheet, u"/owner/finance/add"_s);
    // The validity test must come before toBool(): closing the sheet without a choice gives an
    // invalid value, which would otherwise read as false, the answer for an expense.
    if (!self || !chosen.isValid())
        co_return;
    co_await showTransactionSheet(chosen.toBool());
}

// The sheet is given the categories and the period held at the moment of opening, so it depends on
// an earlier load for its category list.
QCoro::Task<> FinanceScreen::showTransactionSheet(bool income)
{
    const QPointer<FinanceScreen> self(this);
    auto *sheet = new FinanceEntrySheet(income, m_month.categoryList, m_month.period, m_owner);
    const QPointer<FinanceEntrySheet> guard(sheet);
    // The sheet and the screen are guarded separately, as either may be gone when the save ends.
    // The sheet is finished first, then the month is reloaded to bring in the new entry.
    sheet->setOnSaved([self, guard, income] {
        if (guard)
            guard->finish();
        if (!self)
            return;
        self->loadAll();
        UiBridge::snack(income ? u"ההכנסה נוספה"_s : u"ההוצאה נוספה"_s, SnackKind::success);
    });
    // The sheet is not finished on an error, so what was typed stays there for another try.
    sheet->setOnError([guard](const QString &message) {
        if (guard)
            UiBridge::snack(message, SnackKind::failure);
    });
    co_await BottomSheet::open(this, sheet, u"/owner/finance/entry"_s);
}

QCoro::Task<> FinanceScreen::confirmDeleteEntry(qint64 entryId)
{
    const QPointer<FinanceScreen> self(this);
    auto *dialog = new ConfirmDialog(u"מחיקת תנועה"_s, u"למחוק את התנועה מהתזרים? פעולה זו אינה הפיכה."_s, u"ביטול"_s,
                                     u"מחיקה"_s, true);
    dialog->setObjectName(u"FinanceDeleteDialog"_s);
    const QVariant answer = co_await openPopup(this, dialog, u"/owner/finance/delete-entry"_s);
    // Both a dismissed dialog and an explicit refusal end here; only a valid true goes on to
    // delete.
    if (!self || !answer.isValid() || !answer.toBool())
        co_return;
    const QPointer<OwnerProvider> owner = m_owner;
    // Stays false if the holder has gone, which leads to the failure message with the general
    // text.
    bool deleted = false;
    if (owner)
        deleted = co_await owner->deleteFinanceEntry(entryId);
    if (!self)
        co_return;
    if (!deleted) {
        UiBridge::snack(owner && owner->error() ? *owner->error() : u"שגיאה במחיקה"_s, SnackKind::failure);
        co_return;
    }
    // Awaited, unlike the other reloads, so the success message appears after the list has been
    // loaded again. The wait is also why self is tested once more.
    co_await loadAll();
    if (self)
        UiBridge::snack(u"התנועה נמחקה"_s, SnackKind::success);
}

// The strings are taken by value: they live in the coroutine's frame, whereas references could
// dangle after the first await.
QCoro::Task<> FinanceScreen::pickCategoryColor(qint64 categoryId, QString name, QString currentColor)
{
    // An id below 1 cannot be sent, so the palette is not even opened.
    if (categoryId < 1)
        co_return;
    const QPointer<FinanceScreen> self(this);
    const QVariant chosen =
        co_await BottomSheet::open(this, new FinanceColorPicker(name, currentColor), u"/owner/finance/color"_s);
    if (!self || !chosen.isValid())
        co_return;
    // Read after the choice, not before, so a token that changed while the palette was open is
    // picked up.
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token)
        co_return;
    // The shared pointer keeps the service alive through the request even if the screen closes.
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    try {
        co_await api->ownerUpdateCategoryColor(*token, categoryId, chosen.toString());
    } catch (...) {
        if (self)
            UiBridge::snack(u"שגיאה בעדכון צבע: "_s + friendlyErrorMessage(std::current_exception()),
                            SnackKind::failure);
        co_return;
    }
    if (!self)
        co_return;
    UiBridge::snack(finance::colorUpdatedText(name), SnackKind::success);
    // m_month still holds the old colour; only this reload brings the new one to the tabs.
    loadAll();
}

QCoro::Task<> FinanceScreen::exportCashflowPdf()
{
    return exportCashflow(true);
}

QCoro::Task<> FinanceScreen::exportCashflowExcel()
{
    return exportCashflow(false);
}

// Shared by both formats. The busy flag is raised before the request and dropped after its outcome
// was handled, each time with a render() so that the tabs see it.
QCoro::Task<> FinanceScreen::exportCashflow(bool pdf)
{
    const QPointer<FinanceScreen> self(this);
    const QPointer<OwnerProvider> owner = m_owner;
    // A pointer to the member picks the flag once, so the same one is set and cleared, and a PDF
    // export does not mark the spreadsheet export as busy.
    bool FinanceMonth::*flag = pdf ? &FinanceMonth::exportingPdf : &FinanceMonth::exportingExcel;
    m_month.*flag = true;
    render();
    // Exactly the selected month: it is both the start and the end.
    const int month = m_month.period.month();
    const int year = m_month.period.year();
    OwnerProvider::Reply reply;
    if (owner && pdf)
        reply = co_await owner->exportCashflowPdf(month, year, month, year);
    else if (owner)
        reply = co_await owner->exportCashflowExcel(month, year, month, year);
    if (!self)
        co_return;
    // A missing reply, an unreadable address and one made only of blanks all become an empty
    // string and take the same failure branch.
    const QString address =
        reply ? safeString(reply->value(u"download_url"_s)).value_or(QString()).trimmed() : QString();
    if (!address.isEmpty())
        openDownloadUrl(address);
    else
        UiBridge::snack(owner && owner->error() ? *owner->error()
                                                : (pdf ? u"ייצוא ל-PDF נכשל"_s : u"ייצוא לאקסל נכשל"_s),
                        SnackKind::failure);
    // Reached after success and failure alike. A closed screen has returned earlier and has no
    // flag left to clear.
    m_month.*flag = false;
    render();
}

void FinanceScreen::openDownloadUrl(const QString &address)
{
    if (address.isEmpty())
        return;
    // Success says nothing more. The two failures have separate texts, so an address refused as
    // insecure is not mistaken for one that could not be opened.
    switch (finance::openReplyAddress(address)) {
    case finance::AddressOpening::opened:
        return;
    case finance::AddressOpening::insecure:
        UiBridge::snack(insecureReplyAddressText(), SnackKind::failure);
        return;
    case finance::AddressOpening::notOpened:
        UiBridge::snack(u"לא ניתן לפתוח את הקישור להורדה"_s, SnackKind::failure);
        return;
    }
}

} // namespace nuvela

#include "moc_finance_screen.cpp"
