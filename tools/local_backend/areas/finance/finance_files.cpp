#include "areas/finance/finance_files.h"

#include "core/handler_support.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::finance {

namespace {

constexpr int kRowsPerPage = 44;

QString money(double value)
{
    return QString::number(value, 'f', 2);
}

// The text as a PDF string of the standard Latin font: Hebrew and other
// letters it cannot draw become "?", and the string's delimiters are escaped.
QByteArray pdfText(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'(' || u == u')' || u == u'\\')
            out += '\\';
        out += (u >= 0x20 && u < 0x7F) ? char(u) : '?';
    }
    return out;
}

QByteArray pageStream(const QStringList &lines)
{
    QByteArray stream = "BT /F1 11 Tf 14 TL 50 800 Td\n";
    for (const QString &line : lines)
        stream += '(' + pdfText(line) + ") Tj T*\n";
    stream += "ET\n";
    return stream;
}

} // namespace

QByteArray cashflowPdf(const CashflowExport &data)
{
    double income = 0;
    double expense = 0;
    QStringList lines{u"Nuvela - cash flow "_s + data.period, QString(),
                      u"Opening balance: "_s + money(data.openingBalance)};
    QStringList entries;
    for (const CashflowRow &row : data.rows) {
        (row.income ? income : expense) += row.amount;
        entries.append(u"%1   %2   %3   %4"_s.arg(row.date, row.income ? u"income "_s : u"expense"_s,
                                                  row.category.isEmpty() ? u"-"_s : row.category,
                                                  (row.income ? u"+"_s : u"-"_s) + money(row.amount)));
    }
    lines << u"Income: "_s + money(income) << u"Expenses: "_s + money(expense) << u"Net: "_s + money(income - expense)
          << u"Closing balance: "_s + money(data.openingBalance + income - expense) << QString()
          << u"Entries (%1):"_s.arg(data.rows.size());
    lines += entries;

    QList<QStringList> pages;
    for (qsizetype at = 0; at < lines.size(); at += kRowsPerPage)
        pages.append(lines.mid(at, kRowsPerPage));

    // Objects: 1 catalog, 2 pages, 3 font, then a page and its contents for each page.
    QList<QByteArray> objects;
    QByteArray kids;
    for (int i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append("<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(pages.size()) + " >>");
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (int i = 0; i < pages.size(); ++i) {
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >>"
                       " /Contents "
                       + QByteArray::number(5 + 2 * i) + " 0 R >>");
        const QByteArray stream = pageStream(pages.at(i));
        objects.append("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "endstream");
    }
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QByteArray cashflowCsv(const CashflowExport &data)
{
    QStringList lines{csvField(data.daycareName) + u","_s + csvField(u"תזרים מזומנים "_s + data.period),
                      u"יתרת פתיחה,"_s + money(data.openingBalance), u"תאריך,סוג,קטגוריה,תיאור,סכום"_s};
    for (const CashflowRow &row : data.rows) {
        const QString category = row.categoryName.isEmpty() ? row.category : row.categoryName;
        lines.append(QStringList{row.date, row.income ? u"הכנסה"_s : u"הוצאה"_s, csvField(category),
                                 csvField(row.description), (row.income ? QString() : u"-"_s) + money(row.amount)}
                         .join(u','));
    }
    return "\xEF\xBB\xBF" + lines.join(u"\r\n"_s).toUtf8() + "\r\n";
}

} // namespace nuvela::backend::finance
