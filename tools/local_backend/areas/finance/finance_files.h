#pragma once

// The files of the cash-flow exports: a right-to-left PDF of the period's
// figures and entries, and the entries as an Excel workbook.

#include <QByteArray>
#include <QList>
#include <QString>

namespace nuvela::backend::finance {

struct CashflowRow {
    QString date;
    bool income = false;
    QString category; // the slug
    QString categoryName; // its Hebrew name, when the daycare has the category
    QString description;
    double amount = 0;
};

struct CashflowExport {
    QString daycareName;
    QString period; // "YYYY-MM", or "YYYY-MM – YYYY-MM"
    double openingBalance = 0;
    QList<CashflowRow> rows;
};

QByteArray cashflowPdf(const CashflowExport &data);
QByteArray cashflowWorkbook(const CashflowExport &data);

} // namespace nuvela::backend::finance
