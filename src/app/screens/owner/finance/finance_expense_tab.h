#pragma once

// "הוצאות": the month's expense entries, one card each in the reply's
// order, with its date, category and sector, the amount in red and, for an
// entry with an id, its deletion. F5 reloads the month.

#include "screens/owner/finance/finance_tab.h"

#include <QList>

class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class FinanceExpenseTab : public FinanceTab {
    Q_OBJECT
public:
    explicit FinanceExpenseTab(FinanceScreen *screen);

    void refresh() override;

    // "loading", "empty" or "list".
    QString state() const;
    // The shown cards, in order.
    QList<QWidget *> cards() const;

private:
    QStackedWidget *m_views = nullptr;
    QWidget *m_spinner = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace nuvela
