#pragma once

// "🎨 קטגוריות": the finance categories (the month's cash-flow ones, else
// the categories list) with their type, sector and colour; the owner
// changes a category's colour from the palette.

#include "screens/owner/finance/finance_tab.h"

#include <QList>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class FinanceCategoriesTab : public FinanceTab {
    Q_OBJECT
public:
    explicit FinanceCategoriesTab(FinanceScreen *screen);

    void refresh() override;

    // "loading", "empty" or "list".
    QString state() const;
    QList<QWidget *> cards() const;

private:
    QStackedWidget *m_views = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace nuvela
