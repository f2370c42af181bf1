#pragma once

// "תזרים מזומנים": the owner's book-keeping in one page of fourteen tabs
// (finance_tab_table.h) under a month row. The screen loads the selected
// month (the summary, the cash flow, the categories and the forecast) and
// hands what it loaded to its tabs, which follow it through monthChanged();
// it also holds what the tabs ask of it: the add menu and the entry sheet,
// the deletion of an entry, a category's colour and the cash-flow exports.
// Opened from the owner's home and a manager's drawer, without arguments.

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace nuvela {

class AuthProvider;
class NuvelaAppBar;
class OwnerProvider;

// What the screen loaded for its month, as the tabs read it.
struct FinanceMonth {
    QDate period; // always the first day of a month
    QList<QJsonObject> incomeEntries;
    QList<QJsonObject> expenseEntries;
    QList<QJsonObject> allEntries; // in the reply's order
    QList<QJsonObject> cashflowCategories; // the cash-flow reply's `categories`
    QJsonArray categoryList; // the categories reply's list, as received
    std::optional<QJsonObject> cashflowReply;
    std::optional<QJsonObject> forecastReply;
    // The holder's finance summary as this month's load left it (none when
    // that load failed).
    std::optional<QJsonObject> summary;
    int yearsAhead = 1;
    bool loading = false;
    bool exportingExcel = false;
    bool exportingPdf = false;
};

class FinanceScreen : public QWidget {
    Q_OBJECT
public:
    // Without holders given, the window's are used.
    explicit FinanceScreen(OwnerProvider *owner = nullptr, AuthProvider *auth = nullptr, QWidget *parent = nullptr);
    ~FinanceScreen() override;

    const FinanceMonth &month() const { return m_month; }
    // The summary as the figures read it (finance_rules.h).
    std::optional<QJsonObject> summaryMap() const;
    OwnerProvider *owner() const;

    // Loads the summary, cash flow, categories and forecast of the month.
    // A load that ends after another one started (the month changed, an
    // entry was saved) is dropped: the later one decides what is shown.
    QCoro::Task<> loadAll();
    // Moves the month by whole months and loads it.
    void shiftMonth(int delta);
    // The forecast's range, 1 to 5 years; reloads the month.
    void setYearsAhead(int years);
    QCoro::Task<> showAddSheet();
    QCoro::Task<> showTransactionSheet(bool income);
    // Asks, deletes the entry and reloads the month.
    QCoro::Task<> confirmDeleteEntry(qint64 entryId);
    // Lets the owner pick the category's colour from the palette and sends it.
    QCoro::Task<> pickCategoryColor(qint64 categoryId, QString name, QString currentColor);
    // The selected month as a PDF or a spreadsheet, opened in the browser.
    QCoro::Task<> exportCashflowPdf();
    QCoro::Task<> exportCashflowExcel();
    // Opens an export's download address, when it is a secure one.
    void openDownloadUrl(const QString &address);

    NuvelaAppBar *appBar() const { return m_bar; }
    QTabBar *tabBar() const { return m_tabs; }
    QStackedWidget *pages() const { return m_pages; }
    // The body of tab `index` (0 to 13).
    QWidget *tab(int index) const;
    QLabel *monthTitle() const { return m_monthTitle; }
    QToolButton *addButton() const { return m_fab; }

Q_SIGNALS:
    // After every change of the month data or of the owner's holder.
    void monthChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> exportCashflow(bool pdf);
    void render();
    void scheduleRender();

    QPointer<OwnerProvider> m_owner;
    QPointer<AuthProvider> m_auth;
    FinanceMonth m_month;
    quint64 m_loadSerial = 0;
    bool m_started = false;
    bool m_renderQueued = false;

    NuvelaAppBar *m_bar = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_monthTitle = nullptr;
    QToolButton *m_fab = nullptr;
};

} // namespace nuvela
