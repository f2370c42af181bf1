#pragma once

// "🎨 קטגוריות": the finance categories (the month's cash-flow ones, else
// the categories list) with their type, sector and colour; the owner
// changes a category's colour from the palette.

#include "screens/owner/finance/finance_tab.h"

#include <QList>

namespace nuvela {

class FinanceCategoriesTab : public FinanceListTab {
    Q_OBJECT
public:
    explicit FinanceCategoriesTab(FinanceScreen *screen);

    // "loading", "empty" or "list".
    QString state() const;
    QList<QWidget *> cards() const;

protected:
    bool fill(const FinanceMonth &month, FinanceScreen *frame, QWidget *body) override;

private:
    QWidget *m_empty = nullptr;
};

} // namespace nuvela
