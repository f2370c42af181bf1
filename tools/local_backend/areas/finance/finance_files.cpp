#include "areas/finance/finance_files.h"

#include "documents/pdf_document.h"
#include "documents/workbook_writer.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::finance {

namespace {

QString money(double value)
{
    return QString::number(value, 'f', 2);
}

QString cashflowCategory(const CashflowRow &row)
{
    return row.categoryName.isEmpty() ? row.category : row.categoryName;
}

} // namespace

QByteArray cashflowPdf(const CashflowExport &data)
{
    using pdf::Block;
    double income = 0;
    double expense = 0;
    for (const CashflowRow &row : data.rows)
        (row.income ? income : expense) += row.amount;
    const QString title = u"תזרים מזומנים "_s + data.period;
    QList<Block> blocks{{Block::Style::title, title},
                        {Block::Style::note, data.daycareName},
                        {Block::Style::heading, u"סיכום"_s},
                        {Block::Style::body, u"יתרת פתיחה: "_s + money(data.openingBalance)},
                        {Block::Style::body, u"הכנסות: "_s + money(income)},
                        {Block::Style::body, u"הוצאות: "_s + money(expense)},
                        {Block::Style::body, u"נטו: "_s + money(income - expense)},
                        {Block::Style::strong, u"יתרת סגירה: "_s + money(data.openingBalance + income - expense)},
                        {Block::Style::heading, u"תנועות (%1)"_s.arg(data.rows.size())}};
    for (const CashflowRow &row : data.rows) {
        QStringList parts{row.date, row.income ? u"הכנסה"_s : u"הוצאה"_s};
        if (const QString category = cashflowCategory(row); !category.isEmpty())
            parts.append(category);
        if (!row.description.isEmpty())
            parts.append(row.description);
        // The amount keeps its sign on the reading side of the number.
        parts.append(u"\u200E"_s + (row.income ? u"+"_s : u"-"_s) + money(row.amount));
        blocks.append({Block::Style::body, parts.join(u" · "_s)});
    }
    if (data.rows.isEmpty())
        blocks.append({Block::Style::note, u"אין תנועות בתקופה."_s});
    return pdf::render(title, blocks);
}

QByteArray cashflowWorkbook(const CashflowExport &data)
{
    using sheets::Cell;
    QList<sheets::Row> rows{{u"תאריך"_s, u"סוג"_s, u"קטגוריה"_s, u"תיאור"_s, u"סכום"_s}};
    for (const CashflowRow &row : data.rows)
        rows.append({Cell::storedTime(row.date), row.income ? u"הכנסה"_s : u"הוצאה"_s, cashflowCategory(row),
                     row.description, Cell::money(row.income ? row.amount : -row.amount)});
    rows.append(sheets::Row());
    rows.append({u"יתרת פתיחה"_s, QString(), QString(), QString(), Cell::money(data.openingBalance)});
    return sheets::workbook(u"תזרים מזומנים"_s, data.daycareName + u" — תזרים מזומנים "_s + data.period, rows);
}

} // namespace nuvela::backend::finance
