// The financial and accountant reports' rules: the report's figures and
// rows, the breakdown's shares, weights and legend, the whole-shekel
// amounts and differences; the accountant report's export buttons, summary
// rows, staff cells and export notices.

#include "services/finance/accountant_report_rules.h"
#include "services/finance/finance_rules.h"
#include "services/finance/financial_report_rules.h"
#include "support/json_text.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::finance;
using nuvela::test::jsonObject;

namespace {

// Checks how loosely typed report JSON becomes what the two reports show: figures, slices, export
// choices, table cells and notices. A wrapped report is first opened by innerReport, whose result
// may be absent, so readers further on have to accept that. For the breakdown, reportSlices builds
// the slices, slicesSum adds them up, and that sum goes into sliceWeight and legendText, which
// need it for the shares. keys keeps the key of each choice in order, so a comparison covers the
// selection and its order without the labels.
QStringList keys(const QList<Choice> &choices)
{
    QStringList out;
    for (const Choice &choice : choices)
        out.append(choice.key);
    return out;
}

} // namespace

class TstFinanceReportRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void figuresAndRows()
    {
        // An array under "report" is not a report, so the result is absent and not an empty
        // object.
        QVERIFY(!innerReport(jsonObject("{\"report\":[1]}")));
        const auto report = innerReport(jsonObject(
            "{\"report\":{\"summary\":{\"total_income\":\"1500.4\",\"total_expenses\":600,\"net_profit\":900.4}}}"));
        QVERIFY(report);
        QCOMPARE(reportFigures(report).income, 1500.4);
        QCOMPARE(reportFigures(report).net, 900.4);
        // A summary of the wrong kind gives zero figures instead of failing.
        QCOMPARE(reportFigures(jsonObject("{\"summary\":\"x\"}")).income, 0.0);
        // The bare 2 still counts as a row here, whereas employeeRows below drops an element that
        // is not an object.
        QCOMPARE(categoryRows(QJsonDocument::fromJson("[{\"total\":1},2]").array()).size(), 2);
        QVERIFY(categoryRows(QJsonValue(u"x"_s)).isEmpty());
        // A row without any name gets a dash, and a known category key is replaced by its Hebrew
        // name.
        QCOMPARE(rowLabel(jsonObject("{\"total\":5}")), u"—"_s);
        QCOMPARE(rowLabel(jsonObject("{\"category\":\"salaries\"}")), u"משכורות עובדים"_s);
    }

    void breakdown()
    {
        const auto report =
            jsonObject("{\"income\":[{\"category\":\"children_fees\",\"total\":300},{\"total\":\"100\"},"
                       "{\"total\":0},{\"total\":-5}],"
                       "\"expenses\":[{\"category_name_he\":\"שכר דירה\",\"total\":600}]}");
        const QList<Slice> slices = reportSlices(report);
        // The rows of 0 and -5 have no share to draw and are left out. The income row without a
        // category gets the general word for income, and its text amount "100" is read as a
        // number.
        QCOMPARE(slices,
                 (QList<Slice>{{u"תשלומי הורים"_s, 300, true}, {u"הכנסה"_s, 100, true}, {u"שכר דירה"_s, 600, false}}));
        // The sum is 300 + 100 + 600 = 1000, income and expenses together, so the shares are 30%,
        // 10% and 60% of the whole.
        const double sum = slicesSum(slices);
        QCOMPARE(sliceWeight(slices.at(0), sum), 300);
        QCOMPARE(sliceWeight(slices.at(1), sum), 100);
        QCOMPARE(sliceWeight(slices.at(2), sum), 600);
        // The expected text is built with money() itself, so the locale's marks and spaces around
        // the number need no copying here.
        QCOMPARE(legendText(slices.at(0), sum), u"30% · "_s + money(300));
        QCOMPARE(legendText(slices.at(1), sum), u"10% · "_s + money(100));
        QCOMPARE(legendText(slices.at(2), sum), u"60% · "_s + money(600));
        // The smallest slice keeps a visible segment.
        QCOMPARE(sliceWeight({u"x"_s, 1, true}, 1'000'000), 1);
        // An expense without a name gets its own general word, different from the one for income.
        QCOMPARE(reportSlices(jsonObject("{\"expenses\":[{\"total\":4}]}")).first().label, u"הוצאה"_s);
    }

    void rises()
    {
        QVERIFY(!isRise(-250.4));
        // No change counts as a rise, in step with moneyChange, which writes 0 with a plus.
        QVERIFY(isRise(0));
    }

    void exportButtons()
    {
        const auto report =
            jsonObject("{\"export_formats\":{\"priority\":\"Priority ERP\",\"hilan\":\"חילן\",\"makpel\":\"מכפל\","
                       "\"unknown\":\"x\",\"template_xlsx\":null}}");
        // The unknown format is dropped and hilan goes to the payroll list instead. The order is
        // not that of the JSON text, where priority comes before makpel.
        QCOMPARE(keys(orderedExportFormats(report)), (QStringList{u"makpel"_s, u"priority"_s, u"template_xlsx"_s}));
        QCOMPARE(orderedExportFormats(report).at(1).label, u"Priority ERP"_s);
        // A null label falls back to the key, so the button still has a text.
        QCOMPARE(orderedExportFormats(report).at(2).label, u"template_xlsx"_s);
        QCOMPARE(keys(payrollExportFormats(report)), QStringList{u"hilan"_s});
        // Without any of the nine: the three defaults and no payroll programs.
        const QList<Choice> defaults{{u"makpel"_s, u"מכפל (מערכת שכר)"_s},
                                     {u"oketz"_s, u"עוקץ (מתומצת)"_s},
                                     {u"oketz_extended"_s, u"עוקץ מורחב"_s}};
        // hilan is a payroll format and does not count towards the nine, so the defaults appear
        // although the reply is not empty.
        QCOMPARE(orderedExportFormats(jsonObject("{\"export_formats\":{\"hilan\":\"חילן\"}}")), defaults);
        QCOMPARE(orderedExportFormats(std::nullopt), defaults);
        QVERIFY(payrollExportFormats(jsonObject("{}")).isEmpty());
    }

    void summaryAndStaff()
    {
        const auto report =
            jsonObject("{\"summary\":{\"total_employees\":7.6,\"total_hours\":\"12\",\"total_overtime\":3.26},"
                       "\"employees\":[{\"name\":\"דנה\",\"work_days\":20,\"total_hours\":168.5},\"x\","
                       "{\"first_name\":\" \",\"last_name\":\"\"},"
                       "{\"first_name\":\"רונית\",\"last_name\":\"כהן\",\"net_hours\":\"40\"}]}");
        // Employees are rounded to a whole number, 7.6 to 8, and hours to one place, 3.26 to 3.3.
        // Missing sums read 0.0.
        QCOMPARE(summaryRows(report),
                 (QList<SummaryRow>{{u"סה״כ עובדים"_s, u"8"_s},
                                    {u"סה״כ שעות"_s, u"12.0"_s},
                                    {u"סה״כ שעות נוספות"_s, u"3.3"_s},
                                    {u"סה״כ ימי חופשה"_s, u"0.0"_s},
                                    {u"סה״כ ימי מחלה"_s, u"0.0"_s}}));
        // With no usable summary the value is a dash, not a zero that could pass for a real
        // figure.
        QCOMPARE(summaryRows(jsonObject("{\"summary\":[]}")).first().value, u"—"_s);
        const QList<QJsonObject> rows = employeeRows(report);
        // The text "x" is dropped, leaving three of the four elements.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(employeeCells(rows.at(0)),
                 (QStringList{u"דנה"_s, u"20"_s, u"168.5"_s, u"0.0"_s, u"0.0"_s, u"0.0"_s, u"0.0"_s}));
        // A first name of one space and an empty last name make no name, so a dash is shown.
        // Missing work days are a dash as well, although missing hours read 0.0 in the row above.
        QCOMPARE(employeeCells(rows.at(1)).mid(0, 2), (QStringList{u"—"_s, u"—"_s}));
        QCOMPARE(employeeCells(rows.at(2)).first(), u"רונית כהן"_s);
        // Net hours are the last cell, and numeric text is formatted like a number.
        QCOMPARE(employeeCells(rows.at(2)).last(), u"40.0"_s);
        // The headings must match the seven cells that employeeCells gives for a row.
        QCOMPARE(employeeColumns().size(), 7);
    }

    void exportNotices()
    {
        // Without an address there is nothing to download, so the file name is not mentioned. An
        // address with a name gives the name, and an address alone gives the browser text.
        QCOMPARE(exportNotice(jsonObject("{\"filename\":\"a.csv\"}")), u"הייצוא הושלם"_s);
        QCOMPARE(exportNotice(jsonObject("{\"url\":\"https://x/a.csv\",\"filename\":\"a.csv\"}")), u"הורדה: a.csv"_s);
        QCOMPARE(exportNotice(jsonObject("{\"url\":\"https://x/a.csv\"}")), u"נפתח דפדפן להורדת הקובץ"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstFinanceReportRules)
#include "tst_finance_report_rules.moc"
