#pragma once

// "סקירה כללית": the month at a glance: the opening balance, the month's
// income, expenses and balance (the entries' sums when the summary has
// none), and the cash-flow exports to a spreadsheet and a PDF.

#include "screens/owner/finance/finance_tab.h"

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace nuvela {

class FinanceOverviewTab : public FinanceTab {
    Q_OBJECT
public:
    explicit FinanceOverviewTab(FinanceScreen *screen);

    void refresh() override;

    QPushButton *excelButton() const { return m_excel; }
    QPushButton *pdfButton() const { return m_pdf; }
    // The texts of the opening balance, income, expenses and balance.
    QStringList figureTexts() const;

private:
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QPushButton *m_excel = nullptr;
    QPushButton *m_pdf = nullptr;
};

} // namespace nuvela
