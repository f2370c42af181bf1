/*
 * Shows one month of quick expenses with its totals, narrowed by a status tab and a category
 * filter. The month, the tab and the filter are the page's own state, while expenses, totals,
 * loading flag and error message are read from the ExpenseProvider. loadData() asks the provider
 * for data, its changed signal queues render(), and render() rebuilds the cards from what the
 * provider then holds. Tab and filter changes only render again, whereas a new month also loads.
 * The actions are coroutines that may outlive the page, so they check a QPointer to it after
 * waiting before they touch members.
 */
#include "screens/expense/expenses_list_screen.h"

#include "models/expense_categories.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/expense_provider.h"
#include "screens/expense/add_expense_screen.h"
#include "screens/expense/expense_detail_screen.h"
#include "screens/expense/expense_view_parts.h"
#include "services/finance/finance_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/date_picker_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <coroutine>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The values are the indexes of the pages in m_states, so the constructor has to add the pages in
// this same order.
enum StatePage { loadingPage = 0, errorPage = 1, emptyPage = 2, listPage = 3 };

// The button shows only an icon, so the tooltip text doubles as its accessible name.
QToolButton *listBarButton(QWidget *parent, const QString &name, const QString &tooltip, const QString &icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(appIcon(icon, QColor::fromRgba(AppTheme::kText)));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    return button;
}

// Builds one total card and hands its amount label back through `amount`, for render() to fill.
// The label gets `name` itself and the frame `name` plus "Card", such as ExpensesTotal inside
// ExpensesTotalCard; the style selector relies on that pairing. The label belongs to the card, so
// the caller must not delete it.
QWidget *summaryCard(const QString &label, const QString &icon, const QColor &tint, const QColor &tone,
                     const QString &name, QLabel **amount, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name + u"Card"_s);
    AppTheme::setStyle(card, u"QFrame#%1Card { background: %2; border-radius: 12px; }"_s.arg(name, tint.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(8, 10, 8, 10);
    column->setSpacing(4);
    auto *glyph = new QLabel(card);
    glyph->setPixmap(appIcon(icon, tone).pixmap(22, 22));
    glyph->setAlignment(Qt::AlignCenter);
    column->addWidget(glyph);
    auto *title = new QLabel(label, card);
    title->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(title, u"color: @secondaryText; font-size: @fs(12);"_s);
    column->addWidget(title);
    *amount = new QLabel(card);
    (*amount)->setObjectName(name);
    (*amount)->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(*amount, u"color: %1; font-size: @fs(15); font-weight: 700;"_s.arg(tone.name()));
    column->addWidget(*amount);
    return card;
}

} // namespace

// Builds the widgets once; later changes only refill them through render(). Without a current
// scope the page still builds, and the methods that use the providers test them first.
ExpensesListScreen::ExpensesListScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"ExpensesListScreen"_s);
    if (AppScope *scope = AppScope::current()) {
        m_auth = scope->auth();
        m_expenses = scope->expenses();
    }
    const QDate today = Clock::instance().now().date();
    // Keeps today's day for now, while changeMonth() and showMonthPicker() store the 1st. Code
    // that needs the start of the month must derive it, as loadData() does.
    m_month = today;

    QVBoxLayout *column = page_parts::pageColumn(this, u"הוצאות מהירות"_s);
    auto *bar = new NuvelaAppBar(u"הוצאות מהירות"_s, this);
    bar->setAutomaticallyImplyLeading(false);
    QToolButton *sync = listBarButton(bar, u"ExpensesSyncAll"_s, u"סנכרן לתזרים"_s, u"refresh"_s);
    QToolButton *filter = listBarButton(bar, u"ExpensesFilter"_s, u"סינון"_s, u"tune"_s);
    // The task returned by the slot is dropped: a QCoro task starts when called and runs on
    // without its handle, so nothing here has to keep it.
    connect(sync, &QToolButton::clicked, this, [this] { syncAllExpenses(); });
    connect(filter, &QToolButton::clicked, this, [this] { showFilterDialog(); });
    bar->addAction(sync);
    bar->addAction(filter);
    m_tabs = new QTabBar(bar);
    m_tabs->setObjectName(u"ExpensesTabs"_s);
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    const QColor tabIcon = QColor::fromRgba(AppTheme::kMainDeep);
    m_tabs->addTab(expense_view::glyph(u"receipt_long"_s, tabIcon), u"הכל"_s);
    m_tabs->addTab(expense_view::glyph(u"pending"_s, tabIcon), u"ממתינות"_s);
    m_tabs->addTab(expense_view::glyph(u"check_circle"_s, tabIcon), u"מאושרות"_s);
    AppTheme::setStyle(m_tabs,
                       u"QTabBar::tab { padding: 8px 12px; color: @secondaryText; font-size: @fs(14);"
                       u" border: none; border-bottom: 2px solid transparent; }"
                       u"QTabBar::tab:selected { color: @mainDeep; font-weight: 700;"
                       u" border-bottom: 2px solid @main; }"_s);
    // Connected after the tabs are added, because adding the first one already changes the current
    // tab, and render() would then reach for labels that do not exist yet.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { render(); });
    bar->setBottom(m_tabs);
    column->addWidget(bar);

    auto *body = new QWidget(this);
    ScreenA11y::body(body, u"הוצאות מהירות"_s);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    column->addWidget(body, 1);

    // Reading order: next month first (at the start, the right), the month,
    // then the previous month.
    auto *monthRow = new QHBoxLayout;
    monthRow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, 0);
    QToolButton *next = listBarButton(body, u"ExpensesNextMonth"_s, u"חודש הבא"_s, u"arrow_forward"_s);
    QToolButton *previous = listBarButton(body, u"ExpensesPreviousMonth"_s, u"חודש קודם"_s, u"arrow_back"_s);
    connect(next, &QToolButton::clicked, this, [this] { changeMonth(1); });
    connect(previous, &QToolButton::clicked, this, [this] { changeMonth(-1); });
    m_monthLabel = new QPushButton(body);
    m_monthLabel->setObjectName(u"ExpensesMonthLabel"_s);
    m_monthLabel->setFlat(true);
    m_monthLabel->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_monthLabel,
                       u"QPushButton { color: @text; font-size: @fs(17); font-weight: 700; border: none;"
                       u" background: transparent; padding: 6px; }"_s);
    connect(m_monthLabel, &QPushButton::clicked, this, [this] { showMonthPicker(); });
    monthRow->addWidget(next);
    monthRow->addWidget(m_monthLabel, 1);
    monthRow->addWidget(previous);
    bodyColumn->addLayout(monthRow);

    auto *summary = new QHBoxLayout;
    summary->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, AppTheme::Space::s);
    summary->setSpacing(AppTheme::Space::s);
    summary->addWidget(summaryCard(u"הוצאות"_s, u"arrow_drop_down"_s, QColor(0xFF, 0xEB, 0xEE),
                                   QColor(0xC6, 0x28, 0x28), u"ExpensesTotal"_s, &m_expenseTotal, body),
                       1);
    summary->addWidget(summaryCard(u"זיכויים"_s, u"arrow_drop_down"_s, QColor(0xE8, 0xF5, 0xE9),
                                   QColor(0x2E, 0x7D, 0x32), u"ExpensesCredits"_s, &m_creditTotal, body),
                       1);
    summary->addWidget(summaryCard(u"נטו"_s, u"briefcase"_s, QColor(0xE3, 0xF2, 0xFD), QColor(0x15, 0x65, 0xC0),
                                   u"ExpensesNet"_s, &m_netTotal, body),
                       1);
    bodyColumn->addLayout(summary);

    m_states = new QStackedWidget(body);
    m_states->setObjectName(u"ExpensesStates"_s);
    // First of the four pages, matching loadingPage; the error, empty and list pages follow in the
    // order of StatePage.
    m_states->addWidget(list_parts::spinnerPage(m_states));

    auto *error = new QWidget(m_states);
    error->setObjectName(u"ExpensesError"_s);
    auto *errorColumn = new QVBoxLayout(error);
    errorColumn->addStretch(1);
    auto *errorIcon = new QLabel(error);
    errorIcon->setPixmap(appIcon(u"error"_s, QColor(0xEF, 0x9A, 0x9A)).pixmap(64, 64));
    errorIcon->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorIcon);
    m_errorText = new QLabel(error);
    m_errorText->setObjectName(u"ExpensesErrorText"_s);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_errorText, u"color: @text; font-size: @fs(15);"_s);
    errorColumn->addWidget(m_errorText);
    auto *retry = new QPushButton(u"נסה שוב"_s, error);
    retry->setObjectName(u"ExpensesRetry"_s);
    AppTheme::setStyle(retry,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 10px;"
                       u" padding: 8px 20px; font-weight: 600; }"_s);
    connect(retry, &QPushButton::clicked, this, [this] { loadData(); });
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(2);
    m_states->addWidget(error);

    m_states->addWidget(
        list_parts::emptyPage(m_states, u"ExpensesEmpty"_s, u"document_text"_s,
                              {{u"אין הוצאות להצגה"_s, u"color: @text; font-size: @fs(16); font-weight: 600;"_s},
                               {u"לחץ על + להוספת הוצאה חדשה"_s, u"color: @secondaryText; font-size: @fs(14);"_s}},
                              u"ExpensesEmptyLine"_s));
    // Room after the last card for the floating button.
    m_states->addWidget(list_parts::centredRowsScroll(m_states, u"ExpensesList"_s, AppTheme::Space::s, &m_list));
    m_list->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, 88);
    bodyColumn->addWidget(m_states, 1);

    // A child of the page itself and in no layout, so that it floats over the list. showEvent()
    // and resizeEvent() place it.
    m_fab = new QPushButton(appIcon(u"add_circle"_s, Qt::white), u"הוצאה חדשה"_s, this);
    m_fab->setObjectName(u"ExpensesAddFab"_s);
    m_fab->setAccessibleName(u"הוצאה חדשה"_s);
    m_fab->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_fab,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 18px;"
                       u" padding: 10px 18px; font-size: @fs(15); font-weight: 600; }"_s);
    // No layout gives the button a size, so it takes its size hint here, after the style that sets
    // its padding and font.
    m_fab->adjustSize();
    connect(m_fab, &QPushButton::clicked, this, [this] { addNewExpense(); });

    // The provider can change several times while the four loads run. Since render() clears and
    // rebuilds the whole list, the signal goes through queueOnce() with a member flag instead of
    // rendering directly.
    if (m_expenses)
        connect(m_expenses, &ExpenseProvider::changed, this,
                [this] { list_parts::queueOnce(this, m_renderQueued, [this] { render(); }); });
    page_parts::onRefreshKey(this, [this] { loadData(); });
    // Has to come last, as it writes to labels, list and pages created above. It gives the page a
    // valid state before the first load starts.
    render();
}

// A page can be shown more than once, so the first load goes through runOnceSoon() with the
// m_started flag, while the button is placed at each showing.
void ExpensesListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    list_parts::placeAtEnd(m_fab, this);
    list_parts::runOnceSoon(this, m_started, [this] { loadData(); });
}

void ExpensesListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The floating button is outside the layouts, so a new size would leave it at its old spot
    // without this.
    list_parts::placeAtEnd(m_fab, this);
}

// Loads the shown month's expenses and stats, plus categories and wallets. Without a provider or a
// token it returns at once and loadEnded is not emitted. The token is a local copy that stays
// alive in the coroutine until all four loads have ended.
QCoro::Task<> ExpensesListScreen::loadData()
{
    const QPointer<ExpensesListScreen> self(this);
    const QPointer<ExpenseProvider> holder = m_expenses;
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!holder || !token)
        co_return;
    // The provider is asked with the first of the month: 17 May becomes 1 May.
    const QDate month(m_month.year(), m_month.month(), 1);
    // Side by side, in this order; the holder reports their failures.
    QCoro::Task<> expenses = holder->loadExpenses(*token, month);
    QCoro::Task<> categories = holder->loadCategories(*token);
    QCoro::Task<> wallets = holder->loadWallets(*token);
    QCoro::Task<> stats = holder->loadStats(*token, month);
    // All four tasks are already running here, so waiting for them one after another does not put
    // them in sequence. The page may be destroyed meanwhile, hence the check before the signal.
    // loadEnded tells that the loads are over, not that they succeeded.
    co_await std::move(expenses);
    co_await std::move(categories);
    co_await std::move(wallets);
    co_await std::move(stats);
    if (self)
        Q_EMIT loadEnded();
}

// Stepping starts from the 1st, a day each month has, so a 31 January never has to be fitted into
// February. There is no limit here, so the month may lie past today. The new month name is drawn
// before loadData() is started.
void ExpensesListScreen::changeMonth(int step)
{
    m_month = finance::shiftedMonth(QDate(m_month.year(), m_month.month(), 1), step);
    render();
    loadData();
}

// Lets the user pick a month by picking a day in it, from January 2020 up to today. Closing the
// picker without a date leaves the month and the list alone.
QCoro::Task<> ExpensesListScreen::showMonthPicker()
{
    const QPointer<ExpensesListScreen> self(this);
    const QDate today = Clock::instance().now().date();
    const QDate first(2020, 1, 1);
    // A month past today starts the picker on today, its last day.
    const QDate initial = std::clamp(m_month, first, today);
    const std::optional<QDate> picked = co_await pickDate(this, initial, first, today);
    if (!self || !picked)
        co_return;
    // Only year and month of the chosen day count: 17 May is stored as 1 May.
    m_month = QDate(picked->year(), picked->month(), 1);
    render();
    loadData();
}

int ExpensesListScreen::currentTab() const
{
    return m_tabs->currentIndex();
}

// Out-of-range values go to the nearest tab: -1 selects 0 and 7 selects 2. Rendering follows from
// the tab bar's currentChanged signal, so choosing the current tab again does nothing.
void ExpensesListScreen::setCurrentTab(int tab)
{
    m_tabs->setCurrentIndex(std::clamp(tab, 0, 2));
}

// Takes "all" or a category id as decimal text. It works on the expenses already held and loads
// nothing.
void ExpensesListScreen::setCategoryFilter(const QString &filter)
{
    m_filter = filter;
    render();
}

// Applies the tab and the category filter together, keeping the provider's order. Without a
// provider the list is empty.
QList<Expense> ExpensesListScreen::shownExpenses() const
{
    QList<Expense> out;
    if (!m_expenses)
        return out;
    bool numeric = false;
    // `numeric` decides whether to filter, not the id: "12" parses and keeps category 12, while
    // "all" skips parsing and leaves it false. Text that is not a number also leaves it false, so
    // it hides nothing.
    const qint64 category = m_filter == u"all"_s ? 0 : m_filter.toLongLong(&numeric);
    const int tab = currentTab();
    for (const Expense &expense : m_expenses->expenses()) {
        // The bare names are compared with the tab index, the ExpenseStatus ones with the expense.
        // A tab that is neither of the two lets all statuses through.
        if (tab == pending && expense.status != ExpenseStatus::pending)
            continue;
        if (tab == approved && expense.status != ExpenseStatus::approved)
            continue;
        // An expense without a category compares unequal to any id, so it disappears under a
        // category filter.
        if (numeric && expense.categoryId != category)
            continue;
        out.append(expense);
    }
    return out;
}

// Names the visible page of m_states as render() last set it, so a change still queued does not
// show here yet.
QString ExpensesListScreen::shownState() const
{
    switch (m_states->currentIndex()) {
    case loadingPage:
        return u"loading"_s;
    case errorPage:
        return u"error"_s;
    case emptyPage:
        return u"empty"_s;
    default:
        break;
    }
    return u"list"_s;
}

// Redraws month, totals and list from the current state, then picks one page. Loading is tested
// before the message, so an earlier error gives way to the spinner during a reload, and the
// message before the rows, so an error is not mistaken for an empty month. Without a provider the
// spinner stays.
void ExpensesListScreen::render()
{
    m_monthLabel->setText(QLocale(QLocale::Hebrew).toString(m_month, u"MMMM yyyy"_s));
    // The provider is not told the tab or the filter, so the three cards do not follow them. They
    // are filled even while loading or after an error.
    const double expenses = m_expenses ? m_expenses->totalExpenses() : 0.0;
    const double credits = m_expenses ? m_expenses->totalCredits() : 0.0;
    m_expenseTotal->setText(expense_view::money(expenses));
    m_creditTotal->setText(expense_view::money(credits));
    // Credits reduce the net: 500 of expenses and 120 of credits show 380.00, and larger credits
    // make it negative.
    m_netTotal->setText(expense_view::money(expenses - credits));

    // Clears before the early returns below, so neither old cards nor the closing stretch of the
    // last render remain under another page.
    page_parts::clearLayout(m_list);
    if (!m_expenses || m_expenses->isLoading()) {
        m_states->setCurrentIndex(loadingPage);
        return;
    }
    if (const std::optional<QString> &message = m_expenses->message()) {
        m_errorText->setText(*message);
        m_states->setCurrentIndex(errorPage);
        return;
    }
    const QList<Expense> shown = shownExpenses();
    if (shown.isEmpty()) {
        m_states->setCurrentIndex(emptyPage);
        return;
    }
    QWidget *page = m_list->parentWidget();
    for (const Expense &expense : shown)
        m_list->addWidget(expenseCard(expense, page));
    // Takes up the spare height, so a few cards stay at the top instead of spreading out.
    m_list->addStretch(1);
    m_states->setCurrentIndex(listPage);
}

// Builds the card for one expense: tile, title with status, details, and amount on the trailing
// side. Lines for the document number and VAT appear only when the expense has them.
QWidget *ExpensesListScreen::expenseCard(const Expense &expense, QWidget *parent)
{
    // The handler holds its own copy of the expense, so a tap does not depend on the provider's
    // list, which may have been replaced since. An expense without an id gets an invalid expenseId
    // property.
    auto *card = new ::nuvela::TapFrame([this, expense] { openExpenseDetail(expense); }, parent);
    card->setObjectName(u"ExpenseCard"_s);
    card->setProperty("expenseId", expense.id ? QVariant(*expense.id) : QVariant());
    // The selector names the card because QLabel is a QFrame too: a bare QFrame rule would draw
    // this border around the labels inside.
    AppTheme::setStyle(
        card, u"QFrame#ExpenseCard { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    row->setSpacing(AppTheme::Space::m);

    const std::optional<ExpenseCategory> category = expense_view::builtInCategory(expense);
    row->addWidget(expense_view::categoryTile(category, expense.documentType, 44, false, card), 0, Qt::AlignTop);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(AppTheme::Space::s);
    // Vendor first, then description, then a fixed word. Empty text counts as missing, so an empty
    // vendor with the description "Taxi" is titled "Taxi".
    const QString title = expense.vendorName && !expense.vendorName->isEmpty() ? *expense.vendorName
        : expense.description && !expense.description->isEmpty()               ? *expense.description
                                                                               : u"הוצאה"_s;
    auto *titleLabel = new ElidedLabel(title, 1, card);
    titleLabel->setObjectName(u"ExpenseCardTitle"_s);
    AppTheme::setStyle(titleLabel, u"color: @text; font-size: @fs(15); font-weight: 700;"_s);
    titleRow->addWidget(titleLabel, 1);
    titleRow->addWidget(expense_view::statusBadge(expense.status, card));
    middle->addLayout(titleRow);
    // Without a built-in category the document type's label stands in, the same choice
    // categoryTile() makes for the icon.
    const QString kind = category ? category->displayName() : label(expense.documentType);
    auto *second = new QLabel(kind + u" • "_s + expense_view::dayText(expense.expenseDate), card);
    second->setObjectName(u"ExpenseCardLine"_s);
    AppTheme::setStyle(second, u"color: @secondaryText; font-size: @fs(12);"_s);
    middle->addWidget(second);
    if (expense.documentNumber) {
        auto *number = new QLabel(u"מס' מסמך: "_s + *expense.documentNumber, card);
        number->setObjectName(u"ExpenseCardNumber"_s);
        AppTheme::setStyle(number, u"color: @secondaryText; font-size: @fs(12);"_s);
        middle->addWidget(number);
    }
    row->addLayout(middle, 1);

    auto *trailing = new QVBoxLayout;
    trailing->setSpacing(2);
    auto *amount = new QLabel(expense_view::money(expense.amount), card);
    amount->setObjectName(u"ExpenseCardAmount"_s);
    amount->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    // The colour follows the isCredit flag and not the sign of the amount, which is printed as it
    // is held.
    AppTheme::setStyle(
        amount,
        u"color: %1; font-size: @fs(15); font-weight: 700;"_s.arg(expense_view::amountColor(expense.isCredit).name()));
    trailing->addWidget(amount);
    // Both are needed: the flag can be set without an amount, and the amount is dereferenced
    // below.
    if (expense.hasVat && expense.vatAmount) {
        auto *vat = new QLabel(u"מע\"מ: "_s + expense_view::money(*expense.vatAmount), card);
        vat->setObjectName(u"ExpenseCardVat"_s);
        vat->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        AppTheme::setStyle(vat, u"color: @secondaryText; font-size: @fs(11);"_s);
        trailing->addWidget(vat);
    }
    trailing->addStretch(1);
    row->addLayout(trailing);
    return card;
}

// Offers one chip for all expenses and one per category the provider holds, then waits for the
// sheet's answer. The categories are copied first, and without a provider only the "all" chip is
// offered.
QCoro::Task<> ExpensesListScreen::showFilterDialog()
{
    const QPointer<ExpensesListScreen> self(this);
    const QList<ExpenseCategory> categories = m_expenses ? m_expenses->categories() : QList<ExpenseCategory>();
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"ExpensesFilterSheet"_s);
    auto *heading = new QLabel(u"סינון לפי קטגוריה"_s, sheet->panel());
    AppTheme::setStyle(heading, u"color: @text; font-size: @fs(17); font-weight: 700; padding: 4px 0 8px 0;"_s);
    sheet->content()->addWidget(heading);
    auto *chipsBox = new QWidget(sheet->panel());
    auto *chips = new FlowLayout(chipsBox, AppTheme::Space::s);
    const QString chipStyle =
        u"QPushButton { border: 1px solid @border; border-radius: 16px; padding: 6px 12px; background: @surface;"
        u" color: @text; font-size: @fs(13); }"
        u"QPushButton:checked { background: @chipSelected; border-color: @main; font-weight: 600; }"_s;
    // Captures by reference, which holds because it is called only within this function before the
    // wait. The click handler runs later, so it copies the sheet pointer and the value.
    const auto addChip = [&](const QString &value, const QString &text, const QIcon &icon) {
        auto *chip = new QPushButton(icon, text, chipsBox);
        chip->setObjectName(u"ExpensesFilterChip"_s);
        chip->setCheckable(true);
        // Marks the filter in force. A click finishes the sheet at once, so the chips need no
        // exclusive group.
        chip->setChecked(m_filter == value);
        chip->setProperty("filterValue", value);
        AppTheme::setStyle(chip, chipStyle);
        connect(chip, &QPushButton::clicked, sheet, [sheet, value] { sheet->finish(value); });
        chips->addWidget(chip);
    };
    addChip(u"all"_s, u"הכל"_s, QIcon());
    // The id travels as text, the form shownExpenses() parses back: 12 becomes "12" and then 12
    // again.
    for (const ExpenseCategory &category : categories)
        addChip(QString::number(category.id), category.displayName(),
                expense_view::glyph(category.icon, QColor::fromRgba(category.color)));
    sheet->content()->addWidget(chipsBox);
    // Holds the sheet only while it is open; the pointer is reset after the wait, provided the
    // page still exists.
    m_sheet = sheet;
    const QVariant chosen = co_await BottomSheet::open(this, sheet, u"/expenses/filter"_s);
    if (!self)
        co_return;
    m_sheet = nullptr;
    // An invalid answer means no chip was chosen, so the filter stays as it was.
    if (chosen.isValid())
        setCategoryFilter(chosen.toString());
}

// Hands the provider only the token, not the month, tab or filter. It does not reload afterwards;
// the cards are redrawn when the provider signals a change.
QCoro::Task<> ExpensesListScreen::syncAllExpenses()
{
    const QPointer<ExpensesListScreen> self(this);
    const QPointer<ExpenseProvider> holder = m_expenses;
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!holder || !token)
        co_return;
    const QHash<QString, int> counts = co_await holder->syncAllExpenses(*token);
    if (!self)
        co_return;
    // A batch that did not go through is a failure, not "nothing synced".
    if (counts.contains(ExpenseProvider::kSyncFailedKey)) {
        // The provider may have gone during the wait, so its message is read only if it still
        // exists; otherwise the general text is shown.
        const std::optional<QString> message = holder ? holder->message() : std::nullopt;
        UiBridge::snack(message.value_or(u"שגיאה בסנכרון"_s), SnackKind::failure);
        co_return;
    }
    // A missing key counts as 0. With 5 synced and 2 failed the notice is a warning; with no
    // failures it is a success, even if nothing was synced.
    const int synced = counts.value(u"synced"_s);
    const int failed = counts.value(u"failed"_s);
    UiBridge::snack(u"סונכרנו %1 הוצאות. נכשלו: %2"_s.arg(synced).arg(failed),
                    failed == 0 ? SnackKind::success : SnackKind::warning);
}

// Takes the expense by value, as the coroutine can outlast the caller's object. Without a
// navigator nothing opens.
QCoro::Task<> ExpensesListScreen::openExpenseDetail(Expense expense)
{
    const QPointer<ExpensesListScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    co_await navigator->push(new ExpenseDetailScreen(std::move(expense)), {u"/expenses/detail"_s});
    // Reloads whatever happened on the detail page, since it can edit, approve, delete or sync the
    // expense and its result is not examined here.
    if (self)
        loadData();
}

// Opens the add page with no expense to start from. The list is loaded again afterwards even if
// nothing was added, because the outcome is not examined.
QCoro::Task<> ExpensesListScreen::addNewExpense()
{
    const QPointer<ExpensesListScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    co_await navigator->push(new AddExpenseScreen(std::nullopt), {u"/expenses/add"_s});
    if (self)
        loadData();
}

} // namespace nuvela

#include "moc_expenses_list_screen.cpp"
