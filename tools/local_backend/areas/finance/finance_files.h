#pragma once

// The files of the cash-flow exports: a one-page PDF of the period's
// figures and entries, and the same as a spreadsheet (CSV in UTF-8 with its
// byte-order mark, which spreadsheet programs open as a sheet).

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
QByteArray cashflowCsv(const CashflowExport &data);

} // namespace nuvela::backend::finance
