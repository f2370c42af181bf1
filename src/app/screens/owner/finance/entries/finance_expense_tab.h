#pragma once

// "הוצאות": the month's expense entries, one card each in the reply's
// order, with its date, category and sector, the amount in red and, for an
// entry with an id, its deletion. F5 reloads the month.

#include "screens/owner/finance/finance_tab.h"

#include <QList>

namespace nuvela {

class FinanceExpenseTab : public FinanceListTab {
    Q_OBJECT
public:
    explicit FinanceExpenseTab(FinanceScreen *screen);

    // "loading", "empty" or "list".
    QString state() const;
    // The shown cards, in order.
    QList<QWidget *> cards() const;

protected:
    bool fill(const FinanceMonth &month, FinanceScreen *frame, QWidget *body) override;
};

} // namespace nuvela
