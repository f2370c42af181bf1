#pragma once

// "תחזית": the server's cash-flow forecast from the selected month on, for
// one to five years: the month-end balances as a line chart, the exports
// and a table of every month with its status.

#include "screens/owner/finance/finance_tab.h"

class QComboBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace nuvela {

class FinanceForecastTab : public FinanceTab {
    Q_OBJECT
public:
    explicit FinanceForecastTab(FinanceScreen *screen);

    void refresh() override;

    QComboBox *rangeBox() const { return m_range; }
    // The chart's view (a label in its place when the charts library is
    // missing); null while there is no forecast to draw.
    QWidget *chartView() const { return m_chart; }
    QPushButton *excelButton() const { return m_excel; }
    QPushButton *pdfButton() const { return m_pdf; }
    // The labels of the chart's bottom axis, in order of position.
    QStringList axisLabels() const;
    // The labels of its left axis.
    QStringList valueLabels() const;

private:
    QWidget *makeChart(const QList<QJsonObject> &months, QWidget *parent);

    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QComboBox *m_range = nullptr;
    QWidget *m_chart = nullptr;
    // The labels the chart's axes were given, each once.
    QStringList m_axisLabels;
    QStringList m_valueLabels;
    QPushButton *m_excel = nullptr;
    QPushButton *m_pdf = nullptr;
};

} // namespace nuvela
