#pragma once

// "הכנסות": the children's monthly payments as the owner's holder lists
// them (counted as income automatically), with their total, then the
// month's other income entries in the reply's order. F5 reloads the month.

#include "screens/owner/finance/finance_tab.h"

#include <QList>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class FinanceIncomeTab : public FinanceTab {
    Q_OBJECT
public:
    explicit FinanceIncomeTab(FinanceScreen *screen);

    void refresh() override;

    bool isShowingSpinner() const;
    // The children card's rows and the income entry cards, as shown.
    QList<QWidget *> childRows() const;
    QList<QWidget *> entryCards() const;

private:
    QStackedWidget *m_views = nullptr;
    QWidget *m_spinner = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace nuvela
