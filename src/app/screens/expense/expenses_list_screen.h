#pragma once

// "הוצאות מהירות": the manager's tab of the staff home with the quick
// expenses of one month in three tabs (all, pending, approved), their
// totals, a category filter kept on the device, the batch sync to the cash
// flow and the way to the detail and add pages. Everything it shows comes
// from the shared expense holder; it keeps only the month, the filter and
// the tab.

#include "models/expense.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class BottomSheet;
class ExpenseProvider;

class ExpensesListScreen : public QWidget {
    Q_OBJECT
public:
    enum Tab { all = 0, pending = 1, approved = 2 };

    explicit ExpensesListScreen(QWidget *parent = nullptr);

    // The four loads of the month side by side; ends when all have.
    QCoro::Task<> loadData();
    void changeMonth(int step);
    // The month picker; a picked date selects its month and loads.
    QCoro::Task<> showMonthPicker();
    QCoro::Task<> showFilterDialog();
    QCoro::Task<> syncAllExpenses();
    QCoro::Task<> openExpenseDetail(Expense expense);
    QCoro::Task<> addNewExpense();

    QDate selectedMonth() const { return m_month; }
    int currentTab() const;
    void setCurrentTab(int tab);
    const QString &categoryFilter() const { return m_filter; }
    void setCategoryFilter(const QString &filter);
    // The expenses the current tab lists, in the holder's order.
    QList<Expense> shownExpenses() const;
    // "loading", "error", "empty" or "list".
    QString shownState() const;
    BottomSheet *openSheet() const { return m_sheet; }

Q_SIGNALS:
    void loadEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    QWidget *expenseCard(const Expense &expense, QWidget *parent);

    QPointer<AuthProvider> m_auth;
    QPointer<ExpenseProvider> m_expenses;
    QDate m_month;
    QString m_filter = QStringLiteral("all");
    bool m_started = false;
    bool m_renderQueued = false;
    QPointer<BottomSheet> m_sheet;

    QTabBar *m_tabs = nullptr;
    QPushButton *m_monthLabel = nullptr;
    QLabel *m_expenseTotal = nullptr;
    QLabel *m_creditTotal = nullptr;
    QLabel *m_netTotal = nullptr;
    QStackedWidget *m_states = nullptr;
    QLabel *m_errorText = nullptr;
    QVBoxLayout *m_list = nullptr;
    QPushButton *m_fab = nullptr;
};

} // namespace nuvela
