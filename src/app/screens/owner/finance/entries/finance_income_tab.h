#pragma once

// "הכנסות": the children's monthly payments as the owner's holder lists
// them (counted as income automatically), with their total, then the
// month's other income entries in the reply's order. F5 reloads the month.

#include "screens/owner/finance/finance_tab.h"

#include <QList>

namespace nuvela {

class FinanceIncomeTab : public FinanceListTab {
    Q_OBJECT
public:
    explicit FinanceIncomeTab(FinanceScreen *screen);

    bool isShowingSpinner() const;
    // The children card's rows and the income entry cards, as shown.
    QList<QWidget *> childRows() const;
    QList<QWidget *> entryCards() const;

protected:
    bool fill(const FinanceMonth &month, FinanceScreen *frame, QWidget *body) override;
};

} // namespace nuvela
